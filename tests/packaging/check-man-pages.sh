#!/usr/bin/env bash
# The manual pages render without a warning at 80 columns and hold what the
# programs' --help says: every command of sendora-cli with every option.
# Usage: check-man-pages.sh MAN_DIR SENDORA SENDORA_CLI
set -euo pipefail
man_dir="$1" gui="$2" cli="$3"
export QT_QPA_PLATFORM=offscreen
failures=0
warnings="$(mktemp)"
trap 'rm -f "$warnings"' EXIT
fail() {
  echo "$*" >&2
  failures=$((failures + 1))
}

render() { # render PAGE: the page as man shows it, warnings to standard error
  MANWIDTH=80 MAN_KEEP_FORMATTING= LC_ALL=C.UTF-8 man --warnings -l "$1" 2>"$warnings" | col -bx
}
has_option() { # has_option OPTION TEXT: the option stands in the text as a word of its own
  grep -qE -e "(^|[^-[:alnum:]])$1([^-[:alnum:]]|\$)" <<<"$2"
}
# The option names of a --help text ("-o", "--output", "--app", ...).
options_of() {
  awk '/^Options:/ { on = 1; next } on && /^$/ { on = 0 } on && /^  -/ { print }' |
    sed -E 's/^  //; s/  .*//' | tr ',' '\n' | awk '{ print $1 }'
}

for page in sendora sendora-cli; do
  file="$man_dir/$page.1.gz"
  [ -s "$file" ] || { fail "$file is missing"; continue; }
  text="$(render "$file")"
  if [ -s "$warnings" ]; then
    fail "man --warnings on $page(1):"
    cat "$warnings" >&2
  fi
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES "SEE ALSO"; do
    grep -q "^$section\$" <<<"$text" || fail "$page(1) has no section $section"
  done
  grep -q "SENDORA_DATA_ROOT" <<<"$text" || fail "$page(1) does not name SENDORA_DATA_ROOT"
  grep -q "settings.dat" <<<"$text" || fail "$page(1) does not name settings.dat"
  # No line wider than the page.
  awk -v p="$page" 'length($0) > 80 { print p "(1) line wider than 80: " $0; bad = 1 } END { exit bad }' <<<"$text" >&2 ||
    failures=$((failures + 1))
  declare -g "text_${page//-/_}=$text"
done

for option in $("$gui" --help | options_of); do
  has_option "$option" "$text_sendora" || fail "sendora(1) lacks the option $option"
done
grep -q "^EXAMPLES\$" <<<"$text_sendora_cli" || fail "sendora-cli(1) has no EXAMPLES"
grep -q "submit --app \"My Tool\" --yes --json" <<<"$text_sendora_cli" || fail "sendora-cli(1) has no release pipeline"
for status in "0 success" "1 failure" "2 usage error"; do
  grep -q "$status" <<<"$text_sendora_cli" || fail "sendora-cli(1) does not give the exit status $status"
done
# Every command, as a part of its own that holds each of its options.
commands="$("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [^ ]/ { print $1 }')"
[ -n "$commands" ] || fail "sendora-cli --help lists no commands"
for command in $commands; do
  part="$(awk -v c="   $command" '$0 == c { on = 1; next } on && /^   [a-z]/ { exit } on && /^[A-Z]/ { exit } on { print }' <<<"$text_sendora_cli")"
  [ -n "$part" ] || { fail "sendora-cli(1) has no part for the command $command"; continue; }
  tr -s ' \n' ' ' <<<"$part" | grep -q "sendora-cli \[--data-root DIR\] $command" ||
    fail "sendora-cli(1): $command has no synopsis"
  for option in $("$cli" "$command" --help | options_of); do
    has_option "$option" "$part" || fail "sendora-cli(1): $command lacks the option $option"
  done
done

[ $failures -eq 0 ] || { echo "$failures man page check(s) failed" >&2; exit 1; }
echo "man page checks passed ($(wc -w <<<"$commands") commands)"

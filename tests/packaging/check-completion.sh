#!/usr/bin/env bash
# Sources the bash completion of sendora-cli in this shell and asks it what
# bash asks on <Tab>: COMP_WORDS and COMP_CWORD in, COMPREPLY out.
# Usage: check-completion.sh COMPLETION_FILE SENDORA_CLI
set -euo pipefail
completion="$1" cli="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A data tree with applications and sites, names with blanks among them, in
# Windows-1252 with CRLF line ends as the program writes them.
make_tree() { # make_tree ROOT APPLICATION... -- SITE...
  local root="$1"
  shift
  mkdir -p "$root/data" "$root/sites"
  : >"$root/data/Applications.dat"
  while [ "$1" != "--" ]; do printf '%s\r\n' "$1" >>"$root/data/Applications.dat"; shift; done
  shift
  : >"$root/sites/Sites.dat"
  for site in "$@"; do printf '%s\r\n' "$site" >>"$root/sites/Sites.dat"; done
}
make_tree "$work/tree" "My Tool" "Mole" "Gadget" -- "Tucows" "Download Corner" "File Harbor" "Dl Store"
iconv -f UTF-8 -t WINDOWS-1252 <<<"Café Tool" | sed 's/$/\r/' >>"$work/tree/data/Applications.dat"
printf 'Own Site\r\n' >"$work/tree/sites/User_Sites.dat"
make_tree "$work/other" "Other App" -- "Other Site"

# complete WORD... : the replies for the last word, one a line.
complete_words() {
  (
    # shellcheck disable=SC1090
    source "$completion"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _sendora_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort
  )
}
check() { # check WHAT EXPECTED WORD...
  local what="$1" expected="$2"
  shift 2
  local actual
  actual="$(complete_words "$@")"
  if [ "$actual" != "$expected" ]; then
    printf 'FAIL %s\n  words:    %s\n  expected: %s\n  got:      %s\n' "$what" "$*" \
      "$(tr '\n' '|' <<<"$expected")" "$(tr '\n' '|' <<<"$actual")" >&2
    failures=$((failures + 1))
  fi
}
lines() { printf '%s\n' "$@" | sort; }

export SENDORA_DATA_ROOT="$work/tree"
# Commands, as the program's --help lists them.
commands="$("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [^ ]/ { print $1 }' | sort)"
[ "$(wc -l <<<"$commands")" -ge 10 ] || { echo "sendora-cli --help lists too few commands" >&2; exit 1; }
check "every command" "$commands" "$cli" ""
check "commands by prefix" "$(lines pad-export pad-import post)" "$cli" "p"
check "the program's options" "$(lines --data-root --help --version)" "$cli" "--"
check "a command after --data-root" "$(lines sitelist sites)" "$cli" --data-root "$work/tree" "site"

# Options of one command; one already given is not offered again.
check "submit's options" "$(lines --app --dry-run --help --jobs --json --only --yes)" "$cli" submit "--"
check "an option is given once" "$(lines --dry-run --help --jobs --json --only --yes)" "$cli" submit --app Mole "--"
check "expand's options by prefix" "$(lines --category1 --category2 --check)" "$cli" expand "--c"

# Application and site names from the data tree, quoted as the word is.
check "application with a blank" 'My\ Tool' "$cli" submit --app "M"y
check "application, letter case" "$(lines 'My\ Tool' Mole)" "$cli" submit --app "m"
check "application in double quotes" '"My Tool"' "$cli" submit --app '"My'
check "application in single quotes" "'My Tool'" "$cli" sitelist --app "'My T"
check "application typed with a backslash" 'My\ Tool' "$cli" submit --app 'My\ '
check "application after --app=" 'My\ Tool' "$cli" submit --app = "My"
check "application in Windows-1252" "$(printf '%q' 'Café Tool')" "$cli" submit --app "Ca"
check "every application" "$(lines 'Café\ Tool' Gadget Mole 'My\ Tool')" "$cli" reports --app ""
check "site with a blank" "$(lines 'Dl\ Store' 'Download\ Corner')" "$cli" expand --app Mole --site "D"
check "the user's sites too" 'Own\ Site' "$cli" check --site "O"
check "--only: the last of a list" "$(printf '%q' 'Tucows,File Harbor')" "$cli" submit --app Mole --only "Tucows,F"

# The data tree in use: --data-root before the command, else SENDORA_DATA_ROOT,
# else the user's data directory.
check "--data-root wins" 'Other\ App' "$cli" --data-root "$work/other" submit --app ""
check "--data-root= wins" 'Other\ Site' "$cli" "--data-root=$work/other" mail --app X --site ""
(
  failures=0
  unset SENDORA_DATA_ROOT
  export XDG_DATA_HOME="$work/xdg"
  make_tree "$work/xdg/Sendora" "Xdg App" --
  check "the user's data directory" 'Xdg\ App' "$cli" submit --app ""
  exit $failures
) || failures=$((failures + $?))

# Values that are no names: a file for -o and pad-import's operand, nothing for text.
touch "$work/pad file.xml"
check "pad-import takes a file" "$work/pad file.xml" "$cli" pad-import "$work/pad"
check "-o takes a file" "$work/pad file.xml" "$cli" pad-export --app Mole -o "$work/pad"
check "nothing for a template" "" "$cli" expand --text ""

if [ $failures -ne 0 ]; then
  echo "$failures completion check(s) failed" >&2
  exit 1
fi
echo "completion checks passed"

#!/usr/bin/env bash
# Installs the build into a throw-away prefix and runs the installed programs
# from there: both print their version, and sendora-cli works on the user's
# data directory unless a data tree stands beside it (a portable install).
# Usage: check-install.sh CMAKE BUILD_DIR BINDIR VERSION
set -euo pipefail
cmake="$1" build="$2" bindir="$3" version="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

expect() { # expect WHAT ACTUAL EXPECTED
  if [ "$2" != "$3" ]; then
    printf '%s: got "%s", expected "%s"\n' "$1" "$2" "$3" >&2
    exit 1
  fi
}

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
bin="$work/prefix/$bindir"
for program in sendora sendora-cli; do
  [ -x "$bin/$program" ] || { echo "$program is not installed in $bin" >&2; exit 1; }
done
# The manual, the report pictures, the menu entry, the icons, the manual pages,
# the completion and the AppStream metadata.
share="$work/prefix/share"
for file in sendora/Sendora.html sendora/images/snsr.jpg sendora/images/back.jpg \
            applications/com.delmora.Sendora.desktop icons/hicolor/48x48/apps/com.delmora.Sendora.png \
            icons/hicolor/256x256/apps/com.delmora.Sendora.png man/man1/sendora.1.gz man/man1/sendora-cli.1.gz \
            bash-completion/completions/sendora-cli metainfo/com.delmora.Sendora.metainfo.xml; do
  [ -s "$share/$file" ] || { echo "$file is not installed in $share" >&2; exit 1; }
done
desktop="$share/applications/com.delmora.Sendora.desktop"
expect "menu entry Exec" "$(sed -n 's/^Exec=//p' "$desktop")" "sendora"
expect "menu entry Icon" "$(sed -n 's/^Icon=//p' "$desktop")" "com.delmora.Sendora"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
# A PNG's width and height are the big-endian words at bytes 16 and 20.
expect "icon size" "$(od -An -tu1 -j16 -N8 "$share/icons/hicolor/48x48/apps/com.delmora.Sendora.png" | tr -s ' ')" " 0 0 0 48 0 0 0 48"

expect "sendora --version" "$("$bin/sendora" --version)" "Sendora $version"
expect "sendora-cli --version" "$("$bin/sendora-cli" --version)" "sendora-cli $version"

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
unset SENDORA_DATA_ROOT
expect "sendora-cli init" "$("$bin/sendora-cli" init)" "$XDG_DATA_HOME/Sendora"
[ -d "$XDG_DATA_HOME/Sendora/sites/updates" ] || { echo "init made no tree in $XDG_DATA_HOME/Sendora" >&2; exit 1; }
[ ! -e "$bin/data" ] || { echo "init wrote beside the installed program" >&2; exit 1; }

mkdir "$bin/data"
expect "sendora-cli init beside a data tree" "$("$bin/sendora-cli" init)" "$bin"

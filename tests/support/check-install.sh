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
expect "sendora --version" "$("$bin/sendora" --version)" "Sendora $version"
expect "sendora-cli --version" "$("$bin/sendora-cli" --version)" "sendora-cli $version"

export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
unset SENDORA_DATA_ROOT
expect "sendora-cli init" "$("$bin/sendora-cli" init)" "$XDG_DATA_HOME/Sendora"
[ -d "$XDG_DATA_HOME/Sendora/sites/updates" ] || { echo "init made no tree in $XDG_DATA_HOME/Sendora" >&2; exit 1; }
[ ! -e "$bin/data" ] || { echo "init wrote beside the installed program" >&2; exit 1; }

mkdir "$bin/data"
expect "sendora-cli init beside a data tree" "$("$bin/sendora-cli" init)" "$bin"

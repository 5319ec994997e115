#!/usr/bin/env bash
# Checks of the Debian package, run by CTest on the package that "build" makes
# from the test build (the same install rules and CPack settings as
# scripts/package, without a second, Release build of everything).
#
#   check-package.sh build    BUILD_DIR WORK_DIR   # cpack: WORK_DIR/sendora_*.deb
#   check-package.sh contents WORK_DIR VERSION EXPECTED_FILES
#   check-package.sh runs     WORK_DIR VERSION     # dpkg -x, then the programs run from there
#   check-package.sh lintian  WORK_DIR             # fails on errors, lists the warnings
#   check-package.sh metadata WORK_DIR             # desktop-file-validate, appstreamcli validate
set -euo pipefail
step="$1"
shift

fail() {
  echo "$*" >&2
  exit 1
}
expect() { # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$(printf '%s: got "%s", expected "%s"' "$1" "$2" "$3")"
}
the_deb() {
  local debs=("$1"/sendora_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $1 (build step failed?)"
  echo "${debs[0]}"
}
# The package unpacked once into WORK_DIR/root.
unpacked() {
  local work="$1"
  if [ ! -d "$work/root" ]; then
    mkdir "$work/root.new"
    dpkg -x "$(the_deb "$work")" "$work/root.new"
    mv "$work/root.new" "$work/root"
  fi
  echo "$work/root"
}

case "$step" in
build)
  build="$1" work="$2"
  rm -rf "$work"
  mkdir -p "$work"
  cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
  }
  mv "$work"/cpack/sendora_*.deb "$work/"
  rm -rf "$work/cpack"
  ls -l "$work"/sendora_*.deb
  ;;

contents)
  work="$1" version="$2" expected="$3"
  deb="$(the_deb "$work")"
  expect "file name" "$(basename "$deb")" "sendora_${version}-1_$(dpkg --print-architecture).deb"
  listing="$(dpkg-deb --contents "$deb")"
  # Every file (not directory) the package holds, against the list.
  actual="$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<<"$listing" | sort)"
  if ! diff -u <(sort "$expected") <(echo "$actual"); then
    fail "the package's files differ from $expected (- expected, + in the package)"
  fi
  # Owned by root, programs executable, nothing writable by others.
  awk '$2 != "root/root" || $1 ~ /^.{8}w/ { bad = 1; print "wrong owner or mode: " $0 } END { exit bad }' \
    <<<"$listing" >&2 || fail "files with the wrong owner or mode"
  for program in sendora sendora-cli; do
    grep -Eq "^-rwxr-xr-x .* \./usr/bin/$program\$" <<<"$listing" || fail "$program is not executable"
  done
  field() { dpkg-deb -f "$deb" "$1"; }
  expect "Package" "$(field Package)" "sendora"
  expect "Version" "$(field Version)" "${version}-1"
  expect "Section" "$(field Section)" "utils"
  expect "Priority" "$(field Priority)" "optional"
  [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is no \"NAME <ADDRESS>\": $(field Maintainer)"
  [[ "$(field Homepage)" =~ ^https?:// ]] || fail "Homepage is no address: $(field Homepage)"
  # The dependencies come from the libraries the programs link (dpkg-shlibdeps),
  # with the versions the build saw.
  depends="$(field Depends)"
  for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6network6 libcurl4 libzip4 libqt6keychain1; do
    [[ ", $depends" == *", $library ("* ]] || fail "Depends has no versioned $library: $depends"
  done
  description="$(field Description)"
  synopsis="$(head -1 <<<"$description")"
  [ ${#synopsis} -le 80 ] && [ -n "$synopsis" ] || fail "the short description is empty or too long: $synopsis"
  [ "$(wc -l <<<"$description")" -ge 5 ] || fail "the long description is missing: $description"
  ;;

runs)
  work="$1" version="$2"
  root="$(unpacked "$work")"
  bin="$root/usr/bin"
  expect "sendora-cli --version" "$("$bin/sendora-cli" --version)" "sendora-cli $version"
  expect "sendora --version" "$("$bin/sendora" --version)" "Sendora $version"
  home="$work/home"
  rm -rf "$home"
  export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
  unset SENDORA_DATA_ROOT
  expect "sendora-cli init" "$("$bin/sendora-cli" init)" "$XDG_DATA_HOME/Sendora"
  [ -d "$XDG_DATA_HOME/Sendora/sites/updates" ] || fail "init made no data tree"
  printf 'Zeta\r\nAlpha\r\n' >"$XDG_DATA_HOME/Sendora/sites/Sites.dat"
  printf 'My Site\r\n' >"$XDG_DATA_HOME/Sendora/sites/User_Sites.dat"
  expect "sendora-cli sites" "$("$bin/sendora-cli" sites)" "$(printf 'Alpha\nMy Site\nZeta')"
  # The installed pages and completion are found where man and bash look.
  MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/sendora-cli.1.gz" | grep -q "pad-import" ||
    fail "the installed sendora-cli(1) does not render"
  grep -q "^complete -F _sendora_cli sendora-cli" "$root/usr/share/bash-completion/completions/sendora-cli" ||
    fail "the installed completion does not complete sendora-cli"
  ;;

lintian)
  work="$1"
  deb="$(the_deb "$work")"
  # Errors fail; warnings are listed (README, "Packages", says why each stays).
  status=0
  out="$(lintian --allow-root --tag-display-limit 0 "$deb" 2>&1)" || status=$?
  echo "$out"
  if grep -q '^E: ' <<<"$out"; then
    fail "lintian found errors"
  fi
  # lintian's own failure (not its findings) fails too.
  [ $status -eq 0 ] || grep -q '^[EWIP]: ' <<<"$out" || fail "lintian failed ($status)"
  ;;

metadata)
  work="$1"
  root="$(unpacked "$work")"
  share="$root/usr/share"
  desktop="$share/applications/com.delmora.Sendora.desktop"
  out="$(desktop-file-validate "$desktop" 2>&1)" || { echo "$out" >&2; fail "desktop-file-validate failed"; }
  [ -z "$out" ] || { echo "$out" >&2; fail "desktop-file-validate has remarks"; }
  appstreamcli validate --no-net "$share/metainfo/com.delmora.Sendora.metainfo.xml" ||
    fail "appstreamcli validate failed"
  metainfo="$share/metainfo/com.delmora.Sendora.metainfo.xml"
  # The metadata names the launcher, the icon the desktop entry names exists,
  # and the provided binaries are in the package.
  grep -q '<launchable type="desktop-id">com.delmora.Sendora.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not launch com.delmora.Sendora.desktop"
  icon="$(sed -n 's/^Icon=//p' "$desktop")"
  [ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] || fail "no icon $icon in the package"
  for binary in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo"); do
    [ -x "$root/usr/bin/$binary" ] || fail "the metadata provides $binary, which the package lacks"
  done
  [ "$(sed -n 's/^Exec=//p' "$desktop" | cut -d' ' -f1)" = sendora ] || fail "the menu entry does not start sendora"
  ;;

*)
  fail "unknown step $step"
  ;;
esac

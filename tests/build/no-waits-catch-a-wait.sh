#!/usr/bin/env bash
# The wait check passes a core that only mentions waiting in comments and
# texts, and names a processEvents call and a nested event loop.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/core/platform"
cat > "$tree/src/core/platform/Quiet.cpp" <<'CPP'
// No processEvents() here, and no QEventLoop either.
const char *text = "loop.exec() and processEvents(";
CPP
"$check" "$tree" >/dev/null || { echo "a core without waits was refused"; exit 1; }

cat > "$tree/src/core/platform/Busy.cpp" <<'CPP'
void f()
{
    QCoreApplication::processEvents();
    QEventLoop loop;
    loop.exec();
}
CPP
if out="$("$check" "$tree")"; then
  echo "a core that pumps events passed"; exit 1
fi
grep -q 'src/core/platform/Busy.cpp:3: processEvents' <<<"$out" || { echo "processEvents was not named: $out"; exit 1; }
grep -q 'src/core/platform/Busy.cpp:4: a nested QEventLoop' <<<"$out" || { echo "the loop was not named: $out"; exit 1; }
grep -q 'src/core/platform/Busy.cpp:5: a nested exec()' <<<"$out" || { echo "exec was not named: $out"; exit 1; }
echo "ok"

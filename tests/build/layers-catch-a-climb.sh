#!/usr/bin/env bash
# The layer check fails on an include that climbs a layer and on a loop across
# folders, and passes a tree whose includes only go down.
set -euo pipefail
layers="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/core/platform" "$tree/src/core/store" "$tree/src/core/submission"
printf '#pragma once\n' > "$tree/src/core/platform/Low.h"
printf '#pragma once\n#include "platform/Low.h"\n' > "$tree/src/core/store/Middle.h"
printf '#pragma once\n#include "store/Middle.h"\n' > "$tree/src/core/submission/High.h"
"$layers" "$tree" >/dev/null || { echo "a tree whose includes go down was refused"; exit 1; }

printf '#include "submission/High.h"\n' > "$tree/src/core/store/Middle.cpp"
if out="$("$layers" "$tree")"; then
  echo "an include from store up to submission passed"; exit 1
fi
grep -q 'climbs a layer: src/core/store/Middle.cpp (store) -> src/core/submission/High.h (submission)' <<<"$out" ||
  { echo "the climb was not named: $out"; exit 1; }
grep -q 'loop across store, submission' <<<"$out" || { echo "the loop was not named: $out"; exit 1; }
echo "ok"

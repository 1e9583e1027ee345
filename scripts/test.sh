#!/usr/bin/env bash
# Installs what is missing, builds the project twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
jobs=$(nproc)
for kind in plain sanitize; do
  build="$top/build/$kind"
  flags=()
  [ "$kind" = sanitize ] && flags+=(-DORV_SANITIZE=ON -DORV_BENCH=OFF)
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ORV_BACKEND=headless ctest --output-on-failure -j "$jobs" --timeout 300)
done

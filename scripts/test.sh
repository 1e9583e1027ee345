#!/usr/bin/env bash
# Installs what is missing, builds the project twice (plain, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both;
# plays the demo through the README's first command under Xvfb;
# then fuzzes every parser of outside input for a short while (clang's libFuzzer).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
jobs=$(nproc)
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
for kind in plain sanitize; do
  build="$top/build/$kind"
  flags=()
  [ "$kind" = sanitize ] && flags+=(-DORV_SANITIZE=ON -DORV_BENCH=OFF)
  echo "== $kind build"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
  cmake --build "$build" -j "$jobs"
  echo "== $kind tests"
  (cd "$build" && ORV_BACKEND=headless ctest --output-on-failure -j "$jobs" --timeout 300)
done
echo "== the README's first command"
status=0
bash "$top/tests/platform/backend/readme_first_command.sh" "$top" "$top/build/readme-check" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
if command -v clang++ >/dev/null; then
  echo "== fuzzing"
  build="$top/build/fuzz"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON -DORV_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target fuzzers
  (cd "$build" && ORV_BACKEND=headless ctest --output-on-failure -j "$jobs" -L fuzz --timeout 300)
fi

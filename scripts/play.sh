#!/usr/bin/env bash
# Installs what is missing, builds the player and the demo publication
# beside it, and plays it full screen (any input ends the show).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build="$top/build/plain"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target orvplay demo_publication
exec "$build/bin/ORVPLAY.scr" /s

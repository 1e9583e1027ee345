#!/usr/bin/env bash
# Plays the demo's first page full screen with the SDL backend under Xvfb,
# takes a screenshot, and compares it pixel for pixel with the headless
# backend's snapshot of the same page at the same desktop size.
set -u
here=$(cd "$(dirname "$0")" && pwd)
player=$1
writer=$2
work=$3
. "$here/../../support/xvfb.sh"
need_tools Xvfb xwininfo import compare
rm -rf "$work"
mkdir -p "$work"
cp "$player" "$work/SHOW.scr"
"$writer" "$work/SHOW.orv" || { echo "cannot write the publication"; exit 1; }
cd "$work"

ORV_BACKEND=headless ORV_DESKTOP=800x600x24 ORV_SCRIPT=<(printf '1500 snap headless.png\n1600 quit\n') \
  ORV_TRACE=headless-trace.txt ./SHOW.scr /s >headless.log 2>&1 || { echo "headless run failed"; cat headless.log; exit 1; }
[ -s headless.png ] || { echo "no headless snapshot"; exit 1; }

xvfb=""
start_xvfb 800x600 || { echo "Xvfb did not start"; exit 1; }
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
ORV_BACKEND=sdl ORV_DESKTOP=800x600x24 ORV_TRACE=sdl-trace.txt ./SHOW.scr /s >sdl.log 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q " page 0,3,1 0,4,1" sdl-trace.txt 2>/dev/null && break
  sleep 0.1
done
grep -q " page 0,3,1 0,4,1" sdl-trace.txt 2>/dev/null || { echo "the SDL run showed no page"; cat sdl.log; exit 1; }
sleep 1
kill -0 $pid 2>/dev/null || { echo "the SDL run ended early"; cat sdl.log sdl-trace.txt; exit 1; }
import -window root sdl.png || { echo "screenshot failed"; exit 1; }
kill $pid 2>/dev/null
wait $pid 2>/dev/null
pid=""
differing=$(compare -metric AE headless.png sdl.png null: 2>&1)
echo "pixels that differ: $differing"
[ "$differing" = "0" ] || { echo "the SDL window differs from the headless snapshot"; exit 1; }
echo "ok"

#!/usr/bin/env bash
# The saver measures moves from where the real pointer was when it started:
# with the pointer away from the screen's centre, small nudges of it leave
# the show running and a real move ends it with status 0 (SDL under Xvfb).
set -u
here=$(cd "$(dirname "$0")" && pwd)
player=$1
writer=$2
work=$3
. "$here/../../support/xvfb.sh"
need_tools Xvfb xwininfo xdotool
rm -rf "$work"
mkdir -p "$work"
cp "$player" "$work/SHOW.scr"
"$writer" "$work/SHOW.orv" || { echo "cannot write the publication"; exit 1; }
cd "$work"
# -noreset: the server would put the pointer back at the centre when the
# last client (xdotool) leaves.
xvfb_flags=-noreset start_xvfb 800x600 || { echo "Xvfb did not start"; exit 1; }
pid=""
trap 'kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
xdotool mousemove 40 40
ORV_BACKEND=sdl ORV_DESKTOP=800x600x24 ORV_TRACE=trace.txt ./SHOW.scr /s >player.log 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q " page 0,3,1 0,4,1" trace.txt 2>/dev/null && break
  sleep 0.1
done
grep -q " page 0,3,1 0,4,1" trace.txt 2>/dev/null || { echo "no page showed"; cat player.log; exit 1; }
sleep 0.5
# Three nudges, never more than 4 pixels from where the pointer started.
for at in "41 40" "42 41" "41 42"; do
  xdotool mousemove $at
  sleep 0.4
done
kill -0 $pid 2>/dev/null || { echo "nudges of the pointer ended the show"; cat trace.txt; exit 1; }
xdotool mousemove 90 90
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "a real move did not end the show"; exit 1; }
wait $pid
status=$?
pid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; cat player.log; exit 1; }
echo "ok"

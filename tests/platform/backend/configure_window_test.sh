#!/usr/bin/env bash
# Starts the player's configuration dialog with the SDL backend under Xvfb,
# checks that its window exists and that a screenshot of it is not blank,
# then answers the dialog with Return and checks the exit status.
set -u
player=$1
work=$2
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && command -v import >/dev/null &&
  command -v xdotool >/dev/null || { echo "Xvfb, xwininfo, import or xdotool missing: skipped"; exit 77; }
mkdir -p "$work"
display=":$(( 90 + RANDOM % 500 ))"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; kill $pid 2>/dev/null' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
ORV_BACKEND=sdl ORV_DESKTOP=640x480x24 ORV_TRACE="$work/trace.txt" "$player" /c >"$work/player.log" 2>&1 &
pid=$!
id=""
for _ in $(seq 100); do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"ORVPLAY"/ {print $1; exit}')
  [ -n "$id" ] && grep -q "dialog 2003 open" "$work/trace.txt" 2>/dev/null && break
  sleep 0.1
done
[ -n "$id" ] || { echo "no ORVPLAY window appeared"; cat "$work/player.log"; exit 1; }
sleep 0.5
# Waiting for input must not poll: over two idle seconds the player may use
# well under 1% of a processor (clock ticks of 10 ms: at most 2).
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# A sanitized build has background work of its own: the check is the plain
# build's.
if [ "${ORV_SANITIZED:-0}" != 1 ]; then
  before=$(ticks); sleep 2; after=$(ticks)
  echo "idle processor ticks: $((after - before))"
  [ $((after - before)) -le 2 ] || { echo "the idle player polls"; exit 1; }
fi
import -window "$id" "$work/shot.png" || { echo "screenshot failed"; exit 1; }
colours=$(convert "$work/shot.png" -format '%k' info:)
echo "window $id, $colours colours"
[ "$colours" -gt 2 ] || { echo "the window is blank"; exit 1; }
xdotool windowfocus "$id" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid
status=$?
[ "$status" -eq 0 ] || { echo "player exit status $status"; cat "$work/player.log"; exit 1; }
grep -q "dialog 2003 close 1" "$work/trace.txt" || { echo "the dialog did not close with OK"; cat "$work/trace.txt"; exit 1; }
echo "ok"

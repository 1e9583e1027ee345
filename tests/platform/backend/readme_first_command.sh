#!/usr/bin/env bash
# Runs the README's first command (scripts/play.sh) as a user would, under
# Xvfb with the SDL backend: the demo's first page must show full screen, and
# a key must end the show with status 0.
# Usage: readme_first_command.sh TOP WORK. ORV_XVFB_DISPLAY picks the display
# (default: a free one).
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$1
work=$2
. "$here/../../support/xvfb.sh"
need_tools Xvfb xwininfo import convert xdotool
rm -rf "$work"
mkdir -p "$work"
xvfb=""
start_xvfb 1024x768 || { echo "Xvfb did not start"; exit 1; }
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
# What a user's shell has: no backend or desktop chosen; and no demo yet,
# so that the command has to make it.
unset ORV_BACKEND ORV_DESKTOP ORV_SCRIPT
rm -f "$top/build/plain/bin/ORVPLAY.orv"
ORV_TRACE="$work/trace.txt" bash "$top/scripts/play.sh" >"$work/play.log" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  grep -q " page 0,3,1 0,4,1" "$work/trace.txt" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
grep -q " page 0,3,1 0,4,1" "$work/trace.txt" 2>/dev/null ||
  { echo "the demo's first page did not show"; tail -20 "$work/play.log"; cat "$work/trace.txt" 2>/dev/null; exit 1; }
if grep -q "msgbox" "$work/trace.txt"; then
  echo "the player showed a message box"; cat "$work/trace.txt"; exit 1
fi
sleep 0.5
import -window root "$work/shot.png" || { echo "screenshot failed"; exit 1; }
# The first page fills the screen in its colour (0x804000 as a COLORREF)
# around its middle area.
centre=$(convert "$work/shot.png" -format '%[hex:p{20,20}]' info: 2>/dev/null)
echo "corner of the page: #$centre"
case "$centre" in
  004080*) ;;
  *) echo "the screen does not show the demo's first page"; exit 1 ;;
esac
xdotool key space
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "a key did not end the show"; exit 1; }
wait $pid
status=$?
pid=""
[ "$status" -eq 0 ] || { echo "exit status $status"; tail -20 "$work/play.log"; exit 1; }
grep -q " exit 0$" "$work/trace.txt" || { echo "no exit 0 in the trace"; cat "$work/trace.txt"; exit 1; }
echo "ok"

#!/usr/bin/env bash
# The preview with the SDL backend under Xvfb: drawn into a real host window
# given by its id as xwininfo prints it, ended when that window goes; a dead
# id is an error on stderr with a non-zero status and no window.
set -u
here=$(cd "$(dirname "$0")" && pwd)
player=$1
work=$2
. "$here/../../support/xvfb.sh"
need_tools Xvfb xwininfo xev import convert
rm -rf "$work"
mkdir -p "$work"
cd "$work"
xvfb=""
start_xvfb 800x600 || { echo "Xvfb did not start"; exit 1; }
host=""
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$host" ] && kill $host 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
export ORV_BACKEND=sdl

# A dead id: an error at once, and no window.
timeout 10 "$player" /p 0x7fff0001 >dead.log 2>&1
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { echo "a dead id gave status $status"; cat dead.log; exit 1; }
grep -q "no window 0x7fff0001" dead.log || { echo "no clear error for a dead id"; cat dead.log; exit 1; }

# A live host: xev's window.
xev -geometry 200x150+10+10 >xev.log 2>&1 &
host=$!
id=""
for _ in $(seq 50); do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Event Tester"/ {print $1; exit}')
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "no host window"; exit 1; }
ORV_TRACE=trace.txt "$player" /p "$id" >player.log 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q '"Preview"' trace.txt 2>/dev/null && break
  sleep 0.1
done
grep -q 'window create "WindowsScreenSaverClass" "Preview"' trace.txt ||
  { echo "no preview window"; cat player.log; exit 1; }
sleep 1
import -window "$id" host.png || { echo "screenshot failed"; exit 1; }
# Without a preview picture the preview is black; xev's own window is white.
corner=$(convert host.png -format '%[hex:p{190,140}]' info:)
echo "host window corner: #$corner"
case "$corner" in
  000000*) ;;
  *) echo "the preview was not drawn into its host"; exit 1 ;;
esac
kill $host
wait $host 2>/dev/null
host=""
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "the preview outlived its host"; exit 1; }
wait $pid
status=$?
pid=""
[ "$status" -eq 0 ] || { echo "preview exit status $status"; cat player.log; exit 1; }
echo "ok"

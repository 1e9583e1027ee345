#!/usr/bin/env bash
# Starts the player's configuration dialog with the SDL backend under Xvfb:
# it must be a window of its own, the size and place of the dialog and not
# of the screen, showing what the headless backend shows there. Then Return
# answers the dialog and the player exits with status 0.
set -u
here=$(cd "$(dirname "$0")" && pwd)
player=$1
work=$2
. "$here/../../support/xvfb.sh"
need_tools Xvfb xwininfo import compare convert xdotool
rm -rf "$work"
mkdir -p "$work"
cd "$work"
ORV_BACKEND=headless ORV_DESKTOP=800x600x24 ORV_SCRIPT=<(printf '500 snap headless.png\n600 key RETURN\n') \
  "$player" /c >headless.log 2>&1 || { echo "headless run failed"; cat headless.log; exit 1; }

xvfb=""
start_xvfb 800x600 || { echo "Xvfb did not start"; exit 1; }
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
ORV_BACKEND=sdl ORV_DESKTOP=800x600x24 ORV_TRACE=trace.txt "$player" /c >player.log 2>&1 &
pid=$!
id=""
# A loaded machine (or a sanitized build) may take long to start: up to 30 s.
for _ in $(seq 300); do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Information"/ {print $1; exit}')
  [ -n "$id" ] && grep -q "dialog 2003 open" trace.txt 2>/dev/null && break
  sleep 0.1
done
[ -n "$id" ] || { echo "no window of the dialog appeared"; xwininfo -root -tree; cat player.log; exit 1; }
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}'
}
# The dialog is open before its window has its place and its pixels on the
# server: wait, up to 20 s, until the window shows what the headless desktop
# shows there, then check that it stays so.
geometry=""
differing=""
for _ in $(seq 40); do
  geometry=$(geometry_of "$id")
  case "$geometry" in
    800x600*) ;;
    *)
      if import -window "$id" sdl.png 2>/dev/null; then
        convert headless.png -crop "$geometry" +repage expected.png
        differing=$(compare -metric AE expected.png sdl.png null: 2>&1)
        [ "$differing" = "0" ] && break
      fi
      ;;
  esac
  sleep 0.5
done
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
geometry=$(geometry_of "$id")
echo "dialog window $id: $geometry"
case "$geometry" in
  800x600*) echo "the dialog covers the screen"; exit 1 ;;
esac
import -window "$id" sdl.png || { echo "screenshot failed"; exit 1; }
convert headless.png -crop "$geometry" +repage expected.png
differing=$(compare -metric AE expected.png sdl.png null: 2>&1)
echo "pixels that differ from the headless desktop there: $differing"
[ "$differing" = "0" ] || { echo "the window is not the dialog"; exit 1; }
xdotool windowfocus "$id" key Return 2>/dev/null || xdotool key Return
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid
status=$?
pid=""
[ "$status" -eq 0 ] || { echo "player exit status $status"; cat player.log; exit 1; }
grep -q "dialog 2003 close 1" trace.txt || { echo "the dialog did not close with OK"; cat trace.txt; exit 1; }
echo "ok"

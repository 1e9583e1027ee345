#!/usr/bin/env bash
# The SDL backend under Xvfb: pointer moves end a show whose pages jump to
# each other at once, and a show whose pages change in the saver window and
# in a chapter window, at moments drawn around its page changes; SIGTERM
# ends a show as input does; an idle show does not poll. Skipped where there
# is no Xvfb or xdotool.
set -u
here=$(cd "$(dirname "$0")" && pwd)
player=$1
writer=$2
work=$3
. "$here/../support/xvfb.sh"
need_tools Xvfb xdotool xwininfo
rm -rf "$work"
mkdir -p "$work"
xvfb=""
start_xvfb 800x600 400 || { echo "Xvfb did not start"; exit 77; }
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT

failures=0
# run NAME SHOW ACTION...: plays SHOW, waits for its first page, runs the
# action, then expects the player gone within 3 s with status 0.
run() {
  local name=$1 show=$2
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir"
  cp "$player" "$dir/SHOW.scr"
  "$writer" "$show" "$dir/SHOW.orv" || { echo "$name: writing the show failed"; failures=$((failures + 1)); return; }
  xdotool mousemove 400 300
  ORV_TRACE="$dir/trace.txt" "$dir/SHOW.scr" /s >"$dir/player.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q " page " "$dir/trace.txt" 2>/dev/null && break; sleep 0.05; done
  "$@"
  local ended=""
  for _ in $(seq 60); do kill -0 $pid 2>/dev/null || { ended=1; break; }; sleep 0.05; done
  if [ -z "$ended" ]; then
    echo "$name: the show did not end"
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    failures=$((failures + 1))
  else
    wait $pid
    local status=$?
    if [ $status -ne 0 ]; then
      echo "$name: exit status $status"
      cat "$dir/player.log"
      failures=$((failures + 1))
    else
      echo "$name: ended ($(grep -c ' page ' "$dir/trace.txt") page changes)"
    fi
  fi
  pid=""
}

two_moves() {  # X Y: two moves of 20 pixels, 300 ms apart
  sleep "$3"
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousemove $(( $1 + 20 )) "$2"
}
terminate() { sleep 0.5; kill -TERM $pid; }

run pingpong pingpong two_moves 420 300 0.3
RANDOM=7
for round in 1 2 3 4; do
  # Page changes come every 300 ms; any moment among them will do.
  wait_s=$(printf '0.%03d' $(( RANDOM % 1000 )))
  x=$(( 150 + RANDOM % 500 )); y=$(( 150 + RANDOM % 300 ))
  run "rounds-$round" rounds two_moves "$x" "$y" "$wait_s"
done
run rounds-term rounds terminate

# An idle show wakes for its 100 ms timer and for nothing else: over two
# seconds about 20 wake-ups, not the 40 a poll of its own would add. A
# sanitized build has background work of its own: the check is the plain
# build's.
idle_wakeups() {
  sleep 1
  local before after
  before=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
  sleep 2
  after=$(awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/status)
  echo "idle wake-ups in 2 s: $((after - before))"
  [ $((after - before)) -le 30 ] || { echo "the idle show polls"; failures=$((failures + 1)); }
  kill -TERM $pid
}
if [ "${ORV_SANITIZED:-0}" != 1 ]; then run still-idle still idle_wakeups; fi

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo ok

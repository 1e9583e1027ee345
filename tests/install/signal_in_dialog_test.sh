#!/usr/bin/env bash
# Sends SIGTERM, SIGINT and SIGHUP to setup while its directory question
# waits (SDL backend under Xvfb): setup ends that question from its own
# loop and exits with 128 + the signal, leaving the distribution disk.
set -u
here=$(cd "$(dirname "$0")" && pwd)
setup=$1
work=$2
. "$here/../support/xvfb.sh"
need_tools Xvfb xwininfo
# The leak checker of sanitized builds knows the libraries that keep their
# connections for the life of the process.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$here/../.." && pwd)/scripts/lsan.supp}
rm -rf "$work" && mkdir -p "$work/media"
cp "$setup" "$work/media/setup"
printf '[Orvanta Publication]\r\nPlayer_Name=PUB.EXE\r\nTarget_Dir=%s/pub\r\n' "$work" >"$work/media/setup.ini"
printf 'slice' >"$work/media/disk1.dat"
xvfb=""
start_xvfb 800x600 100 || { echo "Xvfb did not start"; exit 1; }
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT
for sig in TERM INT HUP; do
  trace="$work/trace-$sig.txt"
  (cd "$work/media" && exec env ORV_BACKEND=sdl ORV_DESKTOP=640x480x24 ORV_TRACE="$trace" ./setup) \
    >"$work/setup-$sig.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q "dialog 102 open" "$trace" 2>/dev/null && break; sleep 0.1; done
  grep -q "dialog 102 open" "$trace" 2>/dev/null || { echo "no directory question"; cat "$work/setup-$sig.log"; exit 1; }
  kill -s "$sig" "$pid"
  wait "$pid"
  status=$?
  pid=""
  expected=$(( 128 + $(kill -l "$sig") ))
  echo "SIG$sig: status $status"
  [ "$status" -eq "$expected" ] || { echo "expected $expected"; cat "$trace"; exit 1; }
  grep -q "dialog 102 close" "$trace" && grep -q "exit $expected" "$trace" ||
    { echo "setup did not end the question itself"; cat "$trace"; exit 1; }
  [ "$(cat "$work/media/disk1.dat")" = slice ] || { echo "the distribution disk changed"; exit 1; }
done
echo ok

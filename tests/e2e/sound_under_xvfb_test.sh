#!/usr/bin/env bash
# A show with an endless wave sound under the SDL backend in Xvfb, with
# SDL's dummy and disk audio drivers: the sound reaches the device without
# a drop-out (no "wave gap" in the trace), the show ends cleanly on SIGTERM,
# and the sound costs little processor time beside a silent show. Skipped where
# there is no Xvfb or sox.
set -u
here=$(cd "$(dirname "$0")" && pwd)
player=$1
writer=$2
work=$3
. "$here/../support/xvfb.sh"
need_tools Xvfb xwininfo sox
rm -rf "$work"
mkdir -p "$work"
xvfb=""
start_xvfb 800x600 || { echo "Xvfb did not start"; exit 77; }
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 1.3 sine 440 sine 660 || exit 1

failures=0
# play NAME WAVE|- DRIVER: runs the show for 6 s with that SDL audio driver; sets ticks to the processor
# ticks (user + system) it used in its last 5 s.
play() {
  local name=$1 wave=$2 driver=$3 dir="$work/$1"
  mkdir -p "$dir"
  cp "$player" "$dir/SHOW.scr"
  "$writer" "$wave" "$dir/SHOW.orv" || { echo "$name: writing the show failed"; failures=$((failures + 1)); return; }
  SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="$dir/audio.raw" ORV_TRACE="$dir/trace.txt" \
    "$dir/SHOW.scr" /s >"$dir/player.log" 2>&1 &
  pid=$!
  sleep 1
  local before after
  before=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null)
  sleep 5
  after=$(awk '{print $14 + $15}' /proc/$pid/stat 2>/dev/null)
  ticks=$(( ${after:-0} - ${before:-0} ))
  kill -TERM $pid
  local ended=""
  for _ in $(seq 60); do kill -0 $pid 2>/dev/null || { ended=1; break; }; sleep 0.05; done
  if [ -z "$ended" ]; then
    echo "$name: the show did not end"
    kill $pid
    failures=$((failures + 1))
  fi
  wait $pid
  local status=$?
  pid=""
  if [ $status -ne 0 ]; then
    echo "$name: exit status $status"
    cat "$dir/player.log"
    failures=$((failures + 1))
  fi
  if grep -q " wave gap " "$dir/trace.txt"; then
    echo "$name: drop-outs:"
    grep " wave gap " "$dir/trace.txt"
    failures=$((failures + 1))
  fi
  echo "$name: $ticks processor ticks in 5 s"
}

play silent - dummy
silent=$ticks
play sound "$work/tone.wav" dummy
sound=$ticks
play recorded "$work/tone.wav" disk
# The disk device took the sound: 6 s of 44.1 kHz stereo is about 1 MB.
bytes=$(stat -c %s "$work/recorded/audio.raw" 2>/dev/null || echo 0)
echo "recorded: $bytes bytes reached the device"
[ "$bytes" -gt 800000 ] || { echo "too little sound reached the device"; failures=$((failures + 1)); }
# 3% of one processor over 5 s. A sanitized build has work of its own: the
# check is the plain build's.
hz=$(getconf CLK_TCK)
echo "the sound's cost: $(( (sound - silent) * 100 / (5 * hz) ))% of a processor"
if [ "${ORV_SANITIZED:-0}" != 1 ] && [ $(( (sound - silent) * 100 )) -gt $(( 3 * 5 * hz )) ]; then
  echo "the sound costs more than 3% of a processor"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo ok

#!/usr/bin/env bash
# Every printable character typed reaches an edit control: setup's folder
# field under Xvfb with the SDL backend, typed by xdotool as a user types.
set -u
here=$(cd "$(dirname "$0")" && pwd)
setup=$1
work=$2
. "$here/../../support/xvfb.sh"
need_tools Xvfb xwininfo xdotool zip
rm -rf "$work"
mkdir -p "$work/media" "$work/stage"
cd "$work"
cp "$setup" media/setup
echo show >stage/SHOW.scr
(cd stage && zip -q ../media/disk1.dat SHOW.scr)
printf '[Orvanta Publication]\r\nPlayer_Name=SHOW.scr\r\nTitle=My Show\r\nGroupName=Shows\r\nSetupText=Installing\r\nNumber_of_disks=1\r\nTarget_Dir=%s\r\n' \
  "$work/t" >media/setup.ini
xvfb=""
start_xvfb 800x600 || { echo "Xvfb did not start"; exit 1; }
pid=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill $pid 2>/dev/null' EXIT
ORV_BACKEND=sdl ORV_TRACE=trace.txt HOME="$work/home" XDG_DATA_HOME="$work/home/data" media/setup >setup.log 2>&1 &
pid=$!
wait_for() {
  for _ in $(seq 100); do grep -qF "$1" trace.txt 2>/dev/null && return 0; sleep 0.1; done
  echo "never: $1"; cat trace.txt setup.log; exit 1
}
typed='/a/b-c_d.e~f g:h'
wait_for "dialog 102 open"
sleep 0.3
xdotool type --delay 20 "$typed"
sleep 0.3
xdotool key Return
wait_for "does not exist - create ?"
grep -qF "msgbox \"The directory $work/t$typed does not exist - create ?\"" trace.txt ||
  { echo "the folder field did not get every character"; grep msgbox trace.txt; exit 1; }
xdotool key Return
wait_for "Setup is complete."
xdotool key Return
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid
status=$?
pid=""
[ "$status" -eq 0 ] || { echo "setup exit status $status"; cat setup.log trace.txt; exit 1; }
[ -f "$work/t$typed/SHOW.scr" ] || { echo "nothing installed in the typed folder"; find "$work/t"; exit 1; }
echo "ok"

#!/usr/bin/env bash
# Without a display every program says so on stderr and exits non-zero at
# once, instead of running on an invisible driver.
# Usage: no_display_test.sh WORK PROGRAM [ARGS...] ...; programs separated by --
set -u
work=$1
shift
mkdir -p "$work"
cd "$work"
failed=0
run() {
  local log="$work/$(basename "$1")-$#.log"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ORV_BACKEND=sdl timeout 10 "$@" >"$log" 2>&1
  local status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || ! grep -q "cannot open the display" "$log"; then
    echo "$*: status $status"; cat "$log"; failed=1
  else
    echo "$*: status $status, $(head -1 "$log")"
  fi
}
args=()
for a in "$@"; do
  if [ "$a" = "--" ]; then run "${args[@]}"; args=(); else args+=("$a"); fi
done
[ ${#args[@]} -gt 0 ] && run "${args[@]}"
exit $failed

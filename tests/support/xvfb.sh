# Sourced by the tests that need an X server.

# need_tools TOOL...: skips the test (status 77) unless every tool is there.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
}

# start_xvfb WIDTHxHEIGHT [FIRST] starts Xvfb on a free display of FIRST to
# FIRST + 99 (300 unless given; ORV_XVFB_DISPLAY names one instead), exports
# DISPLAY and sets xvfb to its process id; false when none starts. A range
# per test group keeps groups that run at once off each other's displays.
# xvfb_flags, when set, adds options to the server's command line.
start_xvfb() {
  local size=$1 first=${2:-300} tries n
  for tries in 1 2 3 4 5 6 7 8; do
    if [ -n "${ORV_XVFB_DISPLAY:-}" ]; then n=${ORV_XVFB_DISPLAY#:}; else n=$(( first + RANDOM % 100 )); fi
    [ -e "/tmp/.X$n-lock" ] && [ -z "${ORV_XVFB_DISPLAY:-}" ] && continue
    Xvfb ":$n" ${xvfb_flags:-} -screen 0 "${size}x24" -nolisten tcp >>"${work:-/tmp}/xvfb.log" 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      xwininfo -root >/dev/null 2>&1 && return 0
      kill -0 $xvfb 2>/dev/null || break
      sleep 0.1
    done
    kill $xvfb 2>/dev/null
    [ -n "${ORV_XVFB_DISPLAY:-}" ] && return 1
  done
  return 1
}

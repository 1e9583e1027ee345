# Sourced by the tests that need an X server.

# need_tools TOOL...: skips the test (status 77) unless every tool is there.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
}

# start_xvfb WIDTHxHEIGHT starts Xvfb on a free display (ORV_XVFB_DISPLAY
# names one instead), exports DISPLAY and sets xvfb to its process id; false
# when none starts. The server picks the display itself and names it once it
# listens, so tests starting servers at the same time never share one. (A
# second argument, once the first display of a range, is ignored.)
# xvfb_flags, when set, adds options to the server's command line.
start_xvfb() {
  local size=$1 tries n named log="${work:-/tmp}/xvfb.log"
  for tries in 1 2 3; do
    n=""
    if [ -n "${ORV_XVFB_DISPLAY:-}" ]; then
      Xvfb "$ORV_XVFB_DISPLAY" ${xvfb_flags:-} -screen 0 "${size}x24" -nolisten tcp >>"$log" 2>&1 &
      xvfb=$!
      n=${ORV_XVFB_DISPLAY#:}
    else
      named=$(mktemp "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
      Xvfb -displayfd 3 ${xvfb_flags:-} -screen 0 "${size}x24" -nolisten tcp 3>"$named" >>"$log" 2>&1 &
      xvfb=$!
      for _ in $(seq 100); do
        n=$(head -n 1 "$named" 2>/dev/null)
        [ -n "$n" ] && break
        kill -0 $xvfb 2>/dev/null || break
        sleep 0.1
      done
      rm -f "$named"
    fi
    if [ -n "$n" ]; then
      export DISPLAY=":$n"
      for _ in $(seq 50); do
        kill -0 $xvfb 2>/dev/null || break
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
      done
    fi
    kill $xvfb 2>/dev/null
    [ -n "${ORV_XVFB_DISPLAY:-}" ] && return 1
  done
  return 1
}

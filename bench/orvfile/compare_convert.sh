#!/bin/sh
# Decodes one 640 x 480 24-bit BMP file with convert (to raw pixels) and
# with the player's loader, each as a whole process, best of 7 runs, and
# checks that the loader is at least 5 times faster. Usage:
#   compare_convert.sh [DECODE_BINARY [WORK_FOLDER]]
# DECODE_BINARY defaults to the plain build's (build/plain/bin, or the build
# folder named by ORV_BUILD_DIR).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${ORV_BUILD_DIR:-$HERE/../../build/plain}
DECODE=${1:-$BUILD/bin/orvfile_bmp_decode}
WORK=${2:-$(mktemp -d)}
if [ ! -x "$DECODE" ]; then
  echo "compare_convert.sh: no decoder at $DECODE (build the target orvfile_bmp_decode)" >&2
  exit 2
fi
PICTURE="$WORK/true640.bmp"
[ -f "$PICTURE" ] || convert -size 640x480 -seed 1 plasma: -type TrueColor "BMP3:$PICTURE"

. "$HERE/../support/best_of_seven.sh"

convert_us=$(best convert "$PICTURE" -depth 8 rgb:/dev/null)
loader_us=$(best "$DECODE" "$PICTURE")
# The same program given no file: what starting any program of the layer
# costs (its shared libraries), decode aside.
start_us=$(best "$DECODE")
ratio=$(python3 -c "print('%.1f' % ($convert_us / max($loader_us, 1)))")
echo "640x480 24-bit BMP, whole process: convert ${convert_us} us, loader ${loader_us} us, ${ratio} times faster"
echo "of which starting the loader's process: ${start_us} us; decoding: $((loader_us - start_us)) us"
python3 -c "import sys; sys.exit(0 if $convert_us >= 5 * $loader_us else 1)" || {
  echo "compare_convert.sh: the loader is less than 5 times faster than convert" >&2
  exit 1
}

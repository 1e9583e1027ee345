#!/bin/sh
# Decodes each shared FLIC animation whole with ffmpeg (-f null) and with
# the player's decoder, each as a whole process, best of 7 runs; prints
# both with frames per second and checks that the decoder is at least as
# fast on every file. Usage:
#   compare_ffmpeg.sh [DECODE_BINARY]
# DECODE_BINARY defaults to the plain build's (build/plain/bin, or the build
# folder named by ORV_BUILD_DIR).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${ORV_BUILD_DIR:-$HERE/../../build/plain}
DECODE=${1:-$BUILD/bin/flic_decode}
MEDIA=$HERE/../../../shared/media/flic
if [ ! -x "$DECODE" ]; then
  echo "compare_ffmpeg.sh: no decoder at $DECODE (build the target flic_decode)" >&2
  exit 2
fi

. "$HERE/../support/best_of_seven.sh"

slower=0
for file in "$MEDIA"/*; do
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$file")
  ffmpeg_us=$(best ffmpeg -v error -i "$file" -f null -)
  decoder_us=$(best "$DECODE" "$file")
  python3 -c "
f, a, b = $frames, $ffmpeg_us, $decoder_us
print('%-11s %3d frames, whole process: ffmpeg %7d us (%6.0f frames/s), decoder %6d us (%7.0f frames/s), %.1f times faster'
      % ('$(basename "$file")', f, a, f * 1e6 / a, b, f * 1e6 / max(b, 1), a / max(b, 1)))"
  [ "$decoder_us" -le "$ffmpeg_us" ] || slower=1
done
if [ "$slower" -ne 0 ]; then
  echo "compare_ffmpeg.sh: the decoder is slower than ffmpeg on a file" >&2
  exit 1
fi

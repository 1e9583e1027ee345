#!/bin/sh
# Unpacks one archive of 2,000 files (200 MB) with unzip and with the
# setup's unpacker on the same run, and checks that the setup takes at most
# 1.3 times as long. Usage:
#   compare_unzip.sh [BENCH_BINARY [WORK_FOLDER [BENCHMARK_OPTIONS...]]]
# BENCH_BINARY defaults to the plain build's (build/plain/bin, or the build
# folder named by ORV_BUILD_DIR); options such as --benchmark_repetitions=5
# go to the benchmark (3 repetitions unless given).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${ORV_BUILD_DIR:-$HERE/../../build/plain}
BENCH=${1:-$BUILD/bin/install_unpack_bench}
WORK=${2:-$(mktemp -d)}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
case " $* " in
  *" --benchmark_repetitions="*) ;;
  *) set -- "$@" --benchmark_repetitions=3 ;;
esac
if [ ! -x "$BENCH" ]; then
  echo "compare_unzip.sh: no benchmark at $BENCH (build the target install_unpack_bench)" >&2
  exit 2
fi
mkdir -p "$WORK/files"
ARCHIVE="$WORK/bench.zip"

if [ ! -f "$ARCHIVE" ]; then
  # Text-like contents, so that deflate has work to do.
  python3 - "$WORK/files" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(3)
words = [b"orvanta ", b"page ", b"chapter ", b"sound ", b"video ", b"picture ", b"text ", b"event "]
for i in range(2000):
    d = os.path.join(root, "dir%02d" % (i % 40))
    os.makedirs(d, exist_ok=True)
    chunk = b"".join(rng.choice(words) for _ in range(2000))
    noise = bytes(rng.getrandbits(8) for _ in range(20000))
    data = (chunk * 6)[:80000] + noise
    with open(os.path.join(d, "file%04d.dat" % i), "wb") as f:
        f.write(data[:100000] + b"\0" * (100000 - len(data[:100000])))
PY
  (cd "$WORK/files" && zip -q -r "$ARCHIVE" .)
fi

best_unzip=""
for run in 1 2 3; do
  rm -rf "$WORK/unzip-out"
  start=$(date +%s%N)
  unzip -q -o "$ARCHIVE" -d "$WORK/unzip-out"
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best_unzip" ] || [ "$ms" -lt "$best_unzip" ]; then best_unzip=$ms; fi
done

ORV_BENCH_ARCHIVE="$ARCHIVE" "$BENCH" --benchmark_format=json --benchmark_out="$WORK/bench.json" "$@" >/dev/null
best_setup=$(python3 -c "
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b.get('run_type') == 'iteration']
print(int(min(b['real_time'] for b in runs)))" "$WORK/bench.json")

echo "unzip: ${best_unzip} ms, setup: ${best_setup} ms"
python3 -c "
import sys
u, s = int(sys.argv[1]), int(sys.argv[2])
ratio = s / max(u, 1)
print('ratio %.2f (limit 1.30)' % ratio)
sys.exit(0 if ratio <= 1.3 else 1)" "$best_unzip" "$best_setup"

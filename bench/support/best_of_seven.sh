# Sourced by the whole-process comparisons: best() prints the best wall
# time in microseconds of seven runs of a command (its output dropped).
best() {
  best_us=""
  for run in 1 2 3 4 5 6 7; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    us=$(( (end - start) / 1000 ))
    if [ -z "$best_us" ] || [ "$us" -lt "$best_us" ]; then best_us=$us; fi
  done
  echo "$best_us"
}

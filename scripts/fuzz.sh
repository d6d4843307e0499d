#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ for a long time: each until it has made RUNS
# executions or SECONDS have passed, whichever comes first, at most JOBS at a
# time. Builds them first into build-fuzz/ (clang, libFuzzer, ASan + UBSan), or
# into the folder PW_FUZZ_BUILD names (CI uses the sanitizer build's).
#
#   bash scripts/fuzz.sh [SECONDS=1800] [RUNS=10000000] [JOBS=4] [TARGET...]
#
# The seed corpus in fuzz/corpus/<target>/ is only read; what the fuzzer finds
# goes to build-fuzz/fuzz-corpus/<target>/, a crash to build-fuzz/fuzz-artifacts/,
# each target's log to build-fuzz/fuzz-logs/<target>.log. The last lines are one
# summary per target: executions, seconds, and "ok" or what was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
runs=${2:-10000000}
jobs=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
build=${PW_FUZZ_BUILD:-build-fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_BUILD_FUZZ=ON \
    -DPW_BUILD_GUI=OFF -DPW_BUILD_TESTS=OFF -DPW_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_targets --parallel "$jobs" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
mkdir -p "$build/fuzz-logs" "$build/fuzz-artifacts" "$build/fuzz-scratch"
export TMPDIR="$PWD/$build/fuzz-scratch"

run_one() {
  local t=$1 log="$build/fuzz-logs/$1.log" start end status=0
  mkdir -p "$build/fuzz-corpus/$t"
  start=$(date +%s)
  "$build/bin/$t" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$t-" "$build/fuzz-corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  end=$(date +%s)
  local done_runs
  done_runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ "$status" -eq 0 ]; then
    echo "$t: ${done_runs:-?} executions in $((end - start)) s: ok"
  else
    echo "$t: ${done_runs:-?} executions in $((end - start)) s: FOUND SOMETHING (exit $status), see $log"
  fi
}

failed=0
pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" > "$build/fuzz-logs/$t.summary" &
  pids+=($!)
done
wait
for t in "${targets[@]}"; do
  cat "$build/fuzz-logs/$t.summary"
  grep -q ": ok$" "$build/fuzz-logs/$t.summary" || failed=1
done
exit $failed

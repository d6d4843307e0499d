#!/usr/bin/env bash
# Builds the non-window suites with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ and runs them; any finding
# fails its test. The fuzz targets are built there too (scripts/fuzz.sh can use
# them: PW_FUZZ_BUILD=build-sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build-sanitize
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPW_SANITIZE=ON -DPW_BUILD_FUZZ=ON -DPW_BUILD_GUI=OFF -DPW_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@"

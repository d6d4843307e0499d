#!/usr/bin/env bash
# Configures and builds into build/ (Release). Uses every core the machine has.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc 2>/dev/null || echo 2)"

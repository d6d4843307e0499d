#!/usr/bin/env bash
# Sets up, builds and runs every test. Qt tests use the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@"

#!/usr/bin/env bash
# Sets up, builds, and links the bundled example project into a D64 and its
# include file: out/example.d64 and out/example.inc.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cmake --build build --target example_disk
ls -l out/example.d64 out/example.inc
echo "Linked the example project into out/example.d64 (directory loader V2) and its include file out/example.inc; examples/README.md says how to start the disk."

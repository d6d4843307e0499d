#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing).
set -euo pipefail
pkgs=(build-essential cmake ninja-build 64tass cc1541 qt6-base-dev libgtest-dev googletest xvfb xauth
      acme cc65 dasm nlohmann-json3-dev libcli11-dev libtomlplusplus-dev libpng-dev python3
      clang libclang-rt-dev llvm
      g++-mingw-w64-x86-64-posix wine64)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

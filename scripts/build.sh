#!/usr/bin/env bash
# Configures (once) and builds. BUILD_DIR and SANITIZE=1 select the build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${SANITIZE:-0}" = "1" ]; then
  BUILD_DIR=${BUILD_DIR:-build-asan}
  extra=(-DCMAKE_BUILD_TYPE=Debug -DZVO_SANITIZE=ON)
else
  BUILD_DIR=${BUILD_DIR:-build}
  extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja "${extra[@]}"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

#!/usr/bin/env bash
# build.sh [BUILD_TYPE] [BUILD_DIR] [CMAKE_OPTION...]: configure and build
# (default RelWithDebInfo in build/); further arguments go to cmake, for
# example -DKV_BUILD_TESTS=OFF to leave the tests and benchmarks out.
set -euo pipefail
cd "$(dirname "$0")/.."
type=${1:-RelWithDebInfo}
dir=${2:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${@:3}" >/dev/null
cmake --build "$dir" -j"$(nproc)"

#!/usr/bin/env bash
# build.sh [BUILD_TYPE] [BUILD_DIR]: configure and build (default RelWithDebInfo in build/).
set -euo pipefail
cd "$(dirname "$0")/.."
type=${1:-RelWithDebInfo}
dir=${2:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$dir" -j"$(nproc)"

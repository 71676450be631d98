#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...]: builds the libFuzzer targets of fuzz/ with
# clang in build-fuzz/ and runs each on its seed corpus for SECONDS (default
# 60): filter (the filter language), view (rotoEntry of the module's views on
# a temporary company), lxview (the lxview script reader).  The seed corpora
# in fuzz/corpus/ stay as they are; what a run finds new goes to a temporary
# folder, and a crash leaves its input in build-fuzz/artifacts/ (see
# docs/fuzzing.md for longer runs and for keeping new inputs).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(filter view lxview)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKV_FUZZ=ON -DKV_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"
mkdir -p build-fuzz/artifacts
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Everything a run leaves in the temporary folder (the targets' sites, which a
# crash or timeout does not remove, and the inputs found new) goes into one
# folder of this script's own, removed when the script ends however it ends.
run=$(mktemp -d "${TMPDIR:-/tmp}/kv-fuzz-run-XXXXXX")
trap 'rm -rf "$run"' EXIT
export TMPDIR=$run
for t in "${targets[@]}"; do
  found=$(mktemp -d "$run/corpus-XXXXXX")
  echo "fuzz: $t for ${secs}s"
  status=0
  build-fuzz/bin/"$t"_fuzz -max_total_time="$secs" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/artifacts/"$t"- -print_final_stats=1 "$found" fuzz/corpus/"$t" \
    >build-fuzz/"$t".log 2>&1 || status=$?
  tail -n 15 build-fuzz/"$t".log
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $t found a fault (status $status); the input is in build-fuzz/artifacts/, the log in build-fuzz/$t.log"
    exit 1
  fi
done

#!/usr/bin/env bash
# The test command: installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/), and runs every test.  The
# storage and view suites run a second time on PostgreSQL (tests named
# "pg.*") when KESTAV_TEST_PG names a server (.ci/run starts one); without it
# those copies are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh Sanitize build-sanitize -DKV_BUILD_TESTS=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-sanitize
ctest --output-on-failure -j"$(nproc)" --timeout 600

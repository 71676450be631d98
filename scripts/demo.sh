#!/usr/bin/env bash
# The main job: installs what is missing, builds, creates the demo site (one
# SQLite company, DEMO, with the landed-cost module activated and a small data
# set) and shows what is there.
#   scripts/demo.sh [SITE_DIR]   (default: ./demo-site)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only what the demo runs: the tests and benchmarks are built by scripts/test.sh.
scripts/build.sh RelWithDebInfo build -DKV_BUILD_TESTS=OFF
site=${1:-demo-site}
bin=build/bin
if [ ! -d "$site" ]; then
  # Company DEMO with the module activated, vendors, items, rates, price lists
  # and purchase orders (docs/demo.md).
  "$bin/lxadmin" demo "$site"
fi
"$bin/lxadmin" show "$site"

#!/usr/bin/env bash
# The main job: installs what is missing, builds, creates the demo site (one
# SQLite company, DEMO, with the landed-cost module activated and a small data
# set), shows what is there and opens the freight bill screen on it.
#   scripts/demo.sh [SITE_DIR]   (default: ./demo-site)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only what the demo runs: the tests and benchmarks are built by scripts/test.sh.
scripts/build.sh RelWithDebInfo build -DKV_BUILD_TESTS=OFF -DKV_FULL_DEBUG_INFO=OFF
site=${1:-demo-site}
bin=build/bin
if [ ! -d "$site" ]; then
  # Company DEMO with the module activated, vendors, items, rates, price lists
  # and purchase orders (docs/demo.md).
  "$bin/lxadmin" demo "$site"
fi
"$bin/lxadmin" show "$site"

# Open the freight bill screen on company DEMO in the desktop, signed on as
# ADMIN (the demo site requires no passwords), on the demo's first bill.
# Without a display it runs offscreen and saves a picture of the screen.
macro=$(mktemp --suffix=.js)
trap 'rm -f "$macro"' EXIT
cat > "$macro" <<'JS'
type('fecFreightNo', 'FB5001');
print('Opened', ui.UIName, 'on company', ui.CompanyID, 'with bill', value('adsLXFBC', 'FREIGHTNO'));
JS
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin/lxdesk" --site "$site" --company DEMO --user ADMIN --program LX2000
else
  "$bin/lxdesk" --offscreen --site "$site" --company DEMO --user ADMIN --program LX2000 \
    --run "$macro" --screenshot "$site/screen.png"
  echo "No display: the freight bill screen was saved to $(realpath "$site/screen.png")"
fi

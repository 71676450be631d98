#!/usr/bin/env bash
# The main job: installs what is missing, builds, creates a site with one
# SQLite company (module activated) and shows what is there.
#   scripts/demo.sh [SITE_DIR]   (default: ./demo-site)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
site=${1:-demo-site}
bin=build/bin
if [ ! -d "$site" ]; then
  "$bin/lxadmin" site create "$site"
  "$bin/lxadmin" company create "$site" SAMLTD --name "Sample Importers Ltd." --home-currency USD --activate
fi
"$bin/lxadmin" show "$site"

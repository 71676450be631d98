#!/usr/bin/env bash
# install-deps.sh [--tests]: installs the Debian packages that the build and
# the programs need; with --tests also the tests' tools.  Skips what is
# installed; runs `apt-get update` once, and only when something is missing.
set -euo pipefail

# The main job: the build and what the programs run on.
packages=(
  build-essential cmake pkg-config git
  libsqlite3-dev
  libpq-dev
  libssl-dev
  libgmp-dev
  qt6-base-dev qt6-qpa-plugins
  qt6-declarative-dev
)
# The tests: GoogleTest and Google Benchmark, a PostgreSQL 15 server for the
# "pg." suites, clang for the fuzz targets, pdftotext for the report's text,
# Xvfb and xdotool for the keyboard tests, the sqlite3 shell.
test_packages=(
  sqlite3
  postgresql-15
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  clang libclang-rt-14-dev
  poppler-utils
  xvfb xdotool
)

case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: scripts/install-deps.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need.  Skips what
# is installed; runs `apt-get update` once, and only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsqlite3-dev sqlite3
  libpq-dev postgresql-15
  libssl-dev
  libgmp-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins
  clang libclang-rt-14-dev
  poppler-utils
  qt6-declarative-dev
  xvfb xdotool
)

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

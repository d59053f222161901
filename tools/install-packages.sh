#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (only the missing ones).
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libsqlite3-dev qt6-base-dev qt6-base-private-dev libgl-dev fonts-dejavu-core
          qt6-translations-l10n fonts-liberation2 libbenchmark-dev poppler-utils sqlite3 xvfb xauth
          x11-utils xdotool openbox icewm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

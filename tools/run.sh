#!/usr/bin/env bash
# Installs what is missing, builds the program, prepares a ready warehouse folder with a few
# sample articles, suppliers and customers (once), puts the manual's RTF copy into it, and starts
# the program in it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
warehouse="${WAREHOUSE_DIR:-$HOME/Palmorin-raktar}"
"$here/tools/install-packages.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALMORIN_TESTS=OFF -DPALMORIN_BENCHMARKS=OFF
cmake --build "$build"
if [ ! -f "$warehouse/vixrakt.kmx" ]; then
  "$build/bin/palmorin_templates" --sample "$warehouse"
fi
# The manual window tells the user that the manual's RTF copy is in the working folder.
cp -f "$build/bin/PalmorinKezikonyvEgységes.rtf" "$warehouse/"
cd "$warehouse"
if [ -x "$build/bin/palmorin" ]; then
  exec "$build/bin/palmorin"
else
  echo "A raktármappa elkészült: $warehouse"
fi

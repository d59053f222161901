#!/usr/bin/env bash
# Installs what is missing, builds the program, prepares a ready warehouse folder with a few
# sample articles, suppliers and customers (once), puts the manual's RTF copy into it, and starts
# the program in it.
set -euo pipefail
# The program is a desktop program: where no display is set, Qt would stop it with an English
# message and a core dump after the whole build. Say so first, in the program's language.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "A Palmorin ablakos program, képernyő nélkül nem indítható: sem a DISPLAY, sem a WAYLAND_DISPLAY, sem a QT_QPA_PLATFORM nincs beállítva." >&2
  echo "Indítsa a tools/run.sh-t asztali munkamenetből, vagy állítsa a DISPLAY változót egy futó X-kiszolgálóra." >&2
  exit 1
fi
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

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
# A display that is set must also answer: a DISPLAY naming no running server, or a platform
# setting left over from elsewhere, would otherwise stop the program the same way after the build.
x_answers() {
  [ -n "${DISPLAY:-}" ] || return 1
  if command -v xdpyinfo >/dev/null 2>&1; then timeout 10 xdpyinfo >/dev/null 2>&1; return; fi
  if command -v xset >/dev/null 2>&1; then timeout 10 xset q >/dev/null 2>&1; return; fi
  x_listens
}
# Without the X tools the display's name tells where its server would listen: a socket path on
# that socket; a local display (":0", "unix:0", with or without its screen) on its socket in
# /tmp/.X11-unix; any other host, this machine's "localhost" included, on its TCP port.
x_listens() {
  local name="$DISPLAY" host number
  case "$name" in
    /* | unix:/*)
      name="${name#unix:}"
      [ -S "$name" ] || { [[ "$name" =~ ^(.*)\.[0-9]+$ ]] && [ -S "${BASH_REMATCH[1]}" ]; }
      return ;;
  esac
  name="${name##*/}"   # a protocol named before the host
  [[ "$name" == *:* ]] || return 1
  host="${name%:*}"
  number="${name##*:}"
  number="${number%%.*}"
  [[ "$number" =~ ^[0-9]+$ ]] || return 1
  if [ -z "$host" ] || [ "$host" = unix ]; then
    [ -S "/tmp/.X11-unix/X$number" ]
  else
    # shellcheck disable=SC2016  # the inner shell expands its own arguments
    timeout 10 bash -c ': <>"/dev/tcp/$1/$2"' x_listens "$host" "$((6000 + 10#$number))" 2>/dev/null
  fi
}
wayland_answers() {
  [ -n "${WAYLAND_DISPLAY:-}" ] || return 1
  case "$WAYLAND_DISPLAY" in
    /*) [ -S "$WAYLAND_DISPLAY" ] ;;
    *) [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] ;;
  esac
}
answers=0
if [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if x_answers || wayland_answers; then answers=1; fi
else
  IFS=';' read -ra platforms <<<"$QT_QPA_PLATFORM"
  for platform in "${platforms[@]}"; do
    case "${platform%%:*}" in
      xcb) if x_answers; then answers=1; fi ;;
      wayland*) if wayland_answers; then answers=1; fi ;;
      offscreen|minimal|minimalegl)
        echo "A QT_QPA_PLATFORM=$QT_QPA_PLATFORM beállítással a Palmorin ablaka sehol nem jelenne meg." >&2
        echo "Törölje a változót (unset QT_QPA_PLATFORM), és indítsa a tools/run.sh-t asztali munkamenetből." >&2
        exit 1 ;;
      *) answers=1 ;;   # a screen of its own (eglfs, linuxfb, vnc): the toolkit reaches it directly
    esac
  done
fi
if [ "$answers" -ne 1 ]; then
  echo "A Palmorin ablakos program, de a beállított képernyő nem válaszol (DISPLAY=${DISPLAY:-}, WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}, QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-}): ott nem fut X-kiszolgáló vagy Wayland-munkamenet." >&2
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

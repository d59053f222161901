#!/usr/bin/env bash
# tools/run.sh and the display: where none is set, or the one set does not answer, or the toolkit
# is told to draw nowhere, it says so in Hungarian and fails before it installs, builds or
# prepares anything; where a display answers it goes on (to the package check, which only leaves
# a mark here). The tools it would reach for next only leave a mark. Every case runs twice: with
# the X tools that ask the display itself, and on a machine without them, where the script goes by
# the display's socket.
set -u
script="$1"
tmp="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/bin" "$tmp/bare" "$tmp/run"
for tool in cmake dpkg-query apt-get sudo; do
  printf '#!/bin/sh\n: >"%s/reached-%s"\nexit 1\n' "$tmp" "$tool" >"$tmp/bin/$tool"
  chmod +x "$tmp/bin/$tool"
done
# A machine without the X tools: only what the script and the package check need.
for tool in bash dirname grep id timeout; do
  ln -s "$(command -v "$tool")" "$tmp/bare/$tool"
done

# A display that answers: an X server of the test's own, and a Wayland socket.
Xvfb -displayfd 5 -nolisten tcp -screen 0 320x240x24 5>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
if ! [ -s "$tmp/display" ]; then echo "no X server for the test"; exit 1; fi
live=":$(head -n1 "$tmp/display")"
perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or die' "$tmp/run/wayland-7"
none=$(($(head -n1 "$tmp/display") + 500))
dead=":$none"

# name | environment (unset when not named) | expected: refused with this message, or "goes on"
cases=(
  "nothing set||képernyő nélkül nem indítható"
  "a DISPLAY naming no server|DISPLAY=$dead|nem válaszol"
  "a leftover offscreen platform|QT_QPA_PLATFORM=offscreen|sehol nem jelenne meg"
  "a leftover offscreen platform beside a live display|DISPLAY=$live QT_QPA_PLATFORM=offscreen|sehol nem jelenne meg"
  "a minimal platform|QT_QPA_PLATFORM=minimal|sehol nem jelenne meg"
  "xcb with a DISPLAY naming no server|DISPLAY=$dead QT_QPA_PLATFORM=xcb|nem válaszol"
  "a DISPLAY with its screen naming no server|DISPLAY=$dead.0|nem válaszol"
  "a unix DISPLAY naming no server|DISPLAY=unix$dead|nem válaszol"
  "a DISPLAY naming a socket that is not there|DISPLAY=/tmp/.X11-unix/X$none|nem válaszol"
  "a localhost DISPLAY with no server on its port|DISPLAY=localhost$dead|nem válaszol"
  "a Wayland display without its socket|WAYLAND_DISPLAY=wayland-8|nem válaszol"
  "a Wayland display given as a path without its socket|WAYLAND_DISPLAY=$tmp/run/wayland-8|nem válaszol"
  "wayland with a path without its socket|WAYLAND_DISPLAY=$tmp/run/wayland-8 QT_QPA_PLATFORM=wayland|nem válaszol"
  "xcb without a DISPLAY beside a live Wayland display|WAYLAND_DISPLAY=wayland-7 QT_QPA_PLATFORM=xcb|nem válaszol"
  "a live DISPLAY alone|DISPLAY=$live|goes on"
  "a live DISPLAY with its screen|DISPLAY=$live.0|goes on"
  "a live unix DISPLAY|DISPLAY=unix$live|goes on"
  "a live Wayland display alone|WAYLAND_DISPLAY=wayland-7|goes on"
  "a Wayland socket named by its path|WAYLAND_DISPLAY=$tmp/run/wayland-7|goes on"
  "xcb with a live DISPLAY|DISPLAY=$live QT_QPA_PLATFORM=xcb|goes on"
  "wayland, else xcb, with a live DISPLAY|DISPLAY=$live QT_QPA_PLATFORM=wayland;xcb|goes on"
  "wayland with its socket|WAYLAND_DISPLAY=wayland-7 QT_QPA_PLATFORM=wayland|goes on"
)
failed=0
for tools in "with the X tools|$tmp/bin:$PATH" "without the X tools|$tmp/bin:$tmp/bare"; do
for c in "${cases[@]}"; do
  IFS='|' read -r machine path <<<"$tools"
  IFS='|' read -r name settings expected <<<"$c"
  name="$name, $machine"
  rm -rf "$tmp"/reached-* "$tmp/build" "$tmp/raktar"
  # shellcheck disable=SC2086
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$tmp/run" PATH="$path" \
         BUILD_DIR="$tmp/build" WAREHOUSE_DIR="$tmp/raktar" $settings "$script" 2>&1)"
  rc=$?
  went_on=0
  if compgen -G "$tmp/reached-*" >/dev/null || [ -e "$tmp/build" ] || [ -e "$tmp/raktar" ]; then went_on=1; fi
  if [ "$expected" = "goes on" ]; then
    if [ "$went_on" -ne 1 ] || grep -q "Palmorin" <<<"$out"; then echo "$name: refused: $out"; failed=1; fi
  else
    if [ "$rc" -ne 1 ]; then echo "$name: exit status $rc"; failed=1; fi
    if ! grep -q "$expected" <<<"$out"; then echo "$name: not its message ($expected): $out"; failed=1; fi
    if [ "$went_on" -ne 0 ]; then echo "$name: went on:" "$tmp"/reached-*; failed=1; fi
  fi
done
done
exit "$failed"

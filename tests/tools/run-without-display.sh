#!/usr/bin/env bash
# tools/run.sh and the display: where none is set, or the one set does not answer, or the toolkit
# is told to draw nowhere, it says so in Hungarian and fails before it installs, builds or
# prepares anything; where a display answers it goes on (to the package check, which only leaves
# a mark here). The tools it would reach for next only leave a mark.
set -u
script="$1"
tmp="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/bin" "$tmp/run"
for tool in cmake dpkg-query apt-get sudo; do
  printf '#!/bin/sh\ntouch "%s/reached-%s"\nexit 1\n' "$tmp" "$tool" >"$tmp/bin/$tool"
  chmod +x "$tmp/bin/$tool"
done

# A display that answers: an X server of the test's own, and a Wayland socket.
Xvfb -displayfd 5 -nolisten tcp -screen 0 320x240x24 5>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
if ! [ -s "$tmp/display" ]; then echo "no X server for the test"; exit 1; fi
live=":$(head -n1 "$tmp/display")"
perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or die' "$tmp/run/wayland-7"
dead=":$((($(head -n1 "$tmp/display") + 500)))"

# name | environment (unset when not named) | expected: refused with this message, or "goes on"
cases=(
  "nothing set||képernyő nélkül nem indítható"
  "a DISPLAY naming no server|DISPLAY=$dead|nem válaszol"
  "a leftover offscreen platform|QT_QPA_PLATFORM=offscreen|sehol nem jelenne meg"
  "a leftover offscreen platform beside a live display|DISPLAY=$live QT_QPA_PLATFORM=offscreen|sehol nem jelenne meg"
  "a minimal platform|QT_QPA_PLATFORM=minimal|sehol nem jelenne meg"
  "xcb with a DISPLAY naming no server|DISPLAY=$dead QT_QPA_PLATFORM=xcb|nem válaszol"
  "a Wayland display without its socket|WAYLAND_DISPLAY=wayland-8|nem válaszol"
  "xcb without a DISPLAY beside a live Wayland display|WAYLAND_DISPLAY=wayland-7 QT_QPA_PLATFORM=xcb|nem válaszol"
  "a live DISPLAY alone|DISPLAY=$live|goes on"
  "a live Wayland display alone|WAYLAND_DISPLAY=wayland-7|goes on"
  "a Wayland socket named by its path|WAYLAND_DISPLAY=$tmp/run/wayland-7|goes on"
  "xcb with a live DISPLAY|DISPLAY=$live QT_QPA_PLATFORM=xcb|goes on"
  "wayland, else xcb, with a live DISPLAY|DISPLAY=$live QT_QPA_PLATFORM=wayland;xcb|goes on"
  "wayland with its socket|WAYLAND_DISPLAY=wayland-7 QT_QPA_PLATFORM=wayland|goes on"
)
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r name settings expected <<<"$c"
  rm -rf "$tmp"/reached-* "$tmp/build" "$tmp/raktar"
  # shellcheck disable=SC2086
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$tmp/run" PATH="$tmp/bin:$PATH" \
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
exit "$failed"

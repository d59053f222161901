#!/usr/bin/env bash
# tools/run.sh where no display is set: it says so in Hungarian and fails, before it installs,
# builds or prepares anything. The tools it would reach for next only leave a mark here.
set -u
script="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
for tool in cmake dpkg-query apt-get sudo; do
  printf '#!/bin/sh\ntouch "%s/reached-%s"\nexit 1\n' "$tmp" "$tool" >"$tmp/bin/$tool"
  chmod +x "$tmp/bin/$tool"
done
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$tmp/bin:$PATH" \
       BUILD_DIR="$tmp/build" WAREHOUSE_DIR="$tmp/raktar" "$script" 2>&1)"
rc=$?
failed=0
if [ "$rc" -eq 0 ]; then echo "exit status 0"; failed=1; fi
if ! grep -q "képernyő nélkül nem indítható" <<<"$out"; then echo "no message of its own: $out"; failed=1; fi
if compgen -G "$tmp/reached-*" >/dev/null || [ -e "$tmp/build" ] || [ -e "$tmp/raktar" ]; then
  echo "went on without a display:" "$tmp"/reached-* ; failed=1
fi
exit "$failed"

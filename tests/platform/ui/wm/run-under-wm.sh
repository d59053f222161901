#!/bin/sh
# Runs a test program on a virtual screen of its own under a real window manager, so that title
# bars, frames and window buttons are the window manager's as a user sees them. Skips (77) where
# the virtual screen or the window manager is not installed; under CI (CI=true), where the test
# command has installed them, a missing tool is a failure instead.
# Usage: [WM_SCREEN=WIDTHxHEIGHT] run-under-wm.sh WINDOW_MANAGER PROGRAM [ARGUMENTS...]
wm="$1"; shift
screen="${WM_SCREEN:-1600x1000}"
for tool in Xvfb xvfb-run xprop xdotool "$wm"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "not installed: $tool"
    [ "$CI" = "true" ] && exit 1
    exit 77
  fi
done
# xvfb-run keeps its authority file under TMPDIR and hands that path to the X server unquoted, so
# a folder name with spaces breaks it: it gets /tmp, the test program the folder it was given.
exec env RUN_UNDER_WM_TMPDIR="${TMPDIR-}" TMPDIR=/tmp xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp" sh -c '
  if [ -n "$RUN_UNDER_WM_TMPDIR" ]; then export TMPDIR="$RUN_UNDER_WM_TMPDIR"; else unset TMPDIR; fi
  wm="$1"; shift
  "$wm" >/dev/null 2>&1 &
  wm_pid=$!
  # The window manager is up once it has claimed the screen.
  for i in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  QT_QPA_PLATFORM=xcb WINDOW_MANAGER="$wm" "$@"
  rc=$?
  kill "$wm_pid" 2>/dev/null
  exit $rc
' sh "$wm" "$@"

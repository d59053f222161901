#!/bin/sh
# Runs a test program on a virtual screen of its own under a real window manager, so that title
# bars, frames and window buttons are the window manager's as a user sees them. Skips (77) where
# the virtual screen or the window manager is not installed; under CI (CI=true), where the test
# command has installed them, a missing tool is a failure instead.
# Usage: [WM_SCREEN=WIDTHxHEIGHT] run-under-wm.sh WINDOW_MANAGER PROGRAM [ARGUMENTS...]
wm="$1"; shift
screen="${WM_SCREEN:-1600x1000}"
for tool in Xvfb xprop xwininfo xdotool "$wm"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "not installed: $tool"
    [ "$CI" = "true" ] && exit 1
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/run-under-wm.XXXXXX") || exit 1
xvfb_pid=; wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# The X server takes the first display number free at the moment it claims it and tells which
# (-displayfd): two servers started at once never share one, as they can when a free number is
# guessed beforehand.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for i in $(seq 1 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n 1 "$work/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "the virtual screen did not start"; cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$display"

"$wm" >/dev/null 2>&1 &
wm_pid=$!
# The window manager is up once it has claimed the screen.
up=
for i in $(seq 1 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { up=1; break; }
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "$wm did not start on $DISPLAY"
  exit 1
fi

QT_QPA_PLATFORM=xcb WINDOW_MANAGER="$wm" "$@"
rc=$?
exit $rc

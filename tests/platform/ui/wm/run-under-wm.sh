#!/bin/sh
# Runs a test program on a virtual screen of its own under a real window manager, so that title
# bars, frames and window buttons are the window manager's as a user sees them. Skips (77) where
# the virtual screen or the window manager is not installed; under CI (CI=true), where the test
# command has installed them, a missing tool is a failure instead.
# Usage: [WM_SCREEN=WIDTHxHEIGHT] [WM_KEYBOARD=LAYOUT] run-under-wm.sh WINDOW_MANAGER PROGRAM [ARGUMENTS...]
# WM_KEYBOARD: the keyboard layout of the virtual screen ("hu"); the US layout without it.
wm="$1"; shift
screen="${WM_SCREEN:-1600x1000}"
for tool in Xvfb xprop xwininfo xdotool "$wm"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "not installed: $tool"
    [ "$CI" = "true" ] && exit 1
    exit 77
  fi
done

# In /tmp, whatever TMPDIR holds: the window manager is handed a path in a command line.
work=$(mktemp -d /tmp/run-under-wm.XXXXXX) || exit 1
xvfb_pid=; wm_pid=
cleanup() {
  # A test may hold the window manager still (SIGSTOP); a stopped process ends only once it goes on.
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && kill -CONT "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# The keyboard layout is the server's from its start: this X server (Xvfb 21.1.7 of Debian 12)
# answers a map set later (setxkbmap, xkbcomp) as if it took it, and its clients still read the
# first. A copy of the keyboard files whose default layout is the one asked for gives it.
keyboard=
if [ -n "$WM_KEYBOARD" ]; then
  xkb=/usr/share/X11/xkb
  [ -e "$xkb/symbols/$WM_KEYBOARD" ] || { echo "no keyboard layout: $WM_KEYBOARD"; [ "$CI" = "true" ] && exit 1; exit 77; }
  mkdir -p "$work/xkb/symbols"
  for f in "$xkb"/*; do [ "$(basename "$f")" = symbols ] || ln -s "$f" "$work/xkb/"; done
  for f in "$xkb"/symbols/*; do ln -s "$f" "$work/xkb/symbols/"; done
  rm "$work/xkb/symbols/us"
  printf 'default partial alphanumeric_keys modifier_keys\nxkb_symbols "basic" {\n    include "%s"\n};\n' "$WM_KEYBOARD" \
    >"$work/xkb/symbols/us"
  keyboard="-xkbdir $work/xkb"
fi
# Keys do not repeat (-r): a typing tool that a busy machine holds up between a key's press and its
# release would otherwise type that letter several times, which no test means.
# The X server takes the first display number free at the moment it claims it and tells which
# (-displayfd): two servers started at once never share one, as they can when a free number is
# guessed beforehand.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset -r $keyboard 3>"$work/display" 2>"$work/xvfb.log" &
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

# The first key typed from outside switches the server's keyboard to the typing device and sends
# every client a new keyboard map; a window manager then takes its keys again, and a key typed
# meanwhile (a test's first Alt+F4) would reach the program instead. One key now, before any
# window manager or program runs, makes that switch here.
xdotool key shift >/dev/null 2>&1

# The window manager is up once it has claimed the screen; openbox claims it before it has taken
# its keys (Alt+F4 would reach the program instead), and tells when it is wholly up by running
# its start-up command.
if [ "$wm" = openbox ]; then
  openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 &
else
  "$wm" >/dev/null 2>&1 &
fi
wm_pid=$!
up=
for i in $(seq 1 600); do
  if [ "$wm" = openbox ]; then
    [ -e "$work/wm-ready" ] && { up=1; break; }
  else
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { up=1; break; }
  fi
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "$wm did not start on $DISPLAY"
  exit 1
fi

QT_QPA_PLATFORM=xcb WINDOW_MANAGER="$wm" WINDOW_MANAGER_PID="$wm_pid" "$@"
rc=$?
exit $rc

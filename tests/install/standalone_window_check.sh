#!/usr/bin/env bash
# Runs on a virtual display (under xvfb-run with -fbdir): starts the installed
# program by its name through PATH, as a user starts it, from a working
# folder that is not its own; waits for its window and checks that the
# editor shows its images: the program names no missing resource archive and
# the window shows the many colours of the drawn panels (without the images
# the editor's flat fills give a few hundred). Ends the program.
# Usage: standalone_window_check.sh <prefix> <frame buffer folder> <log>
set -euo pipefail
prefix="$1"
framebuffer="$2"
log="$3"
here="$(cd "$(dirname "$0")" && pwd)"
minimum_colours=2000

export PATH="$prefix/bin:$PATH"
VDKSonavelCorvane > "$log" 2>&1 &
program=$!
stop() {
  kill "$program" 2> /dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$program" 2> /dev/null || break
    sleep 0.1
  done
  kill -9 "$program" 2> /dev/null || true
  wait "$program" 2> /dev/null || true
}
trap stop EXIT

window=""
for _ in $(seq 1 300); do
  window="$(xdotool search --onlyvisible --name '^VDK Sonavel - Corvane$' 2> /dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  kill -0 "$program" 2> /dev/null || break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "the installed program showed no window:"
  cat "$log"
  exit 1
fi

# A bare X server maps the window at a first small size, then takes the
# editor's; the editor paints its panels within a few frames. The count is
# taken at the editor's size once it stops rising.
colours=0
for _ in $(seq 1 20); do
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -ge 800 ] || continue
  now="$(/usr/bin/python3 "$here/screen_colours.py" "$framebuffer/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT")"
  if [ "$now" -ge "$minimum_colours" ] && [ "$now" -le "$colours" ]; then break; fi
  colours="$now"
done
echo "the installed program's window (${WIDTH}x${HEIGHT}) shows $colours colours"
status=0
if grep -q '^Resource archive' "$log"; then
  echo "the installed program misses resource archives:"
  grep '^Resource archive' "$log"
  status=1
fi
if [ "$colours" -lt "$minimum_colours" ]; then
  echo "the window shows fewer than $minimum_colours colours: the editor's images are missing"
  status=1
fi
exit "$status"

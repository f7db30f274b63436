#!/usr/bin/env bash
# The game under a real X server: it opens a 640x480 window titled
# "Tindrelle" and ends with exit code 0 when that window is closed.
# Usage: window_test.sh GAME CLOSE_WINDOW DATA_DIR
set -u
game=$1 closer=$2 data=$3
source "$(dirname "$0")/xvfb.sh"
open_test_display
cd "$data"
DISPLAY=$display SDL_AUDIODRIVER=dummy "$game" &
pid=$!
size=$(DISPLAY=$display "$closer" Tindrelle) || { kill $pid; echo "no window titled Tindrelle"; exit 1; }
[ "$size" = "640x480" ] || { kill $pid; echo "window is $size, not 640x480"; exit 1; }
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; echo "the game did not end when its window was closed"; exit 1; fi
wait $pid
status=$?
[ $status -eq 0 ] || { echo "the game ended with $status"; exit 1; }
echo "window 640x480 titled Tindrelle; closed with exit code 0"

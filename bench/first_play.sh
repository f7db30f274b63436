#!/usr/bin/env bash
# How long a newcomer waits: clones this repository (its committed HEAD) into
# a fresh folder, runs scripts/play there under a private Xvfb and prints the
# seconds from the start of scripts/play to the title on screen (the first
# lit pixel in the game's window). The packages must be installed already
# (scripts/install-deps), and close_window built (the normal build).
#   bench/first_play.sh [CLOSE_WINDOW]   (default build/tests/window/close_window)
# REF=<commit> plays that commit instead of HEAD (to compare with an older one).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
closer=$(realpath "${1:-build/tests/window/close_window}")
[ -x "$closer" ] || { echo "bench/first_play.sh: build close_window first (scripts/build)" >&2; exit 2; }
source tests/window/xvfb.sh
clone=$(mktemp -d)
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  rm -rf "$clone"
}
trap cleanup EXIT
start_xvfb || { echo "bench/first_play.sh: Xvfb did not start" >&2; exit 1; }
git clone -q "$root" "$clone/tindrelle"
git -C "$clone/tindrelle" checkout -q "${REF:-HEAD}"
start=$(date +%s.%N)
(cd "$clone/tindrelle" && DISPLAY=$xvfb_display scripts/play >"$clone/play.log" 2>&1) &
game=$!
# close_window waits for the window and then for the title's first lit pixel.
until pgrep -f "^$clone/tindrelle/build/tindrelle" >/dev/null; do
  kill -0 "$game" 2>/dev/null || { cat "$clone/play.log"; exit 1; }
  sleep 0.1
done
DISPLAY=$xvfb_display "$closer" Tindrelle >/dev/null
end=$(date +%s.%N)
wait "$game" || true
game=
# close_window waits 0.3 s after the title shows before it closes the window.
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v s="$start" -v e="$end" 'BEGIN { printf "seconds_from_scripts_play_to_title=%.1f\n", e - s - 0.3 }'

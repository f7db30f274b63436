#!/usr/bin/env bash
# Runs tindrelle-bench-pacing under a fresh Xvfb: the game in a real window on
# the still title screen for SECONDS (default 10), ROUNDS times (default 3).
# Given several programs (e.g. the same benchmark built from an older commit),
# it alternates them in every round, so their figures come from one run.
#   bench/pacing.sh PROGRAM [PROGRAM...]
# Env: SECONDS_PER_RUN, ROUNDS. Prints one result line per run.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: bench/pacing.sh PROGRAM [PROGRAM...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "bench/pacing.sh: Xvfb is not installed (scripts/install-deps)" >&2; exit 2; }
seconds=${SECONDS_PER_RUN:-10}
rounds=${ROUNDS:-3}
source "$(dirname "$0")/../tests/window/xvfb.sh"
start_xvfb || { kill $xvfb_pid 2>/dev/null; echo "bench/pacing.sh: Xvfb did not start" >&2; exit 1; }
trap 'kill $xvfb_pid 2>/dev/null' EXIT
export DISPLAY=$xvfb_display
export SDL_AUDIODRIVER=dummy
for round in $(seq "$rounds"); do
  for program in "$@"; do
    echo "round=$round program=$program $("$program" --seconds "$seconds")"
  done
done

#!/usr/bin/env bash
# Pictures drawn at half pixels in a real window under Xvfb land on the same
# pixels as in the headless harness, each an exact copy of the picture.
# Usage: window_draws_test.sh WINDOW_DRAWS
set -u
program=$1
command -v Xvfb >/dev/null || { echo "Xvfb not installed: skipped"; exit 77; }
if [ -n "${ASAN_OPTIONS:-}" ]; then echo "sanitizer build: skipped (see window_test.sh)"; exit 77; fi
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
start_xvfb || { kill $xvfb_pid 2>/dev/null; rm -rf "$work"; echo "Xvfb did not start"; exit 1; }
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
DISPLAY=$xvfb_display SDL_AUDIODRIVER=dummy "$program" "$work"

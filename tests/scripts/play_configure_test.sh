#!/usr/bin/env bash
# Building the game and its demo data needs none of the test libraries: on a
# machine with only scripts/install-deps play's packages, configuring succeeds,
# says the tests are left out, and offers the targets scripts/play builds.
# The test libraries are hidden from CMake (CMAKE_DISABLE_FIND_PACKAGE_*).
#
# usage: play_configure_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cmake -S "$source_dir" -B "$work" -G Ninja \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work.log" 2>&1; then
  cat "$work.log"
  echo "FAIL: configuring without the test libraries fails"
  rm -f "$work.log"
  exit 1
fi
failures=0
grep -q "the tests are left out of this build" "$work.log" ||
  { echo "FAIL: configuring does not say the tests are left out"; failures=$((failures + 1)); }
rm -f "$work.log"
targets=$(ninja -C "$work" -t targets all 2>/dev/null | sed -n 's/^\([A-Za-z0-9_.-]*\): .*/\1/p')
for want in tindrelle demo_data; do
  grep -qx "$want" <<<"$targets" || { echo "FAIL: no target $want"; failures=$((failures + 1)); }
done
if grep -q '_test$' <<<"$targets"; then
  echo "FAIL: test targets are there without GoogleTest: $(grep '_test$' <<<"$targets" | head -3 | tr '\n' ' ')"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "configured without the test libraries: tindrelle and demo_data, no tests"
exit $((failures > 0))

#!/usr/bin/env bash
# scripts/test ends with one line that gives the whole result, and fails (as
# .ci/run, which runs it, does) when any step fails.
#
# The real scripts/test and .ci/run run in a copy of the project's layout
# whose steps are stand-ins: each prints a little (the fuzz step a table),
# records that it ran, and exits with the status the case gives it.
#
# usage: test_summary_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/.ci" "$work/bin"
cp "$source_dir/scripts/test" "$work/scripts/test"
cp "$source_dir/.ci/run" "$work/.ci/run"
# A stand-in for a step: NAME as it records itself.
stand_in() {
  cat >"$1" <<STEP
#!/usr/bin/env bash
echo "$2 \$*" >>"$work/ran"
echo "output of $2"
[ "$2" = fuzz ] && printf 'target  executions  result\nfuzz_png  100  ok\n'
status=0
[ "\${FAIL_STEP:-}" = "$2" ] && status=\$FAIL_STATUS
exit \$status
STEP
  chmod +x "$1"
}
stand_in "$work/scripts/install-deps" install-deps
stand_in "$work/scripts/build" build
stand_in "$work/bin/ctest" ctest
stand_in "$work/scripts/test-sanitizers" test-sanitizers
stand_in "$work/scripts/fuzz" fuzz

failures=0
# case: the failing step (empty: none), its status, the last line, the steps that ran
cases=(
  "|0|Tindrelle tests: all passed (build, tests, sanitizer tests, fuzz)|install-deps build ctest test-sanitizers fuzz"
  "install-deps|100|Tindrelle tests: failed at: installing packages (exit status 100)|install-deps"
  "build|1|Tindrelle tests: failed at: build (exit status 1)|install-deps build"
  "ctest|8|Tindrelle tests: failed at: tests (exit status 8)|install-deps build ctest"
  "test-sanitizers|8|Tindrelle tests: failed at: sanitizer tests (exit status 8)|install-deps build ctest test-sanitizers"
  "fuzz|1|Tindrelle tests: failed at: fuzz (exit status 1)|install-deps build ctest test-sanitizers fuzz"
)
for c in "${cases[@]}"; do
  IFS='|' read -r fail status want_line want_ran <<<"$c"
  for runner in scripts/test .ci/run; do
    rm -f "$work/ran"
    out=$(cd /tmp && PATH="$work/bin:$PATH" FAIL_STEP=$fail FAIL_STATUS=$status bash "$work/$runner" 2>&1)
    got_status=$?
    last=$(tail -n 1 <<<"$out")
    ran=$(cut -d' ' -f1 "$work/ran" 2>/dev/null | tr '\n' ' ' | sed 's/ $//')
    label="${fail:-no step fails}, $runner"
    if [ "$last" != "$want_line" ]; then
      echo "FAIL ($label): last line '$last', expected '$want_line'"
      failures=$((failures + 1))
    fi
    if [ "$got_status" != "$status" ]; then
      echo "FAIL ($label): exit status $got_status, expected the step's $status"
      failures=$((failures + 1))
    fi
    if [ "$ran" != "$want_ran" ]; then
      echo "FAIL ($label): steps run '$ran', expected '$want_ran'"
      failures=$((failures + 1))
    fi
  done
done
# The steps get what they always got: the installer all the packages, the
# fuzz run 5 seconds per target.
rm -f "$work/ran"
(cd /tmp && PATH="$work/bin:$PATH" bash "$work/scripts/test" >/dev/null 2>&1)
for want in "install-deps test" "fuzz 5"; do
  if ! grep -qx "$want" "$work/ran"; then
    echo "FAIL: no step ran as '$want' (ran: $(tr '\n' ';' <"$work/ran"))"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "scripts/test summary: every case as expected"
exit $((failures > 0))

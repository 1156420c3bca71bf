#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test.
# The build that runs here is tested; the other target (i686 when the machine cannot run it)
# is compiled and linked too, so both stay buildable. That build runs beside the tests at the
# lowest CPU priority (the tests take what they need and the build gets the rest), and at normal
# priority once the tests are done.
# At the end (also after a failure) it prints how long each phase took.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

times=()          # "name|seconds|note"
phase="" phase_at=0
begin() { phase=$1 phase_at=$SECONDS; }
finish() { times+=("$phase|$(( SECONDS - phase_at ))|${1:-}"); phase=""; }
report() {
  local rc=$? t name secs note
  [ -z "$phase" ] || finish failed
  echo "[test] times:"
  for t in "${times[@]}"; do
    IFS='|' read -r name secs note <<<"$t"
    printf '[test]   %-36s %3dm%02ds %s\n' "$name" $(( secs / 60 )) $(( secs % 60 )) "$note"
  done
  printf '[test]   %-36s %3dm%02ds\n' "whole run" $(( SECONDS / 60 )) $(( SECONDS % 60 ))
  # ctest's own summary again, as the last line
  [ ! -f build/ctest.log ] || grep -E 'tests passed|tests failed' build/ctest.log | tail -1
  return $rc
}
trap report EXIT

begin setup
"$ROOT/scripts/setup.sh"
finish
. "$ROOT/scripts/wine-env.sh"
JOBS=${MRLK_JOBS:-$(nproc)}

toolchain() { [ "$1" = x86_64 ] && echo cmake/toolchain-mingw64.cmake || echo cmake/toolchain-mingw32.cmake; }
build() { # arch
  local dir=build/$1
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$1")" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
  if ! cmake --build "$dir" -j"$JOBS" >"$dir.build.log" 2>&1; then
    grep -E -B2 -A6 'error|Error' "$dir.build.log" | head -80; return 1
  fi
}
mkdir -p build
rm -f build/ctest.log
echo "[test] building the $MRLK_ARCH target"
begin "build $MRLK_ARCH"
build "$MRLK_ARCH"
finish

other=i686; [ "$MRLK_ARCH" = i686 ] && other=x86_64
other_pid=""
if [ "${MRLK_SKIP_OTHER:-0}" != 1 ]; then
  echo "[test] building the $other target (compile and link only) beside the tests"
  rm -f "build/$other.seconds"
  ( renice -n 19 -p "$BASHPID" >/dev/null
    at=$SECONDS rc=0
    build "$other" >"build/$other.errors" 2>&1 || rc=$?
    echo $(( SECONDS - at )) >"build/$other.seconds"
    exit $rc ) &
  other_pid=$!
fi

echo "[test] running the tests of the $MRLK_ARCH build"
# Each test program gets an X server and a Wine prefix of its own (scripts/wine-run.sh).
begin tests
rc=0
set +e
LC_ALL=zh_CN.UTF-8 ctest --test-dir "build/$MRLK_ARCH" --output-on-failure -j"${MRLK_TEST_JOBS:-$JOBS}" "$@" \
  2>&1 | tee build/ctest.log
rc=${PIPESTATUS[0]}
set -e
finish "$([ "$rc" = 0 ] || echo failed)"

if [ -n "$other_pid" ]; then
  # Nothing needs the cores now: the build goes on at normal priority. Parents first, so that
  # a compiler started meanwhile inherits it; without the right to raise it, it stays as it was.
  unnice() { local child; renice -n 0 -p "$1" >/dev/null 2>&1 || return 0
    for child in $(pgrep -P "$1"); do unnice "$child"; done; }
  unnice "$other_pid"
  begin "waiting for the $other build"
  other_rc=0
  wait "$other_pid" || other_rc=$?
  finish
  times+=("build $other (beside the tests)|$(cat "build/$other.seconds" 2>/dev/null || echo 0)|\
$([ "$other_rc" = 0 ] || echo failed)")
  if [ "$other_rc" != 0 ]; then
    echo "[test] the $other build failed:"
    cat "build/$other.errors"
    rc=1
  fi
fi
exit $rc

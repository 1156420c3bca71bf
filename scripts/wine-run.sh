#!/usr/bin/env bash
# Runs a Windows program under Wine (ctest's emulator), alone: each run gets
# its own X server and its own copy of the project's Wine prefix, so its own
# wineserver. No run sees another's windows, screen or mouse cursor, whatever
# ctest runs beside it.
#
# The copy (scripts/prefix-copy.sh) shares the prefix's program files and
# copies everything else, so a run changes nothing in the shared prefix.
#
# The program writes to a file that is printed when it ends: Wine's own service
# processes keep whatever standard handles they inherit open, and a pipe held
# by them would keep ctest waiting after the test has finished.
#
# MRLK_SHARED_WINE=1 runs on the caller's prefix and $DISPLAY instead.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
. "$(dirname "${BASH_SOURCE[0]}")/prefix-copy.sh"
export LC_ALL=zh_CN.UTF-8

work=""
xvfb_pid=""
cleanup() {
  if [ -n "$work" ]; then
    WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1
    WINEPREFIX=$work/prefix wineserver -w >/dev/null 2>&1
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_xvfb() { # sets DISPLAY
  local fifo=$work/display n=""
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 n <"$fifo" || true
  [ -n "$n" ] || { echo "wine-run: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
}

if [ "${MRLK_SHARED_WINE:-0}" != 1 ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/mrlk-run.XXXXXX")
  clone_prefix "$WINEPREFIX" "$work/prefix" || { echo "wine-run: cannot copy $WINEPREFIX" >&2; exit 1; }
  export WINEPREFIX=$work/prefix
  # The run's own sound server address: nothing listens there unless a test
  # starts a recording server (tools/soundrec) on it.
  export PULSE_SERVER=unix:$work/pulse/native
  start_xvfb || exit 1
fi

out=$(mktemp "${TMPDIR:-/tmp}/mrlk-out.XXXXXX")
$WINE "$@" </dev/null >"$out" 2>&1
rc=$?
# A crash that Wine's debugger reports may still end with code 0.
if [ "$rc" = 0 ] && grep -q '^wine: Unhandled' "$out"; then
  echo "wine-run: the program crashed" >>"$out"
  rc=1
fi
cat "$out"
rm -f "$out"
exit $rc

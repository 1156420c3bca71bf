#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (ctest's emulator).
# DISPLAY comes from scripts/test.sh, which starts one Xvfb server for the run.
# The program writes to a file that is printed when it ends: Wine's own service
# processes keep whatever standard handles they inherit open, and a pipe held
# by them would keep ctest waiting after the test has finished.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
export LC_ALL=zh_CN.UTF-8
out=$(mktemp "${TMPDIR:-/tmp}/mrlk-run.XXXXXX")
$WINE "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc

#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (ctest's emulator).
# DISPLAY comes from scripts/test.sh, which starts one Xvfb server for the run.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
export LC_ALL=zh_CN.UTF-8
exec $WINE "$@"

#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test.
# The build that runs here is tested; the other target (i686 when the machine cannot run it)
# is compiled and linked too, so both stay buildable.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
"$ROOT/scripts/setup.sh"
. "$ROOT/scripts/wine-env.sh"
JOBS=${MRLK_JOBS:-$(nproc)}

toolchain() { [ "$1" = x86_64 ] && echo cmake/toolchain-mingw64.cmake || echo cmake/toolchain-mingw32.cmake; }
build() { # arch
  local dir=build/$1
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$(toolchain "$1")" >"$dir.configure.log" 2>&1 \
    || { mkdir -p build; cat "$dir.configure.log"; exit 1; }
  if ! cmake --build "$dir" -j"$JOBS" >"$dir.build.log" 2>&1; then
    grep -E -B2 -A6 'error|Error' "$dir.build.log" | head -80; exit 1
  fi
}
mkdir -p build
echo "[test] building the $MRLK_ARCH target"
build "$MRLK_ARCH"
other=i686; [ "$MRLK_ARCH" = i686 ] && other=x86_64
if [ "${MRLK_SKIP_OTHER:-0}" != 1 ]; then
  echo "[test] building the $other target (compile and link only)"
  build "$other"
fi

echo "[test] running the tests of the $MRLK_ARCH build"
# Each test program gets an X server and a Wine prefix of its own (scripts/wine-run.sh).
export LC_ALL=zh_CN.UTF-8
exec ctest --test-dir "build/$MRLK_ARCH" --output-on-failure -j"${MRLK_TEST_JOBS:-4}" "$@"

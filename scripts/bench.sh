#!/usr/bin/env bash
# Builds the benchmarks of the build that runs here and runs each under Wine (one Xvfb server);
# every figure is printed beside its reference measured in the same run. Not part of the tests.
# A busy machine skews the figures: MRLK_BENCH_NICE (default -10 as root, else 0) raises their priority.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
"$ROOT/scripts/setup.sh"
. "$ROOT/scripts/wine-env.sh"
dir=build/$MRLK_ARCH
toolchain=cmake/toolchain-mingw32.cmake; [ "$MRLK_ARCH" = x86_64 ] && toolchain=cmake/toolchain-mingw64.cmake
mkdir -p build
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
benches=$(cd bench && ls *.cpp | sed 's/\.cpp$//; s/^/bench_/')
# shellcheck disable=SC2086
cmake --build "$dir" -j"${MRLK_JOBS:-$(nproc)}" --target $benches >"$dir.bench-build.log" 2>&1 \
  || { grep -E -B2 -A6 'error|Error' "$dir.bench-build.log" | head -60; exit 1; }
nice_level=${MRLK_BENCH_NICE:-$([ "$(id -u)" = 0 ] && echo -10 || echo 0)}
export LC_ALL=zh_CN.UTF-8
echo "[bench] $MRLK_ARCH build under $($WINE --version 2>/dev/null || echo wine)"
for b in $benches; do
  echo "== $b"
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" nice -n "$nice_level" \
    "$ROOT/scripts/wine-run.sh" "$dir/bench/$b.exe"
done
wineserver -k >/dev/null 2>&1 || true

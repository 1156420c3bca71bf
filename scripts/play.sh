#!/usr/bin/env bash
# Sets the machine up, builds the client, starts the test game server on 127.0.0.1
# and lets the hall stand-in start the client, in a Wine desktop window on $DISPLAY
# (a private Xvfb server when there is no display).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
"$ROOT/scripts/setup.sh"
. "$ROOT/scripts/wine-env.sh"
export LC_ALL=zh_CN.UTF-8
toolchain=cmake/toolchain-mingw32.cmake; [ "$MRLK_ARCH" = x86_64 ] && toolchain=cmake/toolchain-mingw64.cmake
BUILD=build/$MRLK_ARCH
mkdir -p build
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE=$toolchain >"$BUILD.configure.log" 2>&1
cmake --build "$BUILD" -j"$(nproc)" --target Mrlk hallstandin >"$BUILD.play-build.log" 2>&1 \
  || { tail -30 "$BUILD.play-build.log"; exit 1; }
PROGRAM=$ROOT/$BUILD/program
RUN=$(mktemp -d /tmp/mrlk-play.XXXXXX)

cleanup() { [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null || true; [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT

/usr/bin/python3 tools/tableserver/tableserver.py --ini "$PROGRAM/Mrlk.ini" --port 0 --log "$RUN/server.log" >"$RUN/server.out" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do grep -q '^LISTEN' "$RUN/server.out" 2>/dev/null && break; sleep 0.1; done
PORT=$(sed -n 's/^LISTEN host=127.0.0.1 port=\([0-9]*\).*/\1/p' "$RUN/server.out" | head -n 1)
[ -n "$PORT" ] || { echo "the test game server did not start:"; cat "$RUN/server.out"; exit 1; }
echo "[play] test game server on 127.0.0.1:$PORT (log $RUN/server.log)"

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 99); do [ -e /tmp/.X11-unix/X$n ] || break; done
  Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!; export DISPLAY=":$n"; sleep 1
  echo "[play] no display: running on a private Xvfb server $DISPLAY"
fi

# the hall's shared files made by the build (the chat's faces)
mkdir -p "$RUN/platform"
if [ -d "$ROOT/$BUILD/hall" ]; then cp -r "$ROOT/$BUILD/hall/." "$RUN/platform/"; fi

winpath() { echo "Z:${1//\//\\}"; }
echo "[play] the hall starts the client (hall log $RUN/hall.log)"
set +e
$WINE explorer /desktop=Mrlk,1280x900 "$(winpath "$ROOT/$BUILD/tools/hall/HallStandIn.exe")" \
  --ini "$(winpath "$PROGRAM/Mrlk.ini")" --client "$(winpath "$PROGRAM/Mrlk.exe")" \
  --folder "$(winpath "$RUN/platform")" --server 127.0.0.1 --port "$PORT" \
  --log "$(winpath "$RUN/hall.log")" </dev/null >"$RUN/hall.out" 2>&1
set -e
echo "[play] the client ended. What the server received:"
grep -E '^RECV' "$RUN/server.log" | cut -c1-120 || true
grep -E 'EXITREPORT|CLIENT' "$RUN/hall.log" | cut -c1-120 || true
echo "[play] not yet playable to the end: the game rounds are not built yet."

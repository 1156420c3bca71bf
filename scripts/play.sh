#!/usr/bin/env bash
# Sets the machine up, builds the client, starts the test game server on 127.0.0.1
# and lets the hall stand-in start the client, in a Wine desktop window.
# With a display ($DISPLAY) a person plays chair 0 against the server's bots.
# With none the client plays one round by itself on a private Xvfb server: the start
# control is clicked, the table is clicked once during the round, the first own
# time-out switches auto-play on, and a screenshot of the table and one of the
# settlement dialog are saved.
#   MRLK_PLAY_SEED   the server's seed (the wall of every round)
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
SEED=${MRLK_PLAY_SEED:-3}

HEADLESS=0; [ -z "${DISPLAY:-}" ] && HEADLESS=1
cleanup() {
  [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "${SOUND_RECORDING:-}" ] && /usr/bin/python3 tools/soundrec/soundrec.py stop "$RUN/sound" >/dev/null 2>&1 || true
  [ "$HEADLESS" = 1 ] && { "$(dirname "$WINE")/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null; } || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${SOUND_RECORDING+set}" ] && rm -rf "$RUN/prefix" || true
}
trap cleanup EXIT

if [ "$HEADLESS" = 1 ]; then
  GAME=(--game --seed "$SEED" --rounds 1 --discard-seconds 4 --claim-seconds 3 --bot-delay-ms 300 --deal-ms 6000)
else
  GAME=(--game --seed "$SEED")
fi
/usr/bin/python3 tools/tableserver/tableserver.py --ini "$PROGRAM/Mrlk.ini" --port 0 --log "$RUN/server.log" \
  "${GAME[@]}" >"$RUN/server.out" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do grep -q '^LISTEN' "$RUN/server.out" 2>/dev/null && break; sleep 0.1; done
PORT=$(sed -n 's/^LISTEN host=127.0.0.1 port=\([0-9]*\).*/\1/p' "$RUN/server.out" | head -n 1)
[ -n "$PORT" ] || { echo "the test game server did not start:"; cat "$RUN/server.out"; exit 1; }
echo "[play] test game server on 127.0.0.1:$PORT, seed $SEED (log $RUN/server.log)"

if [ "$HEADLESS" = 1 ]; then
  for n in $(seq 90 99); do [ -e /tmp/.X11-unix/X$n ] || break; done
  Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!; export DISPLAY=":$n"; sleep 1
  echo "[play] no display: the client plays a round by itself on a private Xvfb server $DISPLAY"
fi

# ---- sound (headless): the round plays into a recording sound server
# (tools/soundrec), on a copy of the prefix whose audio driver is on.
if [ "$HEADLESS" = 1 ]; then
  . "$ROOT/scripts/prefix-copy.sh"
  clone_prefix "$WINEPREFIX" "$RUN/prefix" || { echo "[play] cannot copy $WINEPREFIX"; exit 1; }
  export WINEPREFIX=$RUN/prefix
  /usr/bin/python3 tools/soundrec/soundrec.py start "$RUN/sound" >"$RUN/sound.out" 2>&1 \
    || { echo "[play] the sound recording did not start:"; cat "$RUN/sound.out"; exit 1; }
  PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$RUN/sound.out"); export PULSE_SERVER
  env -u DISPLAY $WINE reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
  SOUND_RECORDING=1
fi
# ---- end of sound

# the hall's shared files made by the build (the chat's faces)
mkdir -p "$RUN/platform"
if [ -d "$ROOT/$BUILD/hall" ]; then cp -r "$ROOT/$BUILD/hall/." "$RUN/platform/"; fi

winpath() { echo "Z:${1//\//\\}"; }
# The hall lists only this player: the other seats are the server's bots, which it announces itself.
hall() {
  $WINE explorer /desktop=Mrlk,1280x900 "$(winpath "$ROOT/$BUILD/tools/hall/HallStandIn.exe")" \
    --ini "$(winpath "$PROGRAM/Mrlk.ini")" --client "$(winpath "$PROGRAM/Mrlk.exe")" \
    --folder "$(winpath "$RUN/platform")" --server 127.0.0.1 --port "$PORT" \
    --log "$(winpath "$RUN/hall.log")" --others 0 </dev/null >"$RUN/hall.out" 2>&1
}
grab() { /usr/bin/python3 -c "import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])" "$DISPLAY" "$1"; }
wait_log() { # pattern seconds
  for _ in $(seq $(($2 * 5))); do grep -q "$1" "$RUN/server.log" 2>/dev/null && return 0; sleep 0.2; done; return 1
}

echo "[play] the hall starts the client (hall log $RUN/hall.log)"
if [ "$HEADLESS" = 0 ]; then
  set +e; hall; set -e
  echo "[play] the client ended. Rounds played:"
  grep -E '^RESULT' "$RUN/server.log" | cut -c1-120 || true
  grep -E 'EXITREPORT|CLIENT' "$RUN/hall.log" | cut -c1-120 || true
  exit 0
fi

hall & HALL_PID=$!
wait_log 'id=200110' 60 || { echo "[play] the client did not enter the table"; tail -5 "$RUN/server.log"; exit 1; }
# the start control, bottom centre of the table (the frame fills the 1280x900 desktop)
started=0
for _ in 1 2 3 4 5 6; do
  sleep 3; xdotool mousemove 498 777 click 1
  wait_log 'event=start' 4 && { started=1; break; }
done
[ "$started" = 1 ] || { echo "[play] the round did not start"; exit 1; }
echo "[play] the round runs; the client switches to auto-play at its third own time-out in a row"
# a click on the table, as a player's: the settlement dialog must still come out in front
sleep 2; xdotool mousemove 60 160 click 1
for _ in $(seq 600); do
  [ "$(grep -c '^MOVE' "$RUN/server.log")" -ge 40 ] && break
  grep -q '^RESULT' "$RUN/server.log" && break; sleep 0.5
done
grab "$RUN/table.png"
wait_log '^RESULT' 300 || { echo "[play] no result within 5 minutes"; exit 1; }
sleep 4
grab "$RUN/settlement.png"
# ---- sound: the recording beside the screenshots, checked against the
# sounds the client's log says it played
/usr/bin/python3 tools/soundrec/soundrec.py stop "$RUN/sound" >>"$RUN/sound.out" 2>&1 && SOUND_RECORDING=
cp "$RUN/sound/sound.wav" "$RUN/sound.wav" 2>/dev/null || true
/usr/bin/python3 tools/soundrec/soundrec.py check "$RUN/sound" "$PROGRAM"/Game*.log >"$RUN/sounds.txt" 2>&1 || true
echo "[play] $(grep '^sounds heard:' "$RUN/sounds.txt" || echo "sounds heard: no check (see $RUN/sounds.txt)")"
echo "[play] the round's sound: $RUN/sound.wav (what was heard: $RUN/sounds.txt)"
# ---- end of sound
echo "[play] $(grep '^RESULT' "$RUN/server.log" | head -n 1 | cut -c1-120)"
illegal=$(grep -c '^ILLEGAL' "$RUN/server.log" || true)
echo "[play] illegal requests: $illegal"
echo "[play] screenshots: $RUN/table.png (mid-round) and $RUN/settlement.png (the settlement dialog)"

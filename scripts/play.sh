#!/usr/bin/env bash
# Sets the machine up, builds the client, starts the test game server and the hall stand-in,
# and lets the hall start the client in a Wine desktop window.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
"$ROOT/scripts/setup.sh"
. "$ROOT/scripts/wine-env.sh"
missing=()
[ -f shell/final/CMakeLists.txt ] || [ -d shell/final ] && ls shell/final/*.cpp >/dev/null 2>&1 || missing+=("the client shell (Mrlk.exe)")
[ -f tools/hall/CMakeLists.txt ] || missing+=("the hall stand-in")
if [ ${#missing[@]} -gt 0 ]; then
  echo "Not playable yet. Still missing:"
  printf '  - %s\n' "${missing[@]}"
  echo "What exists today is built and checked by scripts/test.sh."
  exit 0
fi
echo "Not playable yet: the game rounds are not wired end to end."

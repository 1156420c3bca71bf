#!/usr/bin/env bash
# Brings a Debian bookworm machine to a state where the client builds, runs and is tested:
# packages, the cross-built image libraries, GoogleTest for the cross toolchain and a Wine prefix.
# Idempotent: each step checks its stamp first.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CACHE=${MRLK_CACHE:-/var/cache/mrlk}
WINEPREFIX=${MRLK_WINEPREFIX:-$CACHE/wineprefix}
export WINEPREFIX
mkdir -p "$CACHE"

# One set-up at a time on a machine: concurrent runs wait here.
if [ -z "${MRLK_SETUP_LOCKED:-}" ]; then
  exec 9>"$CACHE/setup.lock"
  flock 9
  export MRLK_SETUP_LOCKED=1
fi

log() { printf '[setup] %s\n' "$*"; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

PKGS=(wine wine32:i386 wine64 xvfb xauth x11-utils mingw-w64 libz-mingw-w64-dev googletest
      fonts-wqy-zenhei fonts-wine locales cmake make python3 python3-cryptography python3-pytest
      python3-pil espeak-ng libmp3lame0 xdotool
      pulseaudio pulseaudio-utils sox  # a recording sound server for the tests; sox to listen to it
      dpkg-dev ca-certificates
      clang libclang-rt-dev llvm libpng-dev libjpeg-dev libtiff-dev libgif-dev zlib1g-dev)  # native fuzz build

# What the image libraries' build needs: installed first, so that it runs while the rest installs.
DEPS_PKGS=(mingw-w64 libz-mingw-w64-dev cmake make dpkg-dev ca-certificates)

need_pkgs() { # packages... (name or name:arch): prints those not installed, from one dpkg-query
  local installed p
  installed=" $(dpkg-query -W -f='${Status} ${Package}:${Architecture}\n' "$@" 2>/dev/null |
                 awk '$3 == "installed" { printf "%s ", $4 }')"
  for p in "$@"; do
    case $p in
      *:*) [[ $installed == *" $p "* ]] || echo "$p" ;;
      *) [[ $installed == *" $p:"* ]] || echo "$p" ;;
    esac
  done
}

install_pkgs() { # packages...
  local missing
  missing=$(need_pkgs "$@")
  [ -n "$missing" ] || return 0
  if [ ! -f "$CACHE/apt-updated" ]; then
    log "apt-get update"
    as_root apt-get update -qq
    touch "$CACHE/apt-updated"
  fi
  missing=$(need_pkgs "$@")
  if [ -n "$missing" ]; then
    log "installing: $(echo $missing)"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
}

# 1. packages
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  rm -f "$CACHE/apt-updated"
fi
# deb-src for the configured Debian sources
if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -q '^Types:.*deb-src' /etc/apt/sources.list.d/debian.sources; then
  as_root sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  rm -f "$CACHE/apt-updated"
fi
if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list && ! grep -q '^deb-src ' /etc/apt/sources.list; then
  as_root sh -c "grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >> /etc/apt/sources.list"
  rm -f "$CACHE/apt-updated"
fi
install_pkgs "${DEPS_PKGS[@]}"

# 2. the cross-built image libraries for both targets (their sources fetched first), side by side,
# and beside them the other packages, the locale and the Wine prefix.
deps_missing=()
for arch in i686 x86_64; do
  [ -f "$CACHE/deps-$arch/.mrlk-deps-v1" ] || deps_missing+=("$arch")
done
[ "${#deps_missing[@]}" = 0 ] || "$ROOT/scripts/build-deps.sh" "$CACHE" --fetch
pids=()
for arch in "${deps_missing[@]}"; do
  ( "$ROOT/scripts/build-deps.sh" "$CACHE" "$CACHE/deps-$arch" "$arch" 2>&1 |
      sed -u "s/^\[deps\]/[deps $arch]/" ) &
  pids+=($!)
done

(
install_pkgs "${PKGS[@]}"

# locale zh_CN.UTF-8 (Chinese file names under Wine need it)
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  log "generating zh_CN.UTF-8"
  as_root sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || as_root sh -c 'echo "zh_CN.UTF-8 UTF-8" >> /etc/locale.gen'
  as_root locale-gen >/dev/null
fi

# Wine prefix
. "$ROOT/scripts/wine-env.sh"
"$ROOT/scripts/setup-prefix.sh" "$WINEPREFIX" 9>&-   # wineserver must not keep the lock
) &
pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || { log "failed"; exit 1; }
. "$ROOT/scripts/wine-env.sh"
log "ready (runs the $MRLK_ARCH build; prefix $WINEPREFIX)"

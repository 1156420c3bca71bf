# Sourced by the scripts: the Wine prefix, the locale and which build runs here.
# A machine whose kernel runs 32-bit code runs the i686 build; one that cannot
# (IA-32 emulation off) runs the x86_64 build of the same sources under wine64.
MRLK_CACHE=${MRLK_CACHE:-/var/cache/mrlk}
export WINEPREFIX=${MRLK_WINEPREFIX:-$MRLK_CACHE/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ -z "${MRLK_ARCH:-}" ]; then
  if [ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --help >/dev/null 2>&1; then
    MRLK_ARCH=i686
  else
    MRLK_ARCH=x86_64
  fi
fi
export MRLK_ARCH
if [ "$MRLK_ARCH" = x86_64 ] && [ -x /usr/lib/wine/wine64 ]; then
  WINE=/usr/lib/wine/wine64
else
  WINE=wine
fi
export WINE

#!/usr/bin/env bash
# Cross-builds libjpeg-turbo, libpng, libtiff and giflib from Debian's source packages
# as static libraries (i686 or x86_64) into a cached prefix. Rebuilt only when missing.
#   build-deps.sh CACHE PREFIX [ARCH]   builds one target's libraries (fetching what is missing)
#   build-deps.sh CACHE --fetch         only fetches the sources, so that both targets can then
#                                       be built side by side
set -euo pipefail
CACHE=${1:?cache folder}
PREFIX=${2:?install prefix}
ARCH=${3:-i686}
SRC=$CACHE/src

fetch() { # package, glob of the orig tarball
  local pkg=$1 pat=$2
  if ! ls "$SRC"/$pat >/dev/null 2>&1; then
    echo "[deps] fetching the source of $pkg" >&2
    (cd "$SRC" && apt-get source --download-only --tar-only "$pkg" >/dev/null 2>&1) || true
    ls "$SRC"/$pat >/dev/null 2>&1 || { echo "[deps] could not fetch $pkg (is deb-src enabled?)" >&2; exit 1; }
  fi
  ls "$SRC"/$pat | head -n 1
}
if [ "$PREFIX" = --fetch ]; then
  mkdir -p "$SRC"
  fetch libjpeg-turbo 'libjpeg-turbo_*.orig.tar.gz' >/dev/null
  fetch libpng1.6 'libpng1.6_*.orig.tar.*' >/dev/null
  fetch tiff 'tiff_*.orig.tar.*' >/dev/null
  fetch giflib 'giflib_*.orig.tar.*' >/dev/null
  exit 0
fi

HOST=$ARCH-w64-mingw32
TOOLCHAIN=toolchain-mingw32.cmake; [ "$ARCH" = x86_64 ] && TOOLCHAIN=toolchain-mingw64.cmake
STAMP=$PREFIX/.mrlk-deps-v1
[ -f "$STAMP" ] && exit 0

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WORK=$CACHE/deps-build-$ARCH
mkdir -p "$SRC" "$WORK" "$PREFIX"/{lib,include}
JOBS=$(nproc)

unpack() { # tarball -> folder
  local tb=$1 dir=$WORK/$(basename "$1" | sed 's/\.orig\.tar\..*//')
  rm -rf "$dir"; mkdir -p "$dir"
  tar -xf "$tb" -C "$dir" --strip-components=1
  echo "$dir"
}
cmake_cross=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF
             -DCMAKE_C_FLAGS="-O2 -msse2")

# zlib comes from libz-mingw-w64-dev (/usr/i686-w64-mingw32/lib/libz.a).
ZLIB_INC=/usr/$HOST/include
ZLIB_LIB=/usr/$HOST/lib/libz.a

echo "[deps] libjpeg-turbo"
d=$(unpack "$(fetch libjpeg-turbo 'libjpeg-turbo_*.orig.tar.gz')")
cmake -S "$d" -B "$d/b" "${cmake_cross[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
      -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF >/dev/null
cmake --build "$d/b" -j"$JOBS" >/dev/null && cmake --install "$d/b" >/dev/null

echo "[deps] libpng"
d=$(unpack "$(fetch libpng1.6 'libpng1.6_*.orig.tar.*')")
cmake -S "$d" -B "$d/b" "${cmake_cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR=$ZLIB_INC -DZLIB_LIBRARY=$ZLIB_LIB -DSKIP_INSTALL_PROGRAMS=ON >/dev/null
cmake --build "$d/b" -j"$JOBS" >/dev/null && cmake --install "$d/b" >/dev/null

echo "[deps] libtiff"
d=$(unpack "$(fetch tiff 'tiff_*.orig.tar.*')")
cmake -S "$d" -B "$d/b" "${cmake_cross[@]}" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
      -Djbig=OFF -Djpeg12=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF -Dcxx=OFF \
      -Djpeg=ON -Dzlib=ON -DZLIB_INCLUDE_DIR=$ZLIB_INC -DZLIB_LIBRARY=$ZLIB_LIB \
      -DJPEG_INCLUDE_DIR="$PREFIX/include" -DJPEG_LIBRARY="$PREFIX/lib/libjpeg.a" >/dev/null
cmake --build "$d/b" -j"$JOBS" >/dev/null && cmake --install "$d/b" >/dev/null

echo "[deps] giflib"
d=$(unpack "$(fetch giflib 'giflib_*.orig.tar.*')")
( cd "$d"
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    [ -f $f.c ] && $HOST-gcc-posix -O2 -msse2 -c $f.c -o $f.o
  done
  $HOST-ar rcs libgif.a ./*.o
  cp libgif.a "$PREFIX/lib/"; cp gif_lib.h "$PREFIX/include/" )

ls "$PREFIX"/lib/libjpeg.a "$PREFIX"/lib/libpng16.a "$PREFIX"/lib/libtiff.a "$PREFIX"/lib/libgif.a >/dev/null
rm -rf "$WORK"
touch "$STAMP"
echo "[deps] done: $PREFIX"

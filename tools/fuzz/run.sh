#!/usr/bin/env bash
# Builds the native fuzz targets (host clang, libFuzzer, ASan/UBSan) and runs them.
#
#   tools/fuzz/run.sh TARGET SECONDS [libFuzzer options...]   one target for a time
#   tools/fuzz/run.sh all SECONDS [libFuzzer options...]      every target, one after another
#   tools/fuzz/run.sh smoke [TOTAL_SECONDS]                   every target briefly (ctest "fuzz", 30 s)
#   tools/fuzz/run.sh list | build
#
# The build and the corpora live in build/fuzz (MRLK_FUZZ_DIR moves them): seeds/<target> is
# rewritten by the seed program at each build, corpus/<target> keeps what the runs found, and
# crashes/<target> holds any crashing input. A run ends non-zero when a target fails.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DIR=${MRLK_FUZZ_DIR:-$ROOT/build/fuzz}
TARGETS=(frame_cutter message_codec pps quad script_compiler text_layout
         bmp gif jpeg png ico tiff tga wbmp)
# What the cross build compiles with -fexec-charset=GBK is copied here as GBK.
SOURCES=(base net engine script platform/imaging tests/fixtures/imaging tests/fixtures/pps tools/fuzz)

log() { printf '[fuzz] %s\n' "$*" >&2; }

mirror_sources() {
  local src="$DIR/src" f out
  for d in "${SOURCES[@]}"; do
    while IFS= read -r -d '' f; do
      out="$src/${f#"$ROOT"/}"
      if [ ! -f "$out" ] || [ "$f" -nt "$out" ]; then
        mkdir -p "$(dirname "$out")"
        iconv -f UTF-8 -t GBK "$f" > "$out.tmp" || { log "not GBK: $f"; exit 1; }
        mv "$out.tmp" "$out"
      fi
    done < <(find "$ROOT/$d" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.txt' \) -print0)
  done
}

build() {
  command -v clang++ >/dev/null || { log "clang++ missing: run scripts/setup.sh"; exit 1; }
  mirror_sources
  if [ ! -f "$DIR/build/CMakeCache.txt" ]; then
    cmake -S "$DIR/src/tools/fuzz" -B "$DIR/build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DMRLK_FUZZ_SOURCES="$DIR/src" >/dev/null
  fi
  cmake --build "$DIR/build" -j "${MRLK_JOBS:-$(nproc)}" -- --no-print-directory >/dev/null
  rm -rf "$DIR/seeds"
  "$DIR/build/fuzz_seeds" "$DIR/seeds"
}

known() { local t; for t in "${TARGETS[@]}"; do [ "$t" = "$1" ] && return 0; done; return 1; }

# run TARGET SECONDS [options...]: fuzzes for the time, prints libFuzzer's final figures.
run() {
  local target=$1 seconds=$2 corpus=${FUZZ_CORPUS:-$DIR/corpus/$1}
  shift 2
  mkdir -p "$corpus" "$DIR/crashes/$target"
  # Long texts only repeat what short ones reach, at a quarter of the speed.
  case "$target" in text_layout | script_compiler) set -- -max_len=1024 "$@" ;; esac
  log "$target for ${seconds}s"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$DIR/build/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$DIR/crashes/$target/" "$@" \
      "$corpus" "$DIR/seeds/$target"
}

case "${1:-}" in
  list) printf '%s\n' "${TARGETS[@]}" ;;
  build) build ;;
  smoke)
    total=${2:-30}
    each=$(( total / ${#TARGETS[@]} ))
    [ "$each" -ge 1 ] || each=1
    build
    failed=()
    for t in "${TARGETS[@]}"; do
      # A private corpus, so that a smoke run never depends on what long runs found.
      scratch=$(mktemp -d)
      if ! FUZZ_CORPUS="$scratch/corpus" run "$t" "$each" -close_fd_mask=3 >"$scratch/log" 2>&1 \
           < /dev/null; then
        failed+=("$t")
        tail -40 "$scratch/log" >&2
      fi
      grep -h 'stat::number_of_executed_units\|stat::average_exec_per_sec' "$scratch/log" \
        | tr '\n' ' ' | sed "s/^/[fuzz] $t: /" >&2; echo >&2
      rm -rf "$scratch"
    done
    if [ "${#failed[@]}" -gt 0 ]; then log "failed: ${failed[*]}"; exit 1; fi
    log "every target ran clean"
    ;;
  all)
    seconds=${2:?seconds}
    shift 2
    build
    for t in "${TARGETS[@]}"; do run "$t" "$seconds" "$@"; done
    ;;
  "" | -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  *)
    target=$1 seconds=${2:?seconds}
    shift 2
    known "$target" || { log "unknown target $target (see: $0 list)"; exit 2; }
    build
    run "$target" "$seconds" "$@"
    ;;
esac

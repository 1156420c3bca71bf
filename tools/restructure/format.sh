#!/usr/bin/env bash
# Applies the root .clang-format (and the folders' own) to every C and C++
# source under the given folders, in place. Re-runnable: a formatted file
# stays as it is.
#   tools/restructure/format.sh engine script net platform base
set -euo pipefail
cd "$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)"
[ $# -gt 0 ] || { echo "usage: $0 FOLDER..." >&2; exit 2; }
git ls-files -z -- "${@/%//*.cpp}" "${@/%//*.h}" "${@/%//*.c}" | xargs -0 -r clang-format -i --style=file

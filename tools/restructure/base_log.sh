#!/usr/bin/env bash
# Moves the one log writer into base/, the library below the engine and the
# network library, and rewrites every include of it. Re-runnable.
set -euo pipefail
cd "$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)"
mkdir -p base
for f in log_file.h log_file.cpp; do
    if [ -e "net/$f" ] && [ ! -e "base/$f" ]; then git mv "net/$f" "base/$f"; fi
done
git ls-files -z -- '*.cpp' '*.h' '*.c' '*.txt' '*.md' | xargs -0 grep -l 'net/log_file\.' \
    | grep -v '^tools/restructure/' \
    | while read -r f; do sed -i -E 's#(^|["<[:space:]/])net/log_file\.(h|cpp)#\1base/log_file.\2#g' "$f"; done

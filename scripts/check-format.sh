#!/usr/bin/env bash
# Fails when a C++ source or header that git tracks is not as clang-format writes it under
# .clang-format (the whole tree was formatted once; this keeps it so). Lists the files.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c' '*.cc' '*.inc' ':!fuzz/corpus/')
[ ${#files[@]} -gt 0 ] || { echo "format check: no source found"; exit 1; }
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -P"$(nproc)" -n 40 clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted as .clang-format asks (run: clang-format -i FILE):"
  echo "$bad"
  exit 1
fi
echo "format check: ${#files[@]} files as .clang-format writes them"

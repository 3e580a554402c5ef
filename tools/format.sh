#!/usr/bin/env bash
# Formats the C++ sources with clang-format (.clang-format at the top of the repository).
#   tools/format.sh           rewrites the files in place
#   tools/format.sh --check   changes nothing; lists badly formatted files and exits non-zero
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z)
if [ "${#files[@]}" -eq 0 ]; then
  exit 0
fi
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi

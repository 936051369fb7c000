#!/usr/bin/env bash
# Every C++ file follows the project's .clang-format. Works in a git
# checkout and in an unpacked source archive alike: the files are found
# in the source folders, not asked of git.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -d '' files < <(find src tests bench fuzz tools -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print0 2>/dev/null | LC_ALL=C sort -z)
[ ${#files[@]} -gt 0 ] || { echo "formatting: no C++ files found" >&2; exit 1; }
clang-format --dry-run --Werror "${files[@]}"
echo "formatting: ${#files[@]} files clean"

#!/usr/bin/env bash
# Formats the tree's C and C++ sources with .clang-format. The generated
# files stay as their generators write them: the build checks them.
#   scripts/format.sh           format in place
#   scripts/format.sh --check   list the files that are not formatted (exit 1)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.c' \
    | grep -vE '(^|/)generated/|^core/LowerCaseTable\.cpp$')
if [[ "${1:-}" == "--check" ]]; then
    status=0
    for f in "${files[@]}"; do
        if ! clang-format --style=file "$f" | cmp -s - "$f"; then
            echo "$f"
            status=1
        fi
    done
    exit $status
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format -i --style=file

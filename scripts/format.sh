#!/usr/bin/env bash
# Formats the tree's C and C++ sources with .clang-format. The generated
# files stay as their generators write them: the build checks them.
#   scripts/format.sh           format in place
#   scripts/format.sh --check   list the files that are not formatted (exit 1)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then
    echo "$0: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.c' \
    | grep -vE '(^|/)generated/|^core/LowerCaseTable\.cpp$')
if [[ "${1:-}" == "--check" ]]; then
    # One clang-format per file, on every core; the names of the files that
    # differ, in the tree's order.
    differing="$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
        'clang-format --style=file "$1" | cmp -s - "$1" || echo "$1"' sh | LC_ALL=C sort)"
    if [[ -n "$differing" ]]; then
        echo "$differing"
        exit 1
    fi
    exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format -i --style=file

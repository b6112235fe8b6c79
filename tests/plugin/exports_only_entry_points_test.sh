#!/usr/bin/env bash
# Fails when a binary defines, in its dynamic symbol table, any name beside
# its format's entry points: a host (or another plug-in in its process) could
# bind to such a name, or the binary to the host's copy of it.
# Usage: exports_only_entry_points_test.sh <nm> <binary> <entry point>...
set -euo pipefail
nm="$1"
binary="$2"
shift 2
if [ ! -f "$binary" ]; then
  echo "missing: $binary"
  exit 1
fi
expected="$(printf '%s\n' "$@" | sort)"
exported="$("$nm" -D --defined-only "$binary" | awk '{ print $NF }' | sort)"
if [ "$exported" != "$expected" ]; then
  echo "$binary exports:"
  "$nm" -D --defined-only "$binary" | c++filt
  echo "instead of only:"
  echo "$expected"
  exit 1
fi
echo "$binary exports only: $(echo $expected)"

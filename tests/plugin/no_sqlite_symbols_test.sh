#!/usr/bin/env bash
# Fails when one of the given binaries has a name of SQLite or SQLCipher in
# its dynamic symbol table, imported or exported.
# Usage: no_sqlite_symbols_test.sh <nm> <binary>...
set -euo pipefail
nm="$1"
shift
status=0
for binary in "$@"; do
  if [ ! -f "$binary" ]; then
    echo "missing: $binary"
    status=1
    continue
  fi
  names="$("$nm" -D "$binary" | grep -E ' (sqlite3|sqlcipher)[A-Za-z0-9_]*' || true)"
  if [ -n "$names" ]; then
    echo "$binary has SQLite names in its dynamic symbol table:"
    echo "$names"
    status=1
  else
    echo "$binary: no SQLite names"
  fi
done
exit "$status"

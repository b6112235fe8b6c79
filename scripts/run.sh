#!/usr/bin/env bash
# Starts the standalone program from the build (scripts/build.sh builds it).
# Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM="build/plugin/pyrix_plugin_artefacts/RelWithDebInfo/Standalone/VDKSonavelCorvane"
if [ ! -x "$PROGRAM" ]; then
  echo "The program is not built yet: run scripts/build.sh first." >&2
  exit 1
fi
exec "$PROGRAM" "$@"

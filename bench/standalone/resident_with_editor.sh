#!/usr/bin/env bash
# The standalone program's memory with its editor open: the built program is
# started on a virtual display (xvfb-run) with a fresh home and no sound
# device, its window is waited for, and once it has painted and settled its
# resident set (VmRSS) and peak (VmHWM) are read from /proc. Prints the
# median of three runs.
# usage: bench/standalone/resident_with_editor.sh [build folder]
#        (packages: xvfb xdotool; a built standalone program)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
program="$(ls "$build"/plugin/pyrix_plugin_artefacts/*/Standalone/VDKSonavelCorvane | head -n 1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run on the virtual display: prints "rss_kB hwm_kB".
cat > "$work/run.sh" <<'RUN'
#!/usr/bin/env bash
set -euo pipefail
program="$1"; home="$2"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_DOCUMENTS_DIR="$home/Documents" TMPDIR="$home/tmp" JACK_NO_START_SERVER=1
mkdir -p "$home/Documents" "$home/tmp"
"$program" > "$home/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  if xdotool search --onlyvisible --name "VDK Sonavel - Corvane" > /dev/null 2>&1; then break; fi
  sleep 0.1
done
# Painted, its refresh timer running, the images of the open view decoded.
sleep 6
rss="$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status")"
hwm="$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status")"
kill -TERM "$pid" 2> /dev/null || true
for _ in $(seq 1 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2> /dev/null || true
echo "$rss $hwm"
RUN
chmod +x "$work/run.sh"

rss=(); hwm=()
for round in 1 2 3; do
  home="$work/home$round"
  mkdir -p "$home"
  read -r r h < <(xvfb-run -a -s "-screen 0 1920x1080x24" "$work/run.sh" "$program" "$home" | tail -n 1)
  rss+=("$r"); hwm+=("$h")
  printf 'round %d: resident %.1f MB, peak %.1f MB\n' "$round" "$(awk -v k="$r" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$h" 'BEGIN { print k / 1024 }')"
done
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
printf 'standalone with its editor open: resident %.1f MB, peak %.1f MB (median of 3)\n' \
  "$(awk -v k="$(median "${rss[@]}")" 'BEGIN { print k / 1024 }')" \
  "$(awk -v k="$(median "${hwm[@]}")" 'BEGIN { print k / 1024 }')"

#!/bin/sh
# The LV2 build step (the description writer constructs a processor and
# writes the bundle's description) run the hard way: a home
# that cannot be written (below /proc, which refuses new files even to root),
# no network (its own network namespace, when the system allows one) and no
# sound card (ALSA's configuration empty, JACK never started). The
# description must come out as the build wrote it.
# usage: lv2_build_step_test.sh <description writer> <built bundle> <scratch folder>
set -eu
writer="$1"; bundle="$2"; scratch="$3"
work="$scratch/lv2-build-step"
rm -rf "$work"; mkdir -p "$work/plugin.lv2"
cp "$bundle"/*.so "$work/plugin.lv2/"

home=/proc/self/no-home
isolate=""
if unshare -n true 2>/dev/null; then isolate="unshare -n"
elif unshare -rn true 2>/dev/null; then isolate="unshare -rn"
else echo "note: no network namespace here; the step runs with the network present"; fi

env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_DOCUMENTS_DIR="$home/Documents" TMPDIR="$home/tmp" \
    ALSA_CONFIG_PATH=/dev/null JACK_NO_START_SERVER=1 \
    $isolate "$writer" "$work/plugin.lv2"

for f in manifest.ttl dsp.ttl presets.ttl; do
  if [ ! -s "$work/plugin.lv2/$f" ]; then echo "no $f written"; exit 1; fi
  if ! cmp -s "$work/plugin.lv2/$f" "$bundle/$f"; then
    echo "$f differs from the build's:"; diff "$bundle/$f" "$work/plugin.lv2/$f" | head -20; exit 1
  fi
done
# 4 audio ports, the events, latency and freewheel ports, 92 parameters.
ports=$(grep -c "lv2:index" "$work/plugin.lv2/dsp.ttl")
if [ "$ports" -ne 99 ]; then echo "expected 99 ports, found $ports"; exit 1; fi
presets=$(grep -c "a pset:Preset" "$work/plugin.lv2/presets.ttl")
if [ "$presets" -ne 45 ]; then echo "expected 45 presets, found $presets"; exit 1; fi
extra=$(ls -A "$work/plugin.lv2" | grep -v -e '\.so$' -e '^manifest\.ttl$' -e '^dsp\.ttl$' -e '^presets\.ttl$' -e '^ui\.ttl$' || true)
if [ -n "$extra" ]; then echo "unexpected files in the bundle: $extra"; exit 1; fi
rm -rf "$work"
echo "description written: 99 ports, 45 presets"

#!/usr/bin/env bash
# Our plug-in beside the open-source peer chain, through one offline LV2 host
# (lv2render.c here), on the same input: 60 s of plucked chords at 48 kHz,
# blocks of 64, 128 and 512, processing time as % of one core.
#   ours:  an amp model with the overdrive, two cabinets, reverb and delay on
#   peers: Debian's guitarix-lv2 TS9 -> JCM800 preamp -> cabinet -> stereo
#          reverb, one after another (their times added)
# Ours also with the factory default program (no control set: every port at
# its default). Each case runs in three rounds; the medians are printed.
# Also: our cost over the peers' at each block size, the 64-block cost
# against the 512-block cost, the wall time from loading the bundle to the
# first processed block, and our worst case (white noise at 0 dBFS, every
# control of the amplifier stage at its maximum) against the DI at 44.1 and
# 96 kHz. The longest single block of the worst case over ten minutes at
# 96 kHz, stage by stage, is BM_ChainWorstCaseLongestBlock (bench/app).
# usage: bench/plugin/peer_chain.sh [build folder]   (packages: liblilv-dev
#        lv2-dev libsndfile1-dev guitarix-lv2 python3-numpy; a built plug-in)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
bundle="$(ls -d "$build"/plugin/pyrix_plugin_artefacts/*/LV2/*.lv2 | head -n 1)"
uri="$(sed -n 's/^<\(https:[^>]*\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_DOCUMENTS_DIR="$work/home/Documents" TMPDIR="$work"
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2"

gcc -O2 -o "$work/lv2render" "$root/bench/plugin/lv2render.c" $(pkg-config --cflags --libs lilv-0 sndfile)
"${PYRIX_PYTHON3:-/usr/bin/python3}" "$root/bench/plugin/make_di.py" "$work/di.wav" 60 48000

p=""  # control port symbols
ours=("$p"OD_Status=1 "$p"Stomps_Status=1 "$p"OD1_Drive=0.6 "$p"Amp_Status=1 "$p"Amp_Model=0.3
      "$p"Cab_Status=1 "$p"Cab_Model=0.2 "$p"Cab2_Model=0.6 "$p"Balance=0.5
      "$p"Reverb_Status=1 "$p"Reverb_Position=1 "$p"Delay_Status=1 "$p"Delay_Position=1)
peers=("http://guitarix.sourceforge.net/plugins/gxts9#ts9sim"
       "http://guitarix.sourceforge.net/plugins/gx_jcm800pre_#_jcm800pre_"
       "http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET"
       "http://guitarix.sourceforge.net/plugins/gx_reverb_stereo#_reverb_stereo")

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
# (_%core: the process's CPU time while a block runs; thr_: the host
# thread's alone, without the plug-in's worker threads.) Three rounds, each
# running every case once in turn, so that a change of the machine's load
# falls on all of them; the median of the three is printed.
rounds=3
declare -A oursAt peersAt oursThrAt peersThrAt factoryAt factoryThrAt loadAt
for round in $(seq 1 "$rounds"); do
  for block in 64 128 512; do
    line="$("$work/lv2render" "$uri" "$work/di.wav" "$work/ours.wav" "$block" "${ours[@]}")"
    oursAt[$block]+=" $(echo "$line" | field '[^_]cpu_pct_of_core')"
    oursThrAt[$block]+=" $(echo "$line" | field thread_cpu_pct_of_core)"
    loadAt[$block]+=" $(echo "$line" | field load_to_first_block_s)"
    # The factory default program: every control port at its default.
    line="$("$work/lv2render" "$uri" "$work/di.wav" "$work/ours.wav" "$block")"
    factoryAt[$block]+=" $(echo "$line" | field '[^_]cpu_pct_of_core')"
    factoryThrAt[$block]+=" $(echo "$line" | field thread_cpu_pct_of_core)"
    total=0; totalThr=0; in="$work/di.wav"
    for i in "${!peers[@]}"; do
      out="$work/peer$i.wav"
      peerLine="$("$work/lv2render" "${peers[$i]}" "$in" "$out" "$block")"
      pct="$(echo "$peerLine" | field '[^_]cpu_pct_of_core')"
      thr="$(echo "$peerLine" | field thread_cpu_pct_of_core)"
      total="$(awk -v a="$total" -v b="$pct" 'BEGIN { print a + b }')"; in="$out"
      totalThr="$(awk -v a="$totalThr" -v b="$thr" 'BEGIN { print a + b }')"
    done
    peersAt[$block]+=" $total"; peersThrAt[$block]+=" $totalThr"
  done
done
for who in ours oursThr factory factoryThr peers peersThr load; do
  declare -n at="${who}At"
  for block in 64 128 512; do
    # shellcheck disable=SC2086
    at[$block]="$(median ${at[$block]})"
  done
done

printf '%-6s %12s %12s %12s %14s %14s %14s\n' block "ours_%core" "peers_%core" "ours/peers" "ours_load_s" \
  "ours_thr_%core" "thr_ours/peers"
for block in 64 128 512; do
  printf '%-6s %12.3f %12.3f %12.3f %14.3f %14.3f %14.3f\n' "$block" "${oursAt[$block]}" "${peersAt[$block]}" \
    "$(ratio "${oursAt[$block]}" "${peersAt[$block]}")" "${loadAt[$block]}" "${oursThrAt[$block]}" \
    "$(ratio "${oursThrAt[$block]}" "${peersThrAt[$block]}")"
done
echo "with the factory default program (every control port at its default):"
printf '%-6s %12s %12s %12s %14s %14s\n' block "ours_%core" "peers_%core" "ours/peers" "ours_thr_%core" \
  "thr_ours/peers"
for block in 64 128 512; do
  printf '%-6s %12.3f %12.3f %12.3f %14.3f %14.3f\n' "$block" "${factoryAt[$block]}" "${peersAt[$block]}" \
    "$(ratio "${factoryAt[$block]}" "${peersAt[$block]}")" "${factoryThrAt[$block]}" \
    "$(ratio "${factoryThrAt[$block]}" "${peersThrAt[$block]}")"
done
for who in ours factory peers oursThr factoryThr peersThr; do
  declare -n at="${who}At"
  printf '%s: 64-block cost vs 512-block cost: %+.1f %%\n' "$who" \
    "$(awk -v a="${at[64]}" -v b="${at[512]}" 'BEGIN { print 100 * (a / b - 1) }')"
done

# The worst case: 60 s of white noise at 0 dBFS with every control of the
# amplifier stage at its maximum (the overdrive's drive, tone and level, every
# amp model's mode, gain, tone controls and volume; not the model selectors),
# against the DI, at 44.1 and 96 kHz (blocks of 128).
hottest=("$p"OD1_Drive=1 "$p"OD1_Tone=1 "$p"OD1_Level=1)
for amp in 1 2 3 4 5 6; do
  for control in Mode Gain Bass Mids Treble Presence Volume; do
    [ "$amp$control" = 6Presence ] || hottest+=("$p"Amp${amp}_$control=1)
  done
done
hottest+=("$p"Amp6_UltraLow=1 "$p"Amp6_UltraHigh=1 "$p"Amp6_Midrange=1)
for rate in 44100 96000; do
  "${PYRIX_PYTHON3:-/usr/bin/python3}" "$root/bench/plugin/make_di.py" "$work/di$rate.wav" 60 "$rate"
  "${PYRIX_PYTHON3:-/usr/bin/python3}" - "$work/noise$rate.wav" "$rate" <<'PY'
import sys, wave, struct, random
out, rate = sys.argv[1], int(sys.argv[2])
random.seed(1)
n = 60 * rate
with open(out, "wb") as f:
    data = struct.pack("<%df" % n, *[random.uniform(-1.0, 1.0) for _ in range(n)])
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 3, 1, rate, 4 * rate, 4, 32)
    f.write(header + b"data" + struct.pack("<I", len(data)) + data)
PY
  diLine="$("$work/lv2render" "$uri" "$work/di$rate.wav" "$work/ours.wav" 128 "${ours[@]}")"
  worstLine="$("$work/lv2render" "$uri" "$work/noise$rate.wav" "$work/ours.wav" 128 "${ours[@]}" "${hottest[@]}")"
  di="$(echo "$diLine" | field '[^_]cpu_pct_of_core')"; worst="$(echo "$worstLine" | field '[^_]cpu_pct_of_core')"
  diThr="$(echo "$diLine" | field thread_cpu_pct_of_core)"; worstThr="$(echo "$worstLine" | field thread_cpu_pct_of_core)"
  printf 'ours at %s Hz: DI %.3f %%core, worst case %.3f %%core, worst vs DI %.2fx (thread: %.3f, %.3f, %.2fx)\n' \
    "$rate" "$di" "$worst" "$(awk -v a="$worst" -v b="$di" 'BEGIN { print a / b }')" "$diThr" "$worstThr" \
    "$(awk -v a="$worstThr" -v b="$diThr" 'BEGIN { print a / b }')"
done

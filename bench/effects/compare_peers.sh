#!/usr/bin/env bash
# Measures the effect stages beside their open-source peers in one run and
# prints the ratios (ours / peer: 1 or below means at or under the peer's cost).
#
#   plate reverb (stereo, defaults = longest "Time")  vs gx_reverb_stereo
#   tuner (active, one channel)                        vs gxtuner
#   two cabinet channels, 2048-sample responses        vs gx_cabinet
#   cab-match: one cabinet channel, 1000 samples       vs gx_cabinet (the work
#              the peer does here: one channel, its default 1000-sample
#              response; lv2render refuses the worker that would load another
#              model, so every c_model plays that response)
#   tuner-win: the tuner read after every window (the most readings can cost;
#              "tuner" is read 30 times a second, as a tuner view does: the
#              detection runs on the reading thread)
#   real FFT (forward + inverse pair, 2048/8192)       vs FFTW's r2c/c2r pair
#
# The peers run in the offline LV2 host lv2render (from the shared measuring
# tools) on a 30 s guitar-like DI file at 48 kHz and report % of one core;
# ours run in the project's Google benchmarks (bench/dsp/EffectPeerBench.cpp,
# bench/dsp/FftBench.cpp), which report the same figure. Each figure is the
# median of several runs; runs of ours and of the peer alternate, so both see
# the same load on a shared machine.
#
# usage: bench/effects/compare_peers.sh [build-dir] [runs]
#   build-dir  a configured build of this tree (default: build); the two
#              benchmark targets are built in it.
#   runs       repetitions per figure (default 5).
# Environment: PYRIX_SHARED_TOOLS, the folder with lv2render.c and
# make_di.py (default: bench/plugin of this tree);
# PYRIX_STAGES, the stages to measure, separated by spaces (default: all of
# reverb tuner tuner-win cabinet cab-match fft).
#
# The script installs what it needs with apt-get when run as root and a
# package is missing (guitarix-lv2 liblilv-dev lv2-dev libsndfile1-dev
# lilv-utils python3-numpy), and builds lv2render in a temporary folder that
# it removes. CI does not run it.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-build}"
runs="${2:-5}"
[[ "$build" = /* ]] || build="$repo/$build"
blocks=(64 128 512)

tools="${PYRIX_SHARED_TOOLS:-}"
if [[ -z "$tools" ]]; then
    tools="$repo/bench/plugin"
fi
if [[ -z "$tools" || ! -f "$tools/lv2render.c" ]]; then
    echo "lv2render.c not found: set PYRIX_SHARED_TOOLS" >&2
    exit 2
fi

packages=(guitarix-lv2 liblilv-dev lv2-dev libsndfile1-dev lilv-utils python3-numpy)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "missing packages: ${missing[*]} (run as root or install them)" >&2
        exit 2
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gcc -O2 -o "$work/lv2render" "$tools/lv2render.c" $(pkg-config --cflags --libs lilv-0 sndfile)
# Debian's numpy belongs to Debian's python.
py=python3
[[ -x /usr/bin/python3 ]] && py=/usr/bin/python3
"$py" "$tools/make_di.py" "$work/di.wav" 30 48000 >/dev/null

cmake --build "$build" --target bench_dsp_EffectPeerBench bench_dsp_FftBench -- -j4 >/dev/null
peerBench="$build/bench/dsp/bench_dsp_EffectPeerBench"
fftBench="$build/bench/dsp/bench_dsp_FftBench"

declare -A uri=(
    [reverb]="http://guitarix.sourceforge.net/plugins/gx_reverb_stereo#_reverb_stereo"
    [tuner]="http://guitarix.sourceforge.net/plugins/gxtuner#tuner"
    [cabinet]="http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET"
)
uri[tuner-win]="${uri[tuner]}"
uri[cab-match]="${uri[cabinet]}"
declare -A bench=([reverb]=BM_PeerPlateReverb [tuner]=BM_PeerTuner [cabinet]=BM_PeerCabinet
                  [tuner-win]=BM_PeerTunerEveryWindow [cab-match]=BM_PeerCabinetMatched)

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

peerPct() { # uri block
    "$work/lv2render" "$1" "$work/di.wav" "$work/out.wav" "$2" 2>/dev/null \
        | sed -n 's/.*cpu_pct_of_core=\([0-9.]*\).*/\1/p'
}

oursPct() { # benchmark name block
    "$peerBench" --benchmark_filter="^$1/$2\$" --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null \
        | "$py" -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["pct_of_core"])'
}

printf '%-9s %6s %12s %12s %8s\n' stage block "ours %core" "peer %core" ratio
stages=" ${PYRIX_STAGES:-reverb tuner tuner-win cabinet cab-match fft} "
for stage in reverb tuner tuner-win cabinet cab-match; do
    [[ "$stages" == *" $stage "* ]] || continue
    for b in "${blocks[@]}"; do
        ours=(); theirs=()
        for ((i = 0; i < runs; ++i)); do
            theirs+=("$(peerPct "${uri[$stage]}" "$b")")
            ours+=("$(oursPct "${bench[$stage]}" "$b")")
        done
        o=$(printf '%s\n' "${ours[@]}" | median)
        t=$(printf '%s\n' "${theirs[@]}" | median)
        printf '%-9s %6s %12.3f %12.3f %8.2f\n' "$stage" "$b" "$o" "$t" "$(awk -v o="$o" -v t="$t" 'BEGIN {print o / t}')"
    done
done

[[ "$stages" == *" fft "* ]] || exit 0

# The FFT against FFTW's own pair, both with estimated plans, alternating in
# one loop (speed_vs_peer = peer time / our time; the ratio printed is ours /
# peer, within 5 % of the peer means at most 1.05).
echo
printf '%-9s %6s %12s %12s %8s\n' stage size "ours ns" "peer ns" ratio
"$fftBench" --benchmark_filter='BM_InPlaceDoubleVsPeer/estimate' --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null \
    | "$py" -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    size = b["run_name"].rsplit("/", 1)[1]
    print("%-9s %6s %12.0f %12.0f %8.2f" % ("fft", size, b["ours_ns"], b["peer_ns"], b["ours_ns"] / b["peer_ns"]))
'

#!/usr/bin/env bash
# Installs the built product as a user installs it, without root, and checks
# each install:
#   1. the plug-in component into a prefix (<prefix>/lib/vst3, <prefix>/lib/lv2);
#   2. the standalone component into a prefix (<prefix>/bin, <prefix>/share);
#   3. the plug-in component into the user's ~/.vst3 and ~/.lv2 (the README's
#      per-user lines: the build configured with those folders, no prefix);
#   4. everything at once (the bundles into ~/.vst3 and ~/.lv2, the program
#      into a prefix).
# Each install writes exactly the expected files there and nothing anywhere
# else, its binaries are stripped, the installed LV2 renders through lv2apply
# with LV2_PATH naming its folder alone, the installed VST3 passes the VST3
# host test, the installed program started through PATH shows its window
# with its images on a virtual display, and the uninstall removes every
# installed file.
#
# Run as root (as CI does), the installs and the programs run as a
# throwaway user made for the run, so that any write outside the named
# folders fails, and every file that user owns afterwards must lie in the
# run's folder. Run as a user, they run as that user with a fresh home, and
# the configured install prefix and the real home's product folders must not
# change.
#
# The build's install folders (PYRIX_VST3_INSTALL_DIR, PYRIX_LV2_INSTALL_DIR)
# and its install manifests are put back as they were at the end.
# Usage: install_test.sh <build folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?usage: install_test.sh <build folder>}" && pwd)"
uri="https://vardeck.com/plugins/vdk-sonavel-corvane"
product="VDKSonavelCorvane"
program_file="$(find "$build/plugin/pyrix_plugin_artefacts" -path '*/Standalone/VDKSonavelCorvane' -type f | head -n 1)"
vst3_test="$build/tests/plugin/plugin_Vst3HostTest"
for needed in "$program_file" "$vst3_test"; do
  [ -x "$needed" ] || { echo "not built: $needed"; exit 1; }
done
for tool in lv2apply xvfb-run xdotool readelf; do
  command -v "$tool" > /dev/null || { echo "missing program: $tool"; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/pyrix-install.XXXXXX")"
home="$work/home"
saved="$work/saved"
mkdir -p "$saved"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
saved_vst3_dir="$(cache_value PYRIX_VST3_INSTALL_DIR)"
saved_lv2_dir="$(cache_value PYRIX_LV2_INSTALL_DIR)"
configured_prefix="$(cache_value CMAKE_INSTALL_PREFIX)"
for manifest in "$build"/install_manifest*.txt; do
  [ -e "$manifest" ] && mv "$manifest" "$saved/"
done

user=""
made_user=0
if [ "$(id -u)" -eq 0 ]; then
  user="pyrix-install-test"
  if ! id "$user" > /dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    made_user=1
  fi
  chown "$user:" "$work"
  # Xvfb run by a user needs the socket folder root makes.
  mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
fi

configure() {
  cmake -S "$source_dir" -B "$build" -DPYRIX_VST3_INSTALL_DIR="$1" -DPYRIX_LV2_INSTALL_DIR="$2" > "$work/configure.log" \
    || { cat "$work/configure.log"; return 1; }
}

finish() {
  local status=$?
  configure "$saved_vst3_dir" "$saved_lv2_dir" || status=1
  rm -f "$build"/install_manifest*.txt
  for manifest in "$saved"/install_manifest*.txt; do
    [ -e "$manifest" ] && mv "$manifest" "$build/"
  done
  rm -rf "$work"
  if [ "$made_user" -eq 1 ]; then userdel "$user" || true; fi
  exit "$status"
}
trap finish EXIT

# Runs a command as the installing user, with the run's home and temporary
# folder and nothing else of this environment but PATH.
as_user() {
  local environment=(HOME="$home" TMPDIR="$work/tmp" PATH="$PATH" LANG=C.UTF-8)
  if [ -n "$user" ]; then
    runuser -u "$user" -- env -i "${environment[@]}" "$@"
  else
    env -i "${environment[@]}" "$@"
  fi
}

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# A fresh home and temporary folder for each install; the manifests of the
# install are the installing user's to write (a user owns the build it
# installs from).
fresh_home() {
  rm -rf "$home" "$work/tmp"
  mkdir -p "$home" "$work/tmp"
  rm -f "$build"/install_manifest*.txt
  if [ -n "$user" ]; then
    chown "$user:" "$home" "$work/tmp"
    for name in install_manifest.txt install_manifest_plugin.txt install_manifest_standalone.txt; do
      touch "$build/$name"
      chown "$user:" "$build/$name"
    done
  fi
  touch "$work/stamp"
  sleep 1
}

# Nothing was written outside the run's folder and the build's manifests
# since fresh_home. An install keeps the modification times of the files it
# copies, so what is new is told by the change time, which a copy cannot
# keep.
nothing_written_elsewhere() {
  local found
  if [ -n "$user" ]; then
    found="$(find / \( -path /proc -o -path /sys -o -path "$work" \) -prune -o -user "$user" -cnewer "$work/stamp" \
                  -print 2> /dev/null \
             | grep -v -x -F -e "$build/install_manifest.txt" -e "$build/install_manifest_plugin.txt" \
                             -e "$build/install_manifest_standalone.txt" || true)"
  else
    local watched=("$configured_prefix")
    for folder in .vst3 .lv2 Documents/VDK ".config/VDK Sonavel - Corvane" .local/share/VDK; do
      watched+=("$HOME/$folder")
    done
    found="$(find "${watched[@]}" -cnewer "$work/stamp" 2> /dev/null || true)"
  fi
  if [ -n "$found" ]; then
    fail "$1 wrote outside the named folders:"
    echo "$found"
  fi
}

# The files below the folders, relative to the run's folder, sorted.
files_below() {
  local folder
  for folder in "$@"; do
    [ -d "$folder" ] && find "$folder" \( -type f -o -type l \) -printf '%p\n'
  done | sed "s|^$work/||" | sort
}

archives="$(cd "$build/resources" && ls -1 ./*.rsc | sed 's|^\./||' | sort)"
prefixed() { sed "s|^|$1/|" <<< "$archives"; }
expected_vst3() {
  { echo "$1/$product.vst3/Contents/x86_64-linux/$product.so"; prefixed "$1/$product.vst3/Contents/Resources"; } | sort
}
expected_lv2() {
  { printf '%s\n' "$1/$product.lv2/lib$product.so" "$1/$product.lv2/manifest.ttl" "$1/$product.lv2/dsp.ttl" \
                  "$1/$product.lv2/presets.ttl"; prefixed "$1/$product.lv2"; } | sort
}
expected_standalone() {
  { echo "$1/bin/$product"; prefixed "$1/share/vdk/sonavel/corvane/resources"; } | sort
}

check_files() {
  local what="$1" expected="$2"
  shift 2
  local got
  got="$(files_below "$@")"
  if [ "$got" != "$expected" ]; then
    fail "$what installed other files than expected:"
    diff <(echo "$expected") <(echo "$got") || true
  fi
}

check_stripped() {
  local binary
  for binary in "$@"; do
    if readelf -S --wide "$binary" | grep -q -E '\.(debug_info|symtab) '; then
      fail "$binary is not stripped"
    fi
  done
}

sizes() {
  local folder
  for folder in "$@"; do
    echo "  $(du -sh --apparent-size "$folder" | cut -f1) ${folder#"$work/"}"
  done
}

# The installed LV2, found through LV2_PATH naming its folder alone, renders
# the test signal to a finite, audible output.
check_lv2() {
  local folder="$1"
  rm -f "$work/out.wav"
  if ! as_user env LV2_PATH="$folder" lv2apply -i "$work/di.wav" -o "$work/out.wav" "$uri" > "$work/lv2apply.log" 2>&1; then
    fail "lv2apply with LV2_PATH=$folder"
    cat "$work/lv2apply.log"
    return
  fi
  if ! /usr/bin/python3 - "$work/out.wav" <<'EOF'
import struct, sys
import numpy as np
data = open(sys.argv[1], "rb").read()
pos, fmt, samples = 12, None, None
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    if tag == b"fmt ":
        fmt = struct.unpack("<HH", data[pos + 8:pos + 12])
    elif tag == b"data":
        samples = data[pos + 8:pos + 8 + size]
    pos += 8 + size + (size & 1)
if fmt is None or fmt[0] not in (3, 0xFFFE) or samples is None:
    sys.exit(f"not a float WAV file: {fmt}")
x = np.frombuffer(samples, dtype="<f4")
rms = float(np.sqrt(np.mean(x.astype(np.float64) ** 2))) if x.size else 0.0
print(f"  lv2apply rendered {x.size // fmt[1]} frames, RMS {rms:.4f}")
sys.exit(0 if x.size and np.all(np.isfinite(x)) and rms > 1e-3 else 1)
EOF
  then
    fail "the installed LV2 rendered no audible, finite output"
  fi
}

check_vst3() {
  local bundle="$1"
  if ! as_user env PYRIX_TEST_TMP="$work/tmp/vst3" PYRIX_TEST_VST3_BUNDLE="$bundle" "$vst3_test" \
       > "$work/vst3.log" 2>&1; then
    fail "the VST3 host test with the installed bundle $bundle"
    tail -n 40 "$work/vst3.log"
  else
    echo "  $(grep -E '^\[  PASSED  \]' "$work/vst3.log") (VST3 host test on the installed bundle)"
  fi
}

check_standalone() {
  local prefix="$1" framebuffer="$work/tmp/framebuffer"
  mkdir -p "$framebuffer"
  [ -n "$user" ] && chown "$user:" "$framebuffer"
  if ! (cd "$work" && as_user xvfb-run -a -s "-screen 0 1600x1000x24 -fbdir $framebuffer" \
          "$here/standalone_window_check.sh" "$prefix" "$framebuffer" "$work/tmp/program.log"); then
    fail "the installed program from $prefix"
  fi
}

uninstall() {
  local what="$1"
  shift
  if ! as_user cmake -P "$build/cmake_uninstall.cmake" > "$work/uninstall.log" 2>&1; then
    fail "the uninstall of $what"
    cat "$work/uninstall.log"
  fi
  local left
  left="$(files_below "$@")"
  if [ -n "$left" ]; then
    fail "the uninstall of $what left files:"
    echo "$left"
  fi
  local bundle
  for bundle in "$@"; do
    if [ -n "$(find "$bundle" -depth \( -name "$product.vst3" -o -name "$product.lv2" -o -name vdk \) 2> /dev/null)" ]; then
      fail "the uninstall of $what left the product's folders in $bundle"
    fi
  done
}

install_as_user() {
  local what="$1"
  shift
  echo "== $what: cmake --install $*"
  if ! as_user cmake --install "$build" "$@" > "$work/install.log" 2>&1; then
    fail "cmake --install $* as a user"
    cat "$work/install.log"
    return 1
  fi
  nothing_written_elsewhere "$what"
}

/usr/bin/python3 "$source_dir/bench/plugin/make_di.py" "$work/di.wav" 2 48000 > /dev/null
chmod a+r "$work/di.wav"

# 1 and 2: into prefixes, the build configured with the default folders.
configure lib/vst3 lib/lv2
fresh_home
if install_as_user "the plug-in into a prefix" --component plugin --prefix "$work/plugin" --strip; then
  check_files "the plug-in component" \
    "$({ expected_vst3 plugin/lib/vst3; expected_lv2 plugin/lib/lv2; } | sort)" "$work/plugin" "$home"
  check_stripped "$work/plugin/lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" \
                 "$work/plugin/lib/lv2/$product.lv2/lib$product.so"
  sizes "$work/plugin/lib/vst3/$product.vst3" "$work/plugin/lib/lv2/$product.lv2"
  check_lv2 "$work/plugin/lib/lv2"
  check_vst3 "$work/plugin/lib/vst3/$product.vst3"
  uninstall "the plug-in component" "$work/plugin"
fi

fresh_home
if install_as_user "the program into a prefix" --component standalone --prefix "$work/standalone" --strip; then
  check_files "the standalone component" "$(expected_standalone standalone)" "$work/standalone" "$home"
  check_stripped "$work/standalone/bin/$product"
  sizes "$work/standalone/bin/$product" "$work/standalone/share/vdk"
  check_standalone "$work/standalone"
  echo "  the program's files in its home:"
  files_below "$home" | sed 's/^/    /'
  uninstall "the standalone component" "$work/standalone"
fi

# 3 and 4: the README's per-user install of the bundles.
configure "$home/.vst3" "$home/.lv2"
fresh_home
if install_as_user "the plug-in into the user's folders" --component plugin --strip; then
  check_files "the plug-in component" "$({ expected_vst3 home/.vst3; expected_lv2 home/.lv2; } | sort)" "$home"
  check_lv2 "$home/.lv2"
  check_vst3 "$home/.vst3/$product.vst3"
  uninstall "the plug-in component" "$home/.vst3" "$home/.lv2"
fi

fresh_home
if install_as_user "everything" --prefix "$work/all" --strip; then
  check_files "the whole install" \
    "$({ expected_vst3 home/.vst3; expected_lv2 home/.lv2; expected_standalone all; } | sort)" "$work/all" "$home"
  check_lv2 "$home/.lv2"
  check_vst3 "$home/.vst3/$product.vst3"
  check_standalone "$work/all"
  uninstall "the whole install" "$work/all" "$home/.vst3" "$home/.lv2"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures install checks failed"
  exit 1
fi
echo "every install checks out"

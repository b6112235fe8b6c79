#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the
# fuzz targets need. Run it as root, or as a user through sudo, on Debian 12.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  g++ clang-14 libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libfftw3-dev libsoxr-dev libsqlcipher-dev libssl-dev libconcurrentqueue-dev
  # The system's SQLite, loaded first by the tests of the plug-in in a host
  # that links it.
  libsqlite3-0
  unicode-data python3 python3-sympy python3-numpy python3-scipy
  juce-modules-source
  libasound2-dev libjack-jackd2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev
  xvfb xdotool xauth openbox locales
  fonts-inter fonts-dseg
  liblilv-dev lv2-dev lilv-utils libsndfile1-dev
  # The hosts the plug-in is tested in: Ardour (headless, its Lua session
  # tool), jalv on a JACK server, ecasound, lv2file, GStreamer's LV2 element,
  # sord_validate.
  ardour jalv jackd2 ecasound lv2file sordi
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "$0: installs packages with apt-get: run it as root, or through sudo" >&2
    exit 1
  fi
  SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"

# A comma-decimal locale, so the tests can prove that numbers are read and
# written in the classic "C" locale whatever the process locale is.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi

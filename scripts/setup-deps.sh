#!/usr/bin/env bash
# Installs every Debian package the player, its libraries, tests and benchmarks need.
# Packages already present are skipped; runs apt through sudo when not root.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  # UI, main loop, D-Bus, network
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6svg6 qt6-svg-dev libgl-dev qt6-translations-l10n
  # decoding
  ffmpeg libavformat-dev libavcodec-dev libavutil-dev libavfilter-dev
  libswscale-dev libswresample-dev libavdevice-dev libsoundtouch-dev
  # rendering
  libepoxy-dev libegl-dev libegl1-mesa-dev libgl1-mesa-dri libglx-mesa0 mesa-utils
  # audio, subtitles, json
  libsdl2-dev libass-dev libuchardet-dev nlohmann-json3-dev libxkbcommon-dev xkb-data
  # torrents, DLNA, RPC transport, HTTP, zip, python
  libtorrent-rasterbar-dev libgupnp-1.6-dev libgupnp-av-1.0-dev
  libboost-dev libboost-system-dev libboost-thread-dev
  libcurl4-openssl-dev libzip-dev python3-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool openbox dbus dbus-daemon dbus-bin iproute2 x11-utils openssl mpv desktop-file-utils
  # the built-in fall-back texts are Chinese
  fonts-wqy-microhei fonts-dejavu-core
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: every package is installed"
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every Debian package the player, its libraries, tests and benchmarks need.
# Packages already present are skipped. Installing needs root: run it as root, or as a user who may
# use sudo. `setup-deps.sh --print` lists the packages (one a line) and installs nothing, so that a
# user without either can hand the list to whoever administers the machine.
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
  libsdl2-dev libass-dev libfontconfig-dev libuchardet-dev nlohmann-json3-dev libxkbcommon-dev xkb-data
  # torrents, DLNA, RPC transport, HTTP, zip, python
  libtorrent-rasterbar-dev libgupnp-1.6-dev libgupnp-av-1.0-dev
  libboost-dev libboost-system-dev libboost-thread-dev
  libcurl4-openssl-dev libzip-dev python3-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool openbox dbus dbus-daemon dbus-bin iproute2 x11-utils openssl mpv desktop-file-utils
  # the built-in fall-back texts are Chinese; a German locale is built by a test from the locale sources
  fonts-wqy-microhei fonts-dejavu-core locales
)

case "${1:-}" in
  --print) printf '%s\n' "${PACKAGES[@]}"; exit 0 ;;
  "") ;;
  *) echo "usage: setup-deps.sh [--print]" >&2; exit 2 ;;
esac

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

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup-deps: ${#missing[@]} packages are missing and installing them needs root; this system has no sudo." >&2
    echo "setup-deps: run this script as root (su -c 'bash scripts/setup-deps.sh'), or ask the administrator for:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  # -n: never stop at a password prompt the caller may not see; say what to do instead.
  if ! sudo -n true 2>/dev/null; then
    if [ -t 0 ]; then
      echo "setup-deps: installing ${#missing[@]} packages needs root; sudo asks for your password."
      if ! sudo -v; then
        echo "setup-deps: sudo refused; run this script as root, or ask the administrator for:" >&2
        echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
        exit 1
      fi
    else
      echo "setup-deps: installing ${#missing[@]} packages needs root, and sudo asks for a password here (or refuses this user)." >&2
      echo "setup-deps: run this script as root or from a terminal, or ask the administrator for:" >&2
      echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
  fi
  SUDO=(sudo)
fi

echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"

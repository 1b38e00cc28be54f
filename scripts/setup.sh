#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with, and the
# de_DE.UTF-8 locale that the locale tests switch to. Safe to run again.
# Installing needs root or sudo; without either the script names what is
# missing and the command that installs it, and stops.
set -euo pipefail

PKGS=(
  build-essential g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libtiff-dev libjpeg-dev libgif-dev
  libsane-dev libsane1
  libgl-dev libxkbcommon-dev
  libusb-1.0-0-dev libsqlite3-dev libssl-dev fonts-noto-cjk fonts-dejavu-core
  poppler-utils
  locales
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_locale=0
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || need_locale=1

if [ "${#missing[@]}" -eq 0 ] && [ "$need_locale" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "setup.sh: installing needs root, and this user is not root and has no sudo." >&2
    if [ "${#missing[@]}" -gt 0 ]; then
      echo "Missing packages: ${missing[*]}" >&2
      echo "Have them installed as root with:" >&2
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    fi
    if [ "$need_locale" -eq 1 ]; then
      echo "Missing locale: de_DE.UTF-8 (for the tests). Have it generated as root with:" >&2
      echo "  echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen && locale-gen" >&2
    fi
    echo "Then run this script again." >&2
    exit 1
  fi
fi

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$need_locale" -eq 1 ]; then
  if [ -f /etc/locale.gen ] && grep -q '^# *de_DE.UTF-8' /etc/locale.gen; then
    $SUDO sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi

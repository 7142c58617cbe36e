#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages Lensorva needs to build, run and test (only what is missing).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev
  libopencv-core-dev libopencv-imgproc-dev  # no image codecs: they pull GDAL, HDF5, Poppler in
  qt6-image-formats-plugins  # the TIFF and WebP writers
  nlohmann-json3-dev
  libudev-dev
  libgif-dev
  libsodium-dev
  libturbojpeg0-dev  # MJPG frames decoded straight into the display picture
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev  # recording: Matroska, H.264 and FFV1
  ffmpeg  # ffprobe: the tests judge recorded files with it
  libgtest-dev libbenchmark-dev
  fonts-noto-cjk
  desktop-file-utils appstream man-db groff-base mandoc  # checks of the desktop entry, metadata, manual pages
  xvfb dbus-daemon at-spi2-core python3-pyatspi  # the AT-SPI check: what a screen reader reads of the panel
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools  # lupdate and lrelease: the window's translations
)
case "${1:-}" in
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  # dpkg-buildpackage and debhelper (debian/control's build tools)
  --package) packages+=(dpkg-dev debhelper) ;;
  # the style checks (scripts/check-style.sh)
  --style) packages+=(clang-format clang-tidy) ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

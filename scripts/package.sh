#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian binary packages from debian/ with dpkg-buildpackage (the upstream tests
# run offscreen on the way), in a copy of the tree under build-package/ so the packages land
# there and not beside the checkout; prints the path of lensorva's package last.
# Arguments go to dpkg-buildpackage.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-parallel=$(nproc)}"
# The tracked files and any new ones not ignored: what a commit of the tree would hold.
source_dir=build-package/lensorva
rm -rf "$source_dir"
mkdir -p "$source_dir"
git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} find {} -maxdepth 0 -type f -print0 |
  tar --null -T - -cf - | tar -xf - -C "$source_dir"
(cd "$source_dir" && dpkg-buildpackage -us -uc -b "$@")
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
echo "$PWD/build-package/lensorva_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"

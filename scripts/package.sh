#!/usr/bin/env bash
# Builds the Debian package of Lensorva (Release, installed under /usr) into build-package/
# and prints its path as the last line.
# Arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
# Debian's hardening flags (fortified functions, stack protector, full RELRO) unless given;
# cmake takes them at the first configure of build-package/.
export DEB_BUILD_MAINT_OPTIONS="${DEB_BUILD_MAINT_OPTIONS-hardening=+all}"
export CXXFLAGS="${CXXFLAGS-$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)}"
export LDFLAGS="${LDFLAGS-$(dpkg-buildflags --get LDFLAGS)}"
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DLENSORVA_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB) | tee build-package/cpack.log
# The one package just built (older ones may lie beside it), as the last line.
sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' build-package/cpack.log | tail -n1

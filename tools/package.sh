#!/usr/bin/env bash
# Builds the Debian package build-package/colouring_VERSION-1_ARCH.deb: the game alone (no
# tests), installed under /usr (the program in /usr/games, as Debian has games), compiled with Debian's hardening flags, its dependencies
# computed from the shared libraries it uses. Then lintian checks it; its findings are printed
# and only errors fail the script.
#   tools/package.sh              install with: sudo apt install ./build-package/colouring_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing_packages all

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

echo "== Building the game for the package (build-package/)"
configure_build build-package -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
build build-package
rm -f "$REPO"/build-package/colouring_*.deb
(cd "$REPO/build-package" && cpack -G DEB)
deb="$(ls "$REPO"/build-package/colouring_*.deb)"

echo "== lintian $(basename "$deb")"
lintian --info --display-info --fail-on error "$deb"
echo "== Built $deb"

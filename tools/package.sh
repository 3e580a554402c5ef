#!/usr/bin/env bash
# Builds the Debian package build-package/colouring_VERSION-1_ARCH.deb: the game alone (no
# tests), installed under /usr (the program in /usr/games, as Debian has games), compiled with
# Debian's hardening flags, its dependencies computed from the shared libraries it uses. Then
# lintian checks it; its findings are printed and only errors fail the script.
#   tools/package.sh              the package of this machine's architecture
#   tools/package.sh --arch arm64 cross-compiled for 64-bit ARM (Raspberry Pi OS, Linux tablets);
#                                 installs the cross compiler and the :arm64 libraries first
#   install with: sudo apt install ./build-package/colouring_*_ARCH.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

arch="$(dpkg --print-architecture)"
while [ $# -gt 0 ]; do
  case "$1" in
    --arch) arch="${2:?--arch needs an architecture}"; shift 2 ;;
    --arch=*) arch="${1#--arch=}"; shift ;;
    *) echo "usage: tools/package.sh [--arch ARCH]" >&2; exit 2 ;;
  esac
done

install_missing_packages all

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
dir=build-package
configure=(configure_build "$dir")
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  if [ ! -f "$REPO/cmake/toolchain-$arch.cmake" ]; then
    echo "error: no cross build for $arch (cmake/toolchain-$arch.cmake)" >&2
    exit 2
  fi
  install_cross_packages "$arch"
  # The target's build flags, and dpkg-shlibdeps reading the target's libraries.
  eval "$(dpkg-architecture -a"$arch" -s 2>/dev/null)"
  dir="build-package-$arch"
  configure=(configure_cross_build "$dir" "$arch")
fi
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

echo "== Building the game for the $arch package ($dir/)"
"${configure[@]}" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
build "$dir"
rm -f "$REPO/$dir"/colouring_*_"$arch".deb
(cd "$REPO/$dir" && cpack -G DEB)
deb="$(ls "$REPO/$dir"/colouring_*_"$arch".deb)"
mkdir -p "$REPO/build-package"
if [ "$dir" != build-package ]; then
  mv -f "$deb" "$REPO/build-package/"
  deb="$REPO/build-package/$(basename "$deb")"
fi

echo "== lintian $(basename "$deb")"
lintian --info --display-info --fail-on error "$deb"
echo "== Built $deb"

# Shared set-up of tools/run.sh and tools/test.sh (sourced, not run).
# Installs the Debian packages of tools/packages.txt that are missing, then offers helpers to
# configure and build a build directory.

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

# Packages named in tools/packages.txt (comments and blank lines dropped): `play` for those of
# the [play] sections (building and playing), `all` for those and the [test] ones.
wanted_packages() {
  local set="${1:-all}"
  sed -e 's/#.*//' -e 's/[[:space:]]//g' "$REPO/tools/packages.txt" | grep -v '^$' |
    awk -v want="$set" '/^\[.*\]$/ { section = $0; next }
      want == "all" || section != "[test]" { print }'
}

# install_missing_packages [play|all]   (default: all)
install_missing_packages() {
  local missing=() pkg
  while read -r pkg; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < <(wanted_packages "${1:-all}")
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "== Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "error: not root and sudo is not installed; install as root: apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_build DIR [cmake options...]
configure_build() {
  local dir="$1"
  shift
  cmake -S "$REPO" -B "$REPO/$dir" "$@"
}

# build DIR [cmake --build options...]
build() {
  local dir="$1"
  shift
  cmake --build "$REPO/$dir" -j "$JOBS" "$@"
}

# install_cross_packages ARCH: adds ARCH to dpkg's architectures when missing, then installs
# the packages of tools/packages-ARCH.txt that are missing (the cross build's compiler, the
# emulator and the `:ARCH` libraries).
install_cross_packages() {
  local arch="$1" list="$REPO/tools/packages-$1.txt" missing=() pkg sudo=()
  if [ ! -f "$list" ]; then
    echo "error: no package list for $arch ($list)" >&2
    return 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  local added=0
  if [ "$(dpkg --print-architecture)" != "$arch" ] &&
    ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "== Adding the $arch architecture to dpkg"
    "${sudo[@]}" dpkg --add-architecture "$arch"
    added=1
  fi
  while read -r pkg; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$')
  if [ "${#missing[@]}" -eq 0 ] && [ "$added" -eq 0 ]; then
    return 0
  fi
  if [ "${#missing[@]}" -ne 0 ]; then
    echo "== Installing missing packages for $arch: ${missing[*]}"
  fi
  "${sudo[@]}" apt-get update
  [ "${#missing[@]}" -eq 0 ] && return 0
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_cross_build DIR ARCH [cmake options...]: a build directory for ARCH with the
# project's toolchain file (cmake/toolchain-ARCH.cmake).
configure_cross_build() {
  local dir="$1" arch="$2"
  shift 2
  cmake -S "$REPO" -B "$REPO/$dir" -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/toolchain-$arch.cmake" "$@"
}

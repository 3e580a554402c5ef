# Cross-compiling for 64-bit ARM Debian (Raspberry Pi OS, Linux tablets) on an amd64 Debian
# machine with multiarch: the libraries are Debian's `:arm64` development packages, installed
# beside the machine's own (tools/package.sh --arch arm64 installs them).
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake
#
# Programs made for the target (the tests, the fuzz replays) run through qemu's user-mode
# emulator, so ctest and test discovery work on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of the target")

# Multiarch keeps the target's libraries in /usr/lib/aarch64-linux-gnu of this same root: search
# the root for libraries and headers, but take build tools (rsvg-convert, gzip) from the host.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(COLOURING_QEMU qemu-aarch64-static)
if(COLOURING_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${COLOURING_QEMU})
endif()

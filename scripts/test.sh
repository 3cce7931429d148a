#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds both programs and runs every test: the native suite, and the same program-level suite
# against the Windows program under Wine. Where the cross compiler or Wine is missing and cannot
# be installed, the Windows suite is skipped with a message; under CI=true that is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# Every build and every test run uses every core the machine has, unless the caller says
# otherwise (the presets build with Ninja, which does so by itself). No test depends on an idle
# machine, so a machine of two cores runs them the same, only longer.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# A build folder that an older checkout configured for another generator is configured anew:
# CMake refuses to change a folder's generator.
for folder in build/native build/windows build/asan; do
    if [ -f "$folder/CMakeCache.txt" ] &&
        ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$folder/CMakeCache.txt"; then
        rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
    fi
done

# wine64 runs the 64-bit example host (tests/package/host.sh) and the 64-bit walkthrough's.
windows_packages=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 wine64)
# Wine's 32-bit half comes from the i386 architecture.
if [ "$(id -u)" -eq 0 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi

require_packages g++ cmake make libgtest-dev valgrind xxd nasm clang clang-format \
    binutils-mingw-w64-i686 gcc-mingw-w64-i686 man-db groff-base bsdextrautils ninja-build meson \
    lintian dpkg-dev file pkgconf musl-tools binutils gcc-multilib strace acl gdb
# The example host built as C++ for 32-bit Linux (tests/package/host.sh).
require_packages g++-multilib
# LLVM's linker, for the ELF walkthrough's lld blocks (doc/c.md).
require_packages lld
# MinGW for x86-64, for the 64-bit blobs and the 64-bit Windows host (doc/amd64.md).
require_packages gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64
# The reports as data, validated against their schemas (tests/real/reports_as_data.py); npm
# installs the SARIF multitool that checks the SARIF logs (tests/real/sarif/multitool.sh).
# A machine with Node.js from elsewhere has its npm, which Debian's npm package conflicts with.
require_packages python3 python3-jsonschema
command -v npm >/dev/null || require_packages npm

windows_dir=
if require_packages "${windows_packages[@]}"; then
    # The Windows programs with the tests' own Windows tools, which the plain windows preset
    # leaves out (cmake/windows.cmake).
    cmake --workflow --preset windows-tests
    windows_dir=$PWD/build/windows
elif [ "${CI:-}" = true ]; then
    echo "CI: the Windows suite needs ${windows_packages[*]}"
    exit 1
else
    echo "The Windows suite is skipped: it needs ${windows_packages[*]}."
fi

cmake --preset native -DPELTRAX_WINDOWS_DIR="$windows_dir" >/dev/null
cmake --workflow --preset native

# The same native suite again, under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --workflow --preset asan

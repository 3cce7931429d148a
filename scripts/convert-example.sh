#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the native program and converts the bundled example, showing both files. The program
# is the kind the tests and the benchmark measure, linked with no C library, which needs musl's
# GCC specs (musl-tools); the configure step says which kind it built.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages g++ cmake ninja-build xxd musl-tools

cmake --preset native -DBUILD_TESTING=OFF | grep '^-- peltrax: ' | sed 's/^-- //'
cmake --build --preset native >/dev/null
mkdir -p build/example
build/native/peltrax examples/blob.obj build/example/blob.bin build/example/blob.rel
echo "build/native/peltrax examples/blob.obj build/example/blob.bin build/example/blob.rel"
echo "code image, build/example/blob.bin:"
xxd build/example/blob.bin
echo "relocation table, build/example/blob.rel:"
xxd build/example/blob.rel

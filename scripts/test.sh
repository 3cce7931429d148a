#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages g++ cmake make libgtest-dev valgrind xxd

cmake --workflow --preset native

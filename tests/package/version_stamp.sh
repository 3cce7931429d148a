#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A program carries its version stamp, "NAME VERSION", as a text that `strings` finds.
#   version_stamp.sh PROGRAM "NAME VERSION"
set -euo pipefail
strings -a "$1" | grep -Fx "$2" >/dev/null || { echo "$1 holds no text \"$2\""; exit 1; }
echo "$(basename "$1") holds \"$2\""

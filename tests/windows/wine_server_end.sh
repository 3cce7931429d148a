#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ends the persistent wine server that wine_prefix.sh left running on the tests' prefix, and with
# it Wine's service processes. -k waits until the server is gone (it ends it by force if it does
# not stop when asked); a server that is no longer running is no failure.
# Usage: wine_server_end.sh folder
set -eu
export WINEPREFIX=$1 WINEDEBUG=-all
wineserver -k >/dev/null 2>&1 || true

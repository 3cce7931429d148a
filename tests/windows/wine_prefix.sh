#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a Wine prefix of the tests' own, so that no user's prefix is used or changed, and leaves
# one wine server running on it for the whole Windows suite (wine_server_end.sh ends it).
# Usage: wine_prefix.sh folder
#
# A server that stops when its last program ends is what made the suite flake: the next test's
# program could connect just as that server was shutting down and die with "wine client error:
# recvmsg: Connection reset by peer", more often the busier the machine. A persistent server
# (wineserver -p) never shuts down between tests, whatever the timing.
set -eu
export WINEPREFIX=$1 WINEDEBUG=-all

# A server of this prefix left running by an earlier suite that was interrupted before its
# cleanup; -k waits until it is gone.
wineserver -k >/dev/null 2>&1 || true

# The prefix is made under a server that ends when wineboot's programs do: waiting for that
# server is what makes sure every registry file is written. Waiting for the persistent server
# below would never return.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait >/dev/null 2>&1 || true
fi
test -f "$WINEPREFIX/system.reg"

# The persistent server detaches itself once it accepts connections. Its output, and that of
# everything it keeps alive, goes nowhere: a test that inherits none of it is never held up.
wineserver -p >/dev/null 2>&1 </dev/null

# The first program on a new server starts Wine's own service processes, which then live as long
# as the server and keep the standard output and error they were started with. Started here
# with those pointing nowhere, they never hold open a pipe that a test reads a program's output
# through (which would wait for them to end).
wine cmd /c exit 0 >/dev/null 2>&1 </dev/null

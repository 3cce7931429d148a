#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bundled example converts to the images the README shows.
# Usage: example.sh [runner...] peltrax examples-folder expected-folder
set -eu
expected=${@: -1}
examples=${@: -2:1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples/blob.obj" "$work/"
cd "$work"
"${@:1:$#-2}" blob.obj blob.bin blob.rel >stdout
cmp blob.bin "$expected/blob.bin"
cmp blob.rel "$expected/blob.rel"
[ ! -s stdout ]
echo "blob.bin: $(wc -c <blob.bin) bytes, blob.rel: $(wc -c <blob.rel) bytes"

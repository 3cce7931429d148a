#!/usr/bin/env bash
# The Make recipe: converts, leaves up-to-date outputs alone, reconverts a newer object, and
# deletes both outputs when a conversion fails.   make.sh PELTRAX REPO
set -euo pipefail
peltrax=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo/examples/blob.obj" "$work/"
cat >"$work/Makefile" <<MAKE
include $repo/recipes/peltrax.mk
all: blob.bin blob.rel
MAKE
cd "$work"
make -s PELTRAX="$peltrax"
cmp blob.bin "$repo/tests/data/blob.bin"
cmp blob.rel "$repo/tests/data/blob.rel"
[ "$(make PELTRAX="$peltrax")" = "make: Nothing to be done for 'all'." ]
# An object without a marker: peltrax warns with status 1, and Make deletes both outputs.
sleep 1
printf 'L\001' >blob.obj
if make -s PELTRAX="$peltrax" >log 2>&1; then
    echo "make succeeded on a broken object"; exit 1
fi
[ ! -e blob.bin ] && [ ! -e blob.rel ] || { echo "outputs left after a failed conversion"; exit 1; }
grep -q "Deleting file" log
echo "make $(make --version | head -n 1 | cut -d' ' -f3): converts, stays up to date, deletes failed outputs"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Make recipe: converts, leaves up-to-date outputs alone, reconverts a newer object, and
# deletes both outputs when a conversion fails; keeps the objects that a pattern rule of the
# makefile made (intermediate files to Make), a failed one included; and under make -j a failure
# is one line on standard error that names its object, never run into Make's own.
#   make.sh PELTRAX REPO
set -euo pipefail
peltrax=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/given" "$work/pattern" "$work/parallel"

# An object given as it is.
cp "$repo/examples/blob.obj" "$work/given/"
cat >"$work/given/Makefile" <<MAKE
include $repo/recipes/peltrax.mk
all: blob.bin blob.rel
MAKE
cd "$work/given"
[ "$(make PELTRAX="$peltrax")" = "$peltrax blob.obj blob.bin blob.rel" ]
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

# Objects made by a pattern rule: kept, after a conversion and after a failed one.
cp "$repo/examples/blob.asm" "$work/pattern/"
cat >"$work/pattern/Makefile" <<MAKE
include $repo/recipes/peltrax.mk
all: blob.bin blob.rel
%.obj: %.asm
	nasm --reproducible -f win32 -o \$@ \$<
MAKE
cd "$work/pattern"
make -s PELTRAX="$peltrax"
cmp blob.bin "$repo/tests/data/blob.bin"
cmp blob.obj "$repo/examples/blob.obj" || { echo "the object made was not kept"; exit 1; }
sleep 1
sed -i 's/"2CUT"/"2CUX"/' blob.asm
if make -s PELTRAX="$peltrax" >log 2>&1; then
    echo "make succeeded without a marker"; exit 1
fi
[ -e blob.obj ] && [ blob.obj -nt blob.asm ] || { echo "the object of a failed conversion is gone"; exit 1; }
[ ! -e blob.bin ] && [ ! -e blob.rel ] || { echo "outputs left after a failed conversion"; exit 1; }

# Under make -j, a good object and one without a .flat section (whose message has no line
# break): the failure is one whole line of standard error that names the object, and Make's own
# lines start lines of their own.
cp "$repo/examples/blob.obj" "$work/parallel/good.obj"
printf 'section .text\n\tret\n' >"$work/parallel/bad.asm"
nasm -f win32 -o "$work/parallel/bad.obj" "$work/parallel/bad.asm"
cat >"$work/parallel/Makefile" <<MAKE
include $repo/recipes/peltrax.mk
all: good.bin good.rel bad.bin bad.rel
MAKE
cd "$work/parallel"
if make -j4 -k -s PELTRAX="$peltrax" >out 2>err; then
    echo "make succeeded on an object without .flat"; exit 1
fi
grep -Fxq "bad.obj: Source file doesn't contain .flat section. (peltrax status 2)" err ||
    { echo "standard error does not name the object:"; cat err; exit 1; }
[ ! -s out ] || { echo "the failure went to standard output:"; cat out; exit 1; }
make -j4 -k -s PELTRAX="$peltrax" >both 2>&1 || true
! grep -v '^bad.obj: ' both | grep -q 'bad.obj\|section\.' ||
    { echo "a message runs into another line:"; cat both; exit 1; }
cmp good.bin "$repo/tests/data/blob.bin"
echo "make $(make --version | head -n 1 | cut -d' ' -f3): converts, stays up to date, deletes failed outputs, keeps objects, names a failed object on its own line"

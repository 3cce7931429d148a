#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Meson recipe, as doc/builds.md shows it (its meson block is the project's meson.build, which
# finds the step and the programs through the peltrax.pc of a prefix the build installs into,
# which is not on PATH): converts,
# converts nothing again when nothing changed, converts again after a change of the source and
# of peltrax, and after a failed conversion both outputs are gone, the object is kept, and one
# line of standard error names it. The step's fold option folds the C blob before converting it,
# and a refusal of the fold removes both outputs too.
#   meson.sh PELTRAX REPO   (PELTRAX in its build folder, which is installed)
set -euo pipefail
peltrax=$1 repo=$2
if ! command -v meson >/dev/null; then
    echo "meson is not installed (apt-get install meson)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/bin" "$work/c"
cmake --install "$(dirname "$peltrax")" --prefix "$work/prefix" >/dev/null
export PKG_CONFIG_PATH=$work/prefix/share/pkgconfig
# Each linker script by its variable, the script's name with _ for - and the extension left out.
for script in flat flat-elf flat64 flat-elf64; do
    variable=${script//-/_}_ld
    cmp "$(pkg-config --variable="$variable" peltrax)" "$repo/recipes/$script.ld" ||
        { echo "peltrax.pc's $variable is not recipes/$script.ld"; exit 1; }
done
# Another peltrax on PATH, which the block must not take for the package's.
printf '#!/bin/sh\nexit 9\n' >"$work/bin/peltrax"
chmod +x "$work/bin/peltrax"
export PATH=$work/bin:$PATH
cp "$repo/examples/blob.asm" "$work/src/boot.asm"
sed -n '/^<!-- recipe-block: meson -->$/,/^```$/p' "$repo/doc/builds.md" | sed '1,2d;$d' \
    >"$work/src/meson.build"
grep -q "get_variable(pkgconfig: 'meson_step')" "$work/src/meson.build" ||
    { echo "doc/builds.md has no meson block that finds the step"; exit 1; }

meson setup "$work/build" "$work/src" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
meson compile -C "$work/build" >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
cmp "$work/build/boot.bin" "$repo/tests/data/blob.bin"
cmp "$work/build/boot.rel" "$repo/tests/data/blob.rel"

converted() { grep -q "peltrax-meson.py" "$work/log"; }
meson compile -C "$work/build" >"$work/log" 2>&1
! converted || { echo "converted again with nothing changed"; cat "$work/log"; exit 1; }
sleep 1
touch "$work/src/boot.asm"
meson compile -C "$work/build" -v >"$work/log" 2>&1
converted || { echo "not converted after a change of the source"; cat "$work/log"; exit 1; }
sleep 1
touch "$work/prefix/bin/peltrax"
meson compile -C "$work/build" -v >"$work/log" 2>&1
converted || { echo "not converted after a change of peltrax"; cat "$work/log"; exit 1; }

# A source without the marker: the conversion fails; both outputs go, the new object stays.
sleep 1
sed -i 's/"2CUT"/"2CUX"/' "$work/src/boot.asm"
if meson compile -C "$work/build" >"$work/log" 2>&1; then
    echo "the build succeeded without a marker"; exit 1
fi
grep -q "^boot.obj: Warning no 2CUT found (peltrax status 1); outputs removed$" "$work/log" ||
    { cat "$work/log"; exit 1; }
[ ! -e "$work/build/boot.bin" ] && [ ! -e "$work/build/boot.rel" ] ||
    { echo "outputs left after a failed conversion"; exit 1; }
[ -e "$work/build/boot.obj" ] || { echo "the object is gone"; exit 1; }
# And a second build does not take anything for up to date: it fails again.
if meson compile -C "$work/build" >"$work/log" 2>&1; then
    echo "the second build succeeded without a marker"; exit 1
fi
# The fold option: the C blob, folded and converted; an object no fold serves, refused.
step=$(pkg-config --variable=meson_step peltrax)
python3 "$step" --fold "$work/prefix/bin/peltrax-fold" "$work/prefix/bin/peltrax" \
    "$repo/tests/real/c/gcc-O2.obj" "$work/c/blob.bin" "$work/c/blob.rel" 2>"$work/log" || { cat "$work/log"; exit 1; }
[ -s "$work/c/blob.bin" ] && [ -s "$work/c/blob.rel" ] && [ -f "$work/c/blob.folded.obj" ] ||
    { echo "the fold option made no image"; exit 1; }
if python3 "$step" --fold "$work/prefix/bin/peltrax-fold" "$work/prefix/bin/peltrax" \
    "$repo/tests/real/c/refused.obj" "$work/c/blob.bin" "$work/c/blob.rel" 2>"$work/log"; then
    echo "the fold option converted a refused object"; exit 1
fi
grep -q "refused.obj: not folded (peltrax-fold status 2); outputs removed$" "$work/log" ||
    { cat "$work/log"; exit 1; }
[ ! -e "$work/c/blob.bin" ] && [ ! -e "$work/c/blob.rel" ] ||
    { echo "outputs left after a refused fold"; exit 1; }
echo "meson $(meson --version) with ninja $(ninja --version): converts, rebuilds on change of the source and of peltrax, removes failed outputs; the step folds first with --fold"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a prefix of its own, as a user installs: the manual pages name the
# linker scripts where this prefix has them, every link of the installed README and its pages
# leads to a file of the install, and the placer header serves a native loader from the include
# folder, by pkg-config and from its folder of its own, and a MinGW cross build by pkg-config.
#   install.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/installed.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
doc=$prefix/share/doc/peltrax

zcat "$prefix/share/man/man1/peltrax-fold.1.gz" | MANWIDTH=200 man -l - 2>/dev/null | col -bx \
    >"$work/page"
grep -q -- "-T $prefix/share/peltrax/flat.ld" "$work/page" ||
    { echo "peltrax-fold(1) does not name $prefix/share/peltrax/flat.ld"; grep -- '-T ' "$work/page"; exit 1; }
check_page_scripts "" "$work/page"
zcat "$prefix/share/man/man1/peltrax64.1.gz" | MANWIDTH=200 man -l - 2>/dev/null | col -bx \
    >"$work/page64"
check_page_scripts "" "$work/page64"
check_links "$doc"

# The placer header: from the include folder as before, from pkg-config's and from the folder of
# its own.
export PKG_CONFIG_PATH=$prefix/share/pkgconfig
[ "$(ls "$prefix/include/peltrax")" = peltrax_place.h ] ||
    { echo "include/peltrax holds: $(ls "$prefix/include/peltrax")"; exit 1; }
read -r -a cflags <<<"$(pkg-config --cflags peltrax)"
for flags in "-I $prefix/include" "${cflags[*]}" "-I $prefix/include/peltrax"; do
    read -r -a split <<<"$flags"
    cc -std=c99 "${split[@]}" -o "$work/place" "$doc/examples/place.c" ||
        { echo "place.c does not build with $flags"; exit 1; }
done
if command -v i686-w64-mingw32-gcc >/dev/null; then
    check_cross_header "$prefix/include" "$doc/examples" "$work" "${cflags[@]}"
fi
echo "cmake --install: pages name $prefix/share/peltrax; the header serves native and cross builds"

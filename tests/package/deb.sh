#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package, unpacked into a folder of its own: every program and manual page of the
# package, the placer header, the recipes, the CMake package, the examples, the copyright file
# and the changelog are in place and as Debian wants them; the installed program converts the
# bundled example and the installed placer places it; the manual pages name the linker scripts
# where the package has them, every link of the installed README and its pages leads to a file
# of the package, and a MinGW cross build takes the placer header from its folder of its own
# beside the system's headers; lintian finds nothing (when installed; under CI=true it must
# be).
#   deb.sh BUILD_DIR REPO VERSION "PROGRAM..." "PAGE..."
set -euo pipefail
build=$1 repo=$2 version=$3
. "$(dirname "$0")/installed.sh"
read -r -a programs <<<"$4"
read -r -a pages <<<"$5"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null
package=$(ls "$work"/packages/peltrax_*.deb)
[ "$(dpkg-deb --field "$package" Package)" = peltrax ]
[ "$(dpkg-deb --field "$package" Version)" = "$version" ] ||
    { echo "package version $(dpkg-deb --field "$package" Version), not $version"; exit 1; }
dpkg -x "$package" "$work/root"
root=$work/root doc=$work/root/usr/share/doc/peltrax

expected=(usr/include/peltrax/peltrax_place.h usr/include/peltrax_place.h usr/share/peltrax/peltrax.mk usr/share/peltrax/Peltrax.cmake
    usr/share/peltrax/peltrax-meson.py usr/lib/cmake/Peltrax/PeltraxConfig.cmake
    usr/lib/cmake/Peltrax/PeltraxConfigVersion.cmake usr/lib/cmake/Peltrax/PeltraxTargets.cmake
    usr/share/doc/peltrax/README.md usr/share/doc/peltrax/copyright
    usr/share/doc/peltrax/changelog.gz usr/share/doc/peltrax/examples/place.c
    usr/share/doc/peltrax/examples/blob.asm usr/share/doc/peltrax/examples/blob.obj
    usr/share/peltrax/flat.ld usr/share/peltrax/flat-elf.ld usr/share/peltrax/flat64.ld
    usr/share/peltrax/flat-elf64.ld usr/share/peltrax/peltrax-check.schema.json
    usr/share/doc/peltrax/examples/c/blob.h
    usr/share/doc/peltrax/examples/c/entry.c usr/share/doc/peltrax/examples/c/steps.c
    usr/share/doc/peltrax/examples/c/data.c usr/share/doc/peltrax/examples/host/host.c
    usr/share/doc/peltrax/examples/host/host_api.h usr/share/doc/peltrax/examples/elf/wide.c
    usr/share/doc/peltrax/examples/elf/mix.asm usr/share/doc/peltrax/examples/amd64/steps.asm
    usr/share/pkgconfig/peltrax.pc)
# The pages the README links, beside it as in the sources.
while IFS= read -r page; do
    expected+=("usr/share/doc/peltrax/$page")
done < <(cd "$repo" && ls doc/*.md doc/*.svg)
for program in "${programs[@]}"; do
    expected+=("usr/bin/$program")
    strings -a "$root/usr/bin/$program" | grep -Fx "$program $version" >/dev/null ||
        { echo "usr/bin/$program holds no version stamp \"$program $version\""; exit 1; }
done
for page in "${pages[@]}"; do
    expected+=("usr/share/man/man${page##*.}/$page.gz")
done
for file in "${expected[@]}"; do
    [ -f "$root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done

# peltrax.pc names the package's folders wherever it is unpacked.
[ "$(PKG_CONFIG_PATH=$root/usr/share/pkgconfig pkg-config --variable=flat_ld peltrax)" -ef \
    "$root/usr/share/peltrax/flat.ld" ] || { echo "peltrax.pc names another flat.ld"; exit 1; }

# Compressed as Debian wants: gzip -9 (the header's XFL byte 2), with no name or time stored.
for file in "${expected[@]}"; do
    case $file in
        *.gz)
            header=$(od -A n -t x1 -N 10 "$root/$file" | tr -d ' \n')
            [ "${header:6:2}" = 00 ] && [ "${header:8:8}" = 00000000 ] && [ "${header:16:2}" = 02 ] ||
                { echo "$file: not compressed with gzip -9n (header $header)"; exit 1; }
            ;;
    esac
done
for page in "${pages[@]}"; do
    man -l "$root/usr/share/man/man${page##*.}/$page.gz" 2>/dev/null | grep -q "peltrax $version" ||
        { echo "$page.gz does not render"; exit 1; }
done

# The pages name the package's own paths.
zcat "$root/usr/share/man/man1/peltrax-fold.1.gz" | MANWIDTH=200 man -l - 2>/dev/null | col -bx \
    >"$work/page"
grep -q -- "-T /usr/share/peltrax/flat.ld" "$work/page" ||
    { echo "peltrax-fold(1) does not name /usr/share/peltrax/flat.ld"; grep -- '-T ' "$work/page"; exit 1; }
check_page_scripts "$root" "$work/page"
zcat "$root/usr/share/man/man1/peltrax64.1.gz" | MANWIDTH=200 man -l - 2>/dev/null | col -bx \
    >"$work/page64"
check_page_scripts "$root" "$work/page64"
check_links "$doc"

# The copyright file holds the licence word for word; the changelog's latest entry is this version.
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
diff <(sed -n '/^License: /,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
    <(sed -e '$a\' "$repo/LICENSE") ||
    { echo "the copyright file does not hold LICENSE"; exit 1; }
latest=$(zcat "$doc/changelog.gz" | head -n 1)
[[ $latest == "peltrax ($version) "* ]] ||
    { echo "the changelog's latest entry is not $version: $latest"; exit 1; }

# The installed program converts the example; the installed placer, built from the installed
# header, places it.
cp "$doc/examples/blob.obj" "$work/"
(cd "$work" && root/usr/bin/peltrax blob.obj blob.bin blob.rel)
cmp "$work/blob.bin" "$repo/tests/data/blob.bin"
cmp "$work/blob.rel" "$repo/tests/data/blob.rel"
cc -std=c99 -I "$root/usr/include" -o "$work/place" "$doc/examples/place.c"
"$work/place" "$work/blob.bin" "$work/blob.rel" 0x00100000 "$work/placed.bin"
[ "$(xxd -s 0x0a -l 4 -p "$work/placed.bin")" = "28001000" ]

[ "$(cd "$work" && root/usr/bin/peltrax-check blob.obj | head -n 1)" = "blob.obj: converts" ]
# The installed fold folds a C object merged with the installed linker script, which the
# installed program then converts; the example host builds from the installed sources and header.
read -r -a cflags <<<"$(PKG_CONFIG_PATH=$root/usr/share/pkgconfig pkg-config --cflags peltrax)"
cc -std=c99 "${cflags[@]}" -o "$work/place" "$doc/examples/place.c"
if command -v i686-w64-mingw32-gcc >/dev/null; then
    i686-w64-mingw32-gcc -O2 -I "$root/usr/include/peltrax" -I "$doc/examples/host" \
        -o "$work/host.exe" "$doc/examples/host/host.c"
    (cd "$work" && i686-w64-mingw32-gcc -O2 -ffreestanding -fno-asynchronous-unwind-tables \
        -fno-stack-protector -mno-stack-arg-probe -fno-tree-loop-distribute-patterns \
        -I "$doc/examples/host" -c "$doc"/examples/c/*.c &&
        i686-w64-mingw32-ld -r -T "$root/usr/share/peltrax/flat.ld" -o c.obj entry.o steps.o data.o &&
        root/usr/bin/peltrax-fold c.obj c.obj >/dev/null && root/usr/bin/peltrax c.obj c.bin c.rel)
fi
# The same through the ELF path, with the system's GCC and the installed ELF linker script; the
# example host builds for 32-bit Linux from the installed sources too.
if command -v ld >/dev/null && gcc -m32 -E -x c /dev/null >/dev/null 2>&1; then
    mkdir "$work/elf"
    gcc -m32 -O2 -I "$root/usr/include" -I "$doc/examples/host" -o "$work/elf/host" \
        "$doc/examples/host/host.c"
    (cd "$work/elf" && gcc -m32 -fno-pic -O2 -ffreestanding -fno-asynchronous-unwind-tables \
        -fno-stack-protector -mincoming-stack-boundary=2 -fno-tree-loop-distribute-patterns \
        -I "$doc/examples/host" -c "$doc"/examples/c/*.c &&
        ld -m elf_i386 -r -T "$root/usr/share/peltrax/flat-elf.ld" -o c.o entry.o steps.o data.o &&
        ../root/usr/bin/peltrax-fold c.o c.obj >/dev/null && ../root/usr/bin/peltrax c.obj c.bin c.rel &&
        ./host c.bin c.rel 32 system >host.out)
    grep -q '^returned -1$' "$work/elf/host.out" || { echo "the ELF-built blob did not run"; exit 1; }
fi

# The cross build with the system's headers in the include folder, as where the package is
# installed: last, for it fills the unpacked include folder with them.
if command -v i686-w64-mingw32-gcc >/dev/null; then
    check_cross_header "$root/usr/include" "$doc/examples" "$work" "${cflags[@]}"
fi

if command -v lintian >/dev/null; then
    # Errors and warnings fail; each override the package carries says why in its own file.
    lintian --fail-on error,warning --display-info "$package" >"$work/lintian" 2>&1 ||
        { cat "$work/lintian"; echo "lintian finds fault"; exit 1; }
    [ ! -s "$work/lintian" ] || { echo "lintian says:"; cat "$work/lintian"; }
    checked="lintian $(lintian --version | awk '{ print $2 }'): clean"
elif [ "${CI:-}" = true ]; then
    echo "CI: lintian is not installed"; exit 1
else
    checked="lintian is not installed (apt-get install lintian): not checked"
fi
echo "$(basename "$package"), $(stat -c %s "$package") bytes: installs, converts and places the example; $checked"

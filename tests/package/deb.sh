#!/usr/bin/env bash
# The Debian package, unpacked into a folder of its own: the installed programs convert and check
# the bundled example, and the manual pages, the placer header and the recipes are in place.
#   deb.sh BUILD_DIR REPO
set -euo pipefail
build=$1 repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >/dev/null
package=$(ls "$work"/packages/peltrax_*.deb)
dpkg-deb --info "$package" | grep -q "Package: peltrax"
dpkg -x "$package" "$work/root"
for file in usr/bin/peltrax usr/bin/peltrax-check usr/share/man/man1/peltrax.1 \
    usr/share/man/man1/peltrax-check.1 usr/include/peltrax_place.h \
    usr/share/peltrax/peltrax.mk usr/share/peltrax/Peltrax.cmake usr/share/doc/peltrax/README.md; do
    [ -f "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
cp "$repo/examples/blob.obj" "$work/"
(cd "$work" && root/usr/bin/peltrax blob.obj blob.bin blob.rel)
cmp "$work/blob.bin" "$repo/tests/data/blob.bin"
cmp "$work/blob.rel" "$repo/tests/data/blob.rel"
[ "$(cd "$work" && root/usr/bin/peltrax-check blob.obj | head -n 1)" = "blob.obj: converts" ]
man -l "$work/root/usr/share/man/man1/peltrax.1" 2>/dev/null | grep -q "PELTRAX(1)"
man -l "$work/root/usr/share/man/man1/peltrax-check.1" 2>/dev/null | grep -q "PELTRAX-CHECK(1)"
echo "$(basename "$package"), $(stat -c %s "$package") bytes: installs, converts and checks the example, manual pages render"

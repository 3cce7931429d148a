#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The configure step says which kind of program it builds, and the Debian package is refused
# when the build fell back from the C-library-free kind for want of musl's GCC specs: each
# configured in a build folder of its own from the sources, the specs hidden from the second by
# a find root that holds nothing, as on a machine without musl-tools.
#   kind.sh REPO
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
configure() {
    local folder=$1
    shift
    cmake -S "$repo" -B "$work/$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        "$@" >"$work/$folder.out" 2>&1 || { cat "$work/$folder.out"; exit 1; }
    grep '^-- peltrax: the programs are linked ' "$work/$folder.out" | sed 's/^-- //' || true
}

said=$(configure default)
[ -n "$said" ] || { echo "the configure step does not say which kind it builds"; exit 1; }
if [ "$(uname -m)" = x86_64 ] && [ -f /usr/lib/x86_64-linux-musl/musl-gcc.specs ]; then
    [ "$said" = "peltrax: the programs are linked statically, with no C library (PELTRAX_BARE)" ] ||
        { echo "with musl-tools: $said"; exit 1; }
fi

said=$(configure fallback -DCMAKE_FIND_ROOT_PATH="$work/nothing" -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY)
[[ $said == *"against the system's C library, not the default kind"*"(Debian: musl-tools)" ]] ||
    { echo "without musl's specs: $said"; exit 1; }
status=0
(cd "$work/fallback" && cpack -G DEB -B "$work/packages") >"$work/cpack.out" 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "the package of the fallback build was made"; exit 1; }
grep -q "peltrax: the Debian package holds the programs linked with no C library" "$work/cpack.out" ||
    { echo "cpack refused otherwise:"; cat "$work/cpack.out"; exit 1; }
! ls "$work"/packages/*.deb >/dev/null 2>&1 || { echo "a package was left"; exit 1; }
echo "the configure step says the kind it builds; the package of a fallback build is refused"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What every install kind must hold true of itself, sourced by the test of each (install.sh for
# cmake --install, deb.sh, zip.sh).

# Every relative link of the installed README and its pages (Markdown's [text](target) and
# ![text](target), an anchor after # aside) names a file or folder that the install holds, so
# that a reader of the installed docs can follow each one.
#   check_links DOC_DIR
check_links() {
    local docs=$1 page target count=0 broken=0
    while IFS= read -r page; do
        while IFS= read -r target; do
            count=$((count + 1))
            [ -e "$(dirname "$page")/${target%%#*}" ] ||
                { echo "${page#"$docs"/}: links to $target, which the install does not hold"; broken=1; }
        done < <(perl -0777 -ne 'while (/\]\(([^)\s]+)\)/g) { print "$1\n" }' "$page" |
            grep -v -E '^[a-z]+:|^#')
    done < <(find "$docs" -name '*.md')
    [ "$count" -gt 0 ] || { echo "no relative link in $docs"; return 1; }
    [ "$broken" -eq 0 ] || return 1
    echo "$count relative links of the installed docs, each to a file of the install"
}

# Each linker script that the page's examples name (ld -T PATH) is where the install put it:
# ROOT is the folder the install lies in (a DESTDIR, the unpacked package), empty for none.
#   check_page_scripts ROOT PAGE_TEXT_FILE
check_page_scripts() {
    local root=$1 text=$2 script count=0
    while IFS= read -r script; do
        count=$((count + 1))
        [ -f "$root/$script" ] ||
            { echo "the page names $script, which the install does not hold"; return 1; }
    done < <(grep -o -E -- '-T [^ ]*share/peltrax/[^ ]+' "$text" | sed 's/^-T //')
    [ "$count" -ge 2 ] || { echo "the page names $count linker scripts, not both of its"; return 1; }
}

# The placer header's folder that CFLAGS name holds nothing but the package's header, and MinGW
# builds the example host with it while the system's own headers stand in the include folder
# above it, as on a system the package is installed in: a cross build names the folder of its
# own and never sees them.
#   check_cross_header INCLUDE_DIR EXAMPLES_DIR WORK CFLAGS...
check_cross_header() {
    local include=$1 examples=$2 work=$3 entry
    shift 3
    for entry in /usr/include/*; do
        [ -e "$include/$(basename "$entry")" ] || ln -s "$entry" "$include/"
    done
    i686-w64-mingw32-gcc -O2 "$@" -I "$examples/host" -o "$work/cross-host.exe" \
        "$examples/host/host.c" 2>"$work/cross.err" ||
        { echo "MinGW does not build the host with $*:"; head -n 5 "$work/cross.err"; return 1; }
}

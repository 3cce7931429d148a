#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file carries the licence's SPDX line in its first three lines:
#
#   bash scripts/spdx.sh check [REPO]   lists the source files without it; fails if there is one
#   bash scripts/spdx.sh add [REPO]     adds it to each of them, as a comment of the file's own
#                                       kind (after a #! line or an XML declaration); files
#                                       that have it are left alone
#
# Source files are the repository's files (git's list, or every file outside build/ and .git
# where there is no git) of the kinds below, found by name: C and C++, CMake, shell, Make,
# Python, NASM and GNU as, manual pages, resource scripts and manifests, templates (NAME.in, of
# the kind of NAME), and any file that starts with #!. Data (objects, corpora, dictionaries,
# expected outputs) and texts (Markdown, JSON, LICENSE) are not.
set -euo pipefail
mode=${1:-} repo=${2:-$(dirname "$0")/..}
cd "$repo"
line='SPDX-License-Identifier: MIT'

# The comment that carries the line in a file of this name, or nothing for a file that is no
# source file.
comment_for() {
    local name=${1##*/}
    name=${name%.in}
    case $name in
        *.c) echo "/* $line */" ;;
        *.h) if [ "$(head -c 2 "$1")" = '/*' ]; then echo "/* $line */"; else echo "// $line"; fi ;;
        *.cpp | *.rc) echo "// $line" ;;
        CMakeLists.txt | meson.build | *.cmake | *.sh | *.mk | *.py | *.s) echo "# $line" ;;
        *.asm) echo "; $line" ;;
        *.[1-8]) echo ".\\\" $line" ;;
        *.manifest) echo "<!-- $line -->" ;;
        *) [ "$(head -c 2 "$1" | tr -d '\000')" = '#!' ] && echo "# $line" ;;
    esac
    return 0
}

files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard
    else
        find . -path ./build -prune -o -path ./.git -prune -o -type f -print | sed 's|^\./||'
    fi
}

missing=()
while IFS= read -r file; do
    [ -f "$file" ] || continue
    comment=$(comment_for "$file")
    [ -n "$comment" ] || continue
    head -n 3 "$file" | grep -Fq "$line" || missing+=("$file")
done < <(files | sort)

case $mode in
    check)
        if [ ${#missing[@]} -ne 0 ]; then
            echo "${#missing[@]} source files without \"$line\" (bash scripts/spdx.sh add adds it):"
            printf '  %s\n' "${missing[@]}"
            exit 1
        fi
        echo "every source file carries \"$line\""
        ;;
    add)
        for file in "${missing[@]}"; do
            comment=$(comment_for "$file")
            comment=${comment//\\/\\\\}  # sed's text takes a backslash as an escape
            first=$(head -n 1 "$file")
            if [[ $first == '#!'* || $first == '<?xml'* ]]; then
                # sed's a command: the comment as the second line.
                sed -i "1a\\
$comment" "$file"
            else
                sed -i "1i\\
$comment" "$file"
            fi
            echo "added: $file"
        done
        ;;
    *)
        echo "usage: spdx.sh check|add [REPO]"
        exit 2
        ;;
esac

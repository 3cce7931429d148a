#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fold replaces OUTPUT by its name, its symbolic links followed by name, and creates no file
# under a name the user did not give:
#   --race    while the fold is held between its open of OUTPUT and the replace (strace stops it
#             with SIGSTOP at that open; nothing waits on a clock but for the stop itself),
#             another process moves a file onto OUTPUT, or removes it; continued, the fold
#             replaces OUTPUT and leaves no other file (a name read from /proc would have been
#             "OUTPUT (deleted)")
#   --no-proc in a mount name space of its own with /proc hidden: an earlier OUTPUT, the
#             in-place idiom (OUTPUT is INPUT) and a link to the file replaced
#   --acl     a POSIX ACL of OUTPUT is kept, and no access widened
#   fold_replace.sh --race|--no-proc|--acl FOLD OBJECT
# A system that cannot give the test what it needs (strace, a mount name space, ACLs on the test
# folder's file system) skips it (77), unless CI=true, where it fails.
set -eu
mode=$1
fold=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
object=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
skip() {
    echo "$*"
    [ "${CI:-}" = true ] && exit 1
    exit 77
}
# The folded object of the input, as a plain run writes it.
"$fold" "$object" expected.obj >/dev/null || { echo "the fold refuses $object"; exit 1; }

# The files of the folder, but for the expected object and the run's output.
listing() {
    ls -A | grep -v -x -e expected.obj -e out.txt | tr '\n' ' '
}

case $mode in
--race)
    command -v strace >/dev/null || skip "strace is not installed"
    for change in move remove; do
        rm -f o.obj other.obj
        echo earlier >o.obj
        echo other >other.obj
        # The fold opens the input first, then OUTPUT, to learn what it is: it is stopped there.
        strace -f -qq -o /dev/null -e trace=openat -e inject=openat:signal=SIGSTOP:when=2 \
            "$fold" "$object" o.obj >out.txt 2>&1 &
        tracer=$!
        held=
        for _ in $(seq 1 1200); do
            held=$(pgrep -P "$tracer" || true)
            [ -n "$held" ] && [ "$(awk '{ print $3 }' "/proc/$held/stat" 2>/dev/null)" = t ] &&
                break
            held=
            sleep 0.05
        done
        if [ -z "$held" ]; then
            kill "$tracer" 2>/dev/null || true
            fail "$change: the fold was never held"
            continue
        fi
        if [ "$change" = move ]; then
            mv other.obj o.obj
        else
            rm o.obj
        fi
        kill -CONT "$held"
        status=0
        wait "$tracer" || status=$?
        [ "$status" -eq 0 ] || fail "$change: status $status: $(cat out.txt)"
        cmp -s o.obj expected.obj || fail "$change: o.obj is not the folded object"
        expect="o.obj "
        [ "$change" = remove ] && expect="o.obj other.obj "
        [ "$(listing)" = "$expect" ] || fail "$change: the folder holds $(listing)"
    done
    ;;
--no-proc)
    unshare -m --propagation private true 2>/dev/null || skip "no mount name space can be made"
    cp "$object" in.obj
    echo earlier >o.obj
    cp "$object" target.obj
    ln -s target.obj link.obj
    # /proc hidden under an empty file system, as in a sandbox without it.
    unshare -m --propagation private sh -c '
        mount -t tmpfs tmpfs /proc || exit 125
        "$1" in.obj o.obj && "$1" in.obj in.obj && "$1" target.obj link.obj' sh "$fold" \
        >out.txt 2>&1 || status=$?
    [ "${status:-0}" -ne 125 ] || skip "/proc cannot be hidden here"
    [ "${status:-0}" -eq 0 ] || fail "status ${status:-0}: $(cat out.txt)"
    cmp -s o.obj expected.obj || fail "o.obj is not the folded object"
    cmp -s in.obj expected.obj || fail "in.obj folded in place is not the folded object"
    [ -L link.obj ] && [ "$(readlink link.obj)" = target.obj ] || fail "the link did not stay"
    cmp -s target.obj expected.obj || fail "the file the link names is not the folded object"
    [ "$(listing)" = "in.obj link.obj o.obj target.obj " ] || fail "the folder holds $(listing)"
    ;;
--acl)
    command -v setfacl >/dev/null || skip "setfacl is not installed (Debian: acl)"
    echo earlier >o.obj
    chmod 640 o.obj
    setfacl -m u:1234:rw,g::r,m::rw o.obj 2>/dev/null ||
        skip "the file system of $work takes no ACL"
    before=$(getfacl -c o.obj)
    "$fold" "$object" o.obj >out.txt || fail "status $?: $(cat out.txt)"
    cmp -s o.obj expected.obj || fail "o.obj is not the folded object"
    after=$(getfacl -c o.obj)
    [ "$after" = "$before" ] || fail "the ACL was $before; it is $after"
    # A file without an ACL gets none from the folder's default ACL: no access it never gave.
    mkdir inherits
    setfacl -d -m u:1234:rwx inherits
    echo earlier >inherits/p.obj
    setfacl -b inherits/p.obj
    chmod 640 inherits/p.obj
    before=$(getfacl -c inherits/p.obj)
    "$fold" "$object" inherits/p.obj >out.txt || fail "status $?: $(cat out.txt)"
    after=$(getfacl -c inherits/p.obj)
    [ "$after" = "$before" ] || fail "the file without an ACL was $before; it is $after"
    ;;
esac
[ "$failed" -eq 0 ] || exit 1
echo "$mode: the fold replaced OUTPUT by its name, and made no other file"

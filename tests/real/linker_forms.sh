#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Objects whose meaning a linker settles, against GNU ld. The fold must give what ld links of
# the object, or refuse it where ld refuses it or where no rewriting keeps what ld links:
#   a weak function of C whose default the linker script merges into .flat (placed as ld links
#   it), and one whose default stays beside .flat (refused, the line says it is weak);
#   a section's own symbol (storage class 104) with a value, which ld does not read;
#   a relocation that names an auxiliary record, which ld -r refuses (and ld leaves unrelocated);
#   the section's data over its own relocation records, which ld links as data.
#   linker_forms.sh PLACE SOURCES FOLD CHECK COMMAND...
#   (PLACE: examples/place.c built; SOURCES: the repository; COMMAND: the converter, after its
#   runner if any, which runs the fold and the checker too)
set -euo pipefail
place=$1 sources=$2 fold=$3 check=$4
shift 4
converter=${*: -1}
runner=("${@:1:$#-1}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Little-endian fields of a file: read, and written in place.
u32() { od -A n -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
put() {
    local file=$1 at=$2 value=$3 size=$4 i
    for ((i = 0; i < size; i++)); do
        printf "\\x$(printf %02x $(((value >> (8 * i)) & 0xFF)))"
    done | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
}

# The index of the symbol NAME (objdump -t's number), and the offset of its record.
symbol_index() {
    i686-w64-mingw32-objdump -t "$1" |
        awk -v n="$2" '$NF == n { gsub(/[^0-9]/, "", $2); print $2; exit }'
}
symbol_record() { echo $(($(u32 "$1" 8) + 18 * $(symbol_index "$1" "$2"))); }
# The offset of .flat's section header: objdump -h numbers the sections from 0.
flat_header() {
    local index
    index=$(i686-w64-mingw32-objdump -h "$1" | awk '$2 == ".flat" { print $1 }')
    echo $((20 + $(od -A n -t u2 -j 16 -N 2 "$1" | tr -d ' ') + 40 * index))
}

# Runs a program of the tool (after the runner) in the work folder: status, run.out.
run() {
    set +e
    (cd "$work" && "${runner[@]}" "$@" >"$work/run.out" 2>"$work/run.err")
    status=$?
    set -e
    [ ! -s "$work/run.err" ] || fail "$*: wrote to stderr: $(cat "$work/run.err")"
}

# GNU ld links the section alone at the base; objcopy gives its bytes. Sets ld_status.
linked_at() {
    printf 'SECTIONS {\n  .flat %s : { *(.flat) }\n  /DISCARD/ : { *(*) }\n}\n' "$2" \
        >"$work/link.ld"
    set +e
    i686-w64-mingw32-ld --image-base=0 -e 0 -T "$work/link.ld" -o "$work/linked.exe" "$1" \
        2>"$work/ld.err"
    ld_status=$?
    set -e
    [ "$ld_status" -ne 0 ] || i686-w64-mingw32-objcopy -O binary -j .flat "$work/linked.exe" "$3"
}

# The object folded, converted and placed at each base is what ld links of it there.
folds_as_linked() {
    local name=$1 base
    cp "$2" "$work/in.obj"
    run "$fold" in.obj folded.obj
    [ "$status" -eq 0 ] || fail "$name: the fold gave status $status: $(cat "$work/run.out")"
    run "$converter" folded.obj out.bin out.rel
    [ "$status" -eq 0 ] ||
        fail "$name folded: the converter gave status $status: $(cat "$work/run.out")"
    for base in 0x00001000 0x00400000 0x7fff0000; do
        linked_at "$work/in.obj" "$base" "$work/linked.bin"
        [ "$ld_status" -eq 0 ] || fail "$name: ld does not link it: $(cat "$work/ld.err")"
        head -c "$(stat -c %s "$work/out.bin")" "$work/linked.bin" >"$work/linked.cut"
        "$place" "$work/out.bin" "$work/out.rel" "$base" "$work/placed.bin"
        cmp "$work/placed.bin" "$work/linked.cut" ||
            fail "$name, at $base: the placed image differs from GNU ld's link"
    done
}

# The object refused by the fold, with the line given, and nothing written.
fold_refuses() {
    local name=$1 line=$3
    cp "$2" "$work/in.obj"
    rm -f "$work/folded.obj"
    run "$fold" in.obj folded.obj
    [ "$status" -eq 2 ] && [ ! -e "$work/folded.obj" ] ||
        fail "$name: the fold gave status $status: $(cat "$work/run.out")"
    grep -qF -- "$line" "$work/run.out" || fail "$name: no line \"$line\": $(cat "$work/run.out")"
}

# The weak function of C: its default in .flat, and beside it.
cflags=(-O2 -ffreestanding -fno-asynchronous-unwind-tables -I "$sources/examples/host")
for variant in in-flat elsewhere; do
    defines=()
    [ "$variant" = in-flat ] || defines=(-DDEFAULT_ELSEWHERE)
    i686-w64-mingw32-gcc "${cflags[@]}" "${defines[@]}" -c "$sources/tests/placed/c/weak.c" \
        -o "$work/weak.o"
    i686-w64-mingw32-ld -r -T "$sources/recipes/flat.ld" -o "$work/weak-$variant.obj" "$work/weak.o"
    # The auxiliary record after the weak external names the default.
    weak=$(symbol_record "$work/weak-$variant.obj" _helper)
    [ "$(u32 "$work/weak-$variant.obj" $((weak + 18)))" -eq \
      "$(symbol_index "$work/weak-$variant.obj" .weak._helper._entry)" ] ||
        fail "weak ($variant): ld -r's index of the default no longer names it"
done
folds_as_linked "weak function, its default in .flat" "$work/weak-in-flat.obj"
echo "ok weak function, its default in .flat: placed as ld links it at 3 bases"
# The checker says that the fold takes the default, and counts the reference among those the
# fold resolves.
cp "$work/weak-in-flat.obj" "$work/in.obj"
run "$check" in.obj
grep -qF -- "(weak external): a weak symbol (IMAGE_SYM_CLASS_WEAK_EXTERNAL) whose default is \
defined inside .flat; peltrax-fold points the reference at the default" "$work/run.out" ||
    fail "weak function, its default in .flat: the checker's line: $(cat "$work/run.out")"
grep -qF -- " resolved by peltrax-fold, 0 that no load-address fix-up serves" "$work/run.out" ||
    fail "weak function, its default in .flat: the checker's count: $(cat "$work/run.out")"
echo "ok weak function, its default in .flat: the checker says the fold takes the default"
linked_at "$work/weak-elsewhere.obj" 0x00400000 "$work/linked.bin"
[ "$ld_status" -eq 0 ] || fail "weak function, its default elsewhere: ld does not link it"
fold_refuses "weak function, its default elsewhere" "$work/weak-elsewhere.obj" \
    "IMAGE_REL_I386_REL32 against '_helper' (weak external): a weak symbol"
echo "ok weak function, its default beside .flat: ld links it there, the fold refuses it as weak"

# An object of GNU as: references to the section's start plus 4 and plus 8, through the
# section's own symbol.
cat >"$work/forms.s" <<'EOF'
.section .flat,"xr"
    .long .flat + 4
    .long .flat + 8
    .long 0
    .ascii "2CUT"
EOF
i686-w64-mingw32-as -o "$work/forms.obj" "$work/forms.s"
section=$(symbol_record "$work/forms.obj" .flat)
header=$(flat_header "$work/forms.obj")
records=$(u32 "$work/forms.obj" $((header + 24)))
[ "$(u32 "$work/forms.obj" $((records + 4)))" -eq "$(symbol_index "$work/forms.obj" .flat)" ] ||
    fail "GNU as no longer refers to the section's own symbol"

# The section's symbol as storage class 104 with the value 0x10: ld takes the section's start.
cp "$work/forms.obj" "$work/class104.obj"
put "$work/class104.obj" $((section + 8)) 0x10 4
put "$work/class104.obj" $((section + 16)) 104 1
folds_as_linked "section symbol of class 104 with a value" "$work/class104.obj"
linked_at "$work/class104.obj" 0x00400000 "$work/linked.bin"
[ "$(u32 "$work/linked.bin" 0)" -eq $((0x00400000 + 4)) ] || fail "class 104: ld reads the value"
echo "ok section symbol of class 104 with a value: placed as ld links it, which ignores the value"

# The first relocation names the auxiliary record after the section's symbol.
cp "$work/forms.obj" "$work/auxiliary.obj"
put "$work/auxiliary.obj" $((records + 4)) $(($(symbol_index "$work/forms.obj" .flat) + 1)) 4
i686-w64-mingw32-ld -r -o "$work/relinked.obj" "$work/auxiliary.obj" 2>"$work/ld.err" &&
    fail "a relocation naming an auxiliary record: ld -r takes it"
grep -q "refers to symbol \`no symbol'" "$work/ld.err" ||
    fail "a relocation naming an auxiliary record: ld -r says otherwise: $(cat "$work/ld.err")"
linked_at "$work/auxiliary.obj" 0x00400000 "$work/linked.bin"
[ "$ld_status" -eq 0 ] && [ "$(u32 "$work/linked.bin" 0)" -eq 4 ] ||
    fail "a relocation naming an auxiliary record: ld now relocates the field"
auxiliary=$(($(symbol_index "$work/forms.obj" .flat) + 1))
fold_refuses "a relocation naming an auxiliary record" "$work/auxiliary.obj" \
    "in.obj: relocation 0 names symbol $auxiliary, an auxiliary record"
run "$check" in.obj
grep -qF "in.obj: relocation 0 names symbol" "$work/run.out" ||
    fail "a relocation naming an auxiliary record: the checker does not say: $(cat "$work/run.out")"
echo "ok a relocation naming an auxiliary record: ld -r refuses it (ld leaves the field as it" \
    "stands), and the fold and the checker say it is damaged"

# LLVM's object, whose references to labels the fold rewrites: the section's data reaches over
# its relocation records, which follow it.
object=$sources/tests/real/llvm/small.obj
cp "$object" "$work/overlap.obj"
header=$(flat_header "$object")
data=$(u32 "$object" $((header + 20)))
records=$(u32 "$object" $((header + 24)))
count=$(od -A n -t u2 -j $((header + 32)) -N 2 "$object" | tr -d ' ')
[ "$records" -ge "$data" ] || fail "LLVM no longer puts the records after the data"
size=$((records + 10 * count - data))
put "$work/overlap.obj" $((header + 16)) "$size" 4
linked_at "$work/overlap.obj" 0x00400000 "$work/linked.bin"
[ "$ld_status" -eq 0 ] && [ "$(stat -c %s "$work/linked.bin")" -eq "$size" ] ||
    fail "data over the records: ld does not link them as data"
fold_refuses "data over the records" "$work/overlap.obj" \
    "in.obj: the data of .flat lies over its relocation records or the headers"
echo "ok the section's data over its relocation records: ld links them as data, the fold refuses"

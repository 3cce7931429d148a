#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The recipes say why: under Make, CMake and Meson's step, a refused conversion prints
# peltrax-check's report of the object before the line that names it; a conversion with notices
# succeeds and prints them as warnings, or fails and removes its outputs when the user asks
# notices to fail the build; and without a checker a refusal says there is no report. Folded
# first, an ELF object's constructors, which its folded object no longer holds, are the fold's
# notices, warnings in the same way; and an object of GCC's LTO bytecode, which peltrax converts
# and the checker refuses, fails the build with the checker's report and leaves no output.
#   reports.sh PELTRAX PELTRAX_CHECK REPO PELTRAX_FOLD PELTRAX64
set -euo pipefail
peltrax=$1 check=$2 repo=$3 fold=$4 peltrax64=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}
# What each log must hold: the checker's verdict and a refused relocation before the recipe's
# own line, or the notices and the warning after them.
refused_verdict='refused with "No relocations found." (status 2)'
refused_line="(.flat+0x1): at 'entry'+0x1: IMAGE_REL_I386_DIR32 against '.data' (.data)"
notice_line="(.flat+0x10): at 'notes'+0x0: field at or after the cut at 0xc"
warning='warning: peltrax-check notices (status 1)'
expect_refusal() {  # recipe log final-line-pattern
    grep -qF "$refused_verdict" "$2" && grep -qF "$refused_line" "$2" ||
        fail "$1: no report of the refused object: $(cat "$2")"
    # The report comes before the line that names the object.
    [ "$(grep -nF "$refused_verdict" "$2" | cut -d: -f1)" -lt "$(grep -n "$3" "$2" | cut -d: -f1)" ] ||
        fail "$1: the report does not come before the failure line: $(cat "$2")"
}
expect_notices() {  # recipe log
    grep -qF "$notice_line" "$2" && grep -qF "$warning" "$2" ||
        fail "$1: the notices are not told: $(cat "$2")"
    ! grep -q "failing as" "$2" || fail "$1: the notices failed the build: $(cat "$2")"
}
objects() {  # folder
    mkdir -p "$1"
    cp "$repo/tests/real/mistakes/nasm-sections.obj" "$1/refused.obj"
    cp "$repo/tests/real/mistakes/nasm-after-cut.obj" "$1/notices.obj"
}

# Make.
objects "$work/make"
printf 'include %s/recipes/peltrax.mk\n' "$repo" >"$work/make/Makefile"
cd "$work/make"
run_make() {
    make -s PELTRAX="$peltrax" PELTRAX_CHECK="$check" "$@" >log 2>&1
}
! run_make refused.bin || fail "make converted a refused object"
expect_refusal make log '^refused.obj: No relocations found. (peltrax status 2)$'
run_make notices.bin || fail "make: notices failed the build: $(cat log)"
expect_notices make log
[ -s notices.bin ] && [ -s notices.rel ] || fail "make: the outputs of a conversion with notices"
rm notices.bin notices.rel
! run_make PELTRAX_NOTICES_FAIL=yes notices.bin || fail "make: PELTRAX_NOTICES_FAIL did not fail"
grep -qF "notices.obj: $warning; failing as PELTRAX_NOTICES_FAIL asks" log || fail "make: $(cat log)"
[ ! -e notices.bin ] && [ ! -e notices.rel ] || fail "make: outputs left after notices failed"
! make -s PELTRAX="$peltrax" PELTRAX_CHECK=no-such-checker refused.bin >log 2>&1 ||
    fail "make converted a refused object"
grep -qx "refused.obj: no report: no-such-checker not found (PELTRAX_CHECK names it)" log ||
    fail "make without a checker: $(cat log)"
# A makefile whose shell stops at a failed command (.POSIX: runs it with -e): the same lines.
printf '.POSIX:\ninclude %s/recipes/peltrax.mk\n' "$repo" >posix.mk
rm -f notices.bin notices.rel
make -s -f posix.mk PELTRAX="$peltrax" PELTRAX_CHECK="$check" notices.bin >log 2>&1 ||
    fail "make under sh -e: notices failed the build: $(cat log)"
expect_notices "make under sh -e" log
! make -s -f posix.mk PELTRAX="$peltrax" PELTRAX_CHECK="$check" refused.bin >log 2>&1 ||
    fail "make under sh -e converted a refused object"
expect_refusal "make under sh -e" log '^refused.obj: No relocations found. (peltrax status 2)$'
# A checker given as a command of two words (a runner, then the program), as PELTRAX may be.
! make -s PELTRAX="$peltrax" PELTRAX_CHECK="env $check" refused.bin >log 2>&1 ||
    fail "make converted a refused object"
expect_refusal "make with a runner" log '^refused.obj: No relocations found. (peltrax status 2)$'
echo "ok make"

# CMake.
objects "$work/cmake/src"
cat >"$work/cmake/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(reports NONE)
list(APPEND CMAKE_MODULE_PATH "$repo/recipes")
include(Peltrax)
peltrax_convert(\${WHICH}_image \${WHICH}.obj)
CMAKE
run_cmake() {  # which [options...]
    local which=$1
    shift
    cmake -S "$work/cmake/src" -B "$work/cmake/$which" -G Ninja -DWHICH="$which" \
        -DPELTRAX_EXECUTABLE="$peltrax" -DPELTRAX_CHECK_EXECUTABLE="$check" "$@" >/dev/null &&
        cmake --build "$work/cmake/$which" >"$work/cmake/log" 2>&1
}
! run_cmake refused || fail "cmake converted a refused object"
expect_refusal cmake "$work/cmake/log" 'refused.obj: No relocations found. (peltrax status 2); outputs removed$'
run_cmake notices || fail "cmake: notices failed the build: $(cat "$work/cmake/log")"
expect_notices cmake "$work/cmake/log"
[ -s "$work/cmake/notices/notices.bin" ] || fail "cmake: no output of a conversion with notices"
rm "$work/cmake/notices/notices.bin"
! run_cmake notices -DPELTRAX_NOTICES_FAIL=ON || fail "cmake: PELTRAX_NOTICES_FAIL did not fail"
grep -qF "$warning; failing as PELTRAX_NOTICES_FAIL asks; outputs removed" "$work/cmake/log" ||
    fail "cmake: $(cat "$work/cmake/log")"
[ ! -e "$work/cmake/notices/notices.rel" ] || fail "cmake: outputs left after notices failed"
! run_cmake refused -DPELTRAX_CHECK_EXECUTABLE= -DPELTRAX_NOTICES_FAIL=OFF ||
    fail "cmake converted a refused object"
grep -q "refused.obj: no report: peltrax-check not found (PELTRAX_CHECK_EXECUTABLE names it)$" \
    "$work/cmake/log" || fail "cmake without a checker: $(cat "$work/cmake/log")"
echo "ok cmake"

# Meson's step.
objects "$work/meson"
mkdir "$work/meson/out"
step() {
    python3 "$repo/recipes/peltrax-meson.py" "$@" 2>"$work/meson/log"
}
cd "$work/meson"
! step --check "$check" "$peltrax" refused.obj out/refused.bin out/refused.rel ||
    fail "the step converted a refused object"
expect_refusal meson log '^refused.obj: No relocations found. (peltrax status 2); outputs removed$'
step --check "$check" "$peltrax" notices.obj out/notices.bin out/notices.rel ||
    fail "the step: notices failed the build: $(cat log)"
expect_notices meson log
! step --check "$check" --notices-fail "$peltrax" notices.obj out/notices.bin out/notices.rel ||
    fail "the step: --notices-fail did not fail"
grep -qF "notices.obj: $warning; failing as --notices-fail asks; outputs removed" log ||
    fail "the step: $(cat log)"
[ ! -e out/notices.bin ] && [ ! -e out/notices.rel ] || fail "the step: outputs left after notices failed"
! step --check "$work/no-such-checker" "$peltrax" refused.obj out/refused.bin out/refused.rel ||
    fail "the step converted a refused object"
grep -qx "refused.obj: no report: $work/no-such-checker cannot be run" log ||
    fail "the step without a checker: $(cat log)"
echo "ok meson: every recipe prints the checker's report of a refusal and its notices"

# The fold's notices and the checker's refusal of a converted object, under each recipe: the
# line each ends with, with the fold first or not (a case per line: name, object, fold, the last
# line of a warning, or of a failure with PELTRAX_NOTICES_FAIL, which leaves no output).
ctors_notice="constructor.o: the object has constructors or destructors (.init_array, 4 bytes)"
lto_notice="gcc-lto.obj: the object holds GCC's LTO bytecode"
cp "$repo/tests/real/elf/constructor.o" "$repo/tests/real/mistakes/gcc-lto.obj" "$work/"
# judge RECIPE LOG STATUS WANTED-STATUS NOTICE LAST-LINE OUTPUT...
judge() {
    local recipe=$1 log=$2 status=$3 wanted=$4 notice=$5 last=$6
    shift 6
    if [ "$wanted" = 0 ]; then
        [ "$status" -eq 0 ] || fail "$recipe: failed: $(cat "$log")"
        [ -s "$1" ] || fail "$recipe: no output"
    else
        [ "$status" -ne 0 ] || fail "$recipe: succeeded: $(cat "$log")"
        for output in "$@"; do
            [ ! -e "$output" ] || fail "$recipe: $output left after a failure"
        done
    fi
    grep -qF "$notice" "$log" && grep -q "$last" "$log" ||
        fail "$recipe: not '$notice' then '$last': $(cat "$log")"
    [ "$(grep -nF "$notice" "$log" | head -n 1 | cut -d: -f1)" -lt "$(grep -n "$last" "$log" | cut -d: -f1)" ] ||
        fail "$recipe: the notice does not come before '$last': $(cat "$log")"
}
ctors_warning='constructor.o: warning: peltrax-fold notices$'
ctors_failure='constructor.o: warning: peltrax-fold notices; failing as .* asks'
lto_failure='gcc-lto.obj: converted, but peltrax-check refuses it (peltrax-check status 2)'

mkdir "$work/fold-make"
cp "$work/constructor.o" "$work/gcc-lto.obj" "$work/fold-make/"
cd "$work/fold-make"
fold_make() {  # target [variables...]
    make -s -f "$repo/recipes/peltrax.mk" PELTRAX="$peltrax" PELTRAX_FOLD="$fold" \
        PELTRAX_CHECK="$check" "$@" >log 2>&1
}
status=0; fold_make PELTRAX_FOLD_FIRST=yes constructor.bin || status=$?
judge "make, folded" log $status 0 "$ctors_notice" "^$ctors_warning" constructor.bin
rm -f constructor.bin constructor.rel constructor.folded.obj
status=0; fold_make PELTRAX_FOLD_FIRST=yes PELTRAX_NOTICES_FAIL=yes constructor.bin || status=$?
judge "make, folded, notices failing" log $status 1 "$ctors_notice" "^$ctors_failure" \
    constructor.bin constructor.folded.obj
status=0; fold_make gcc-lto.bin || status=$?
judge "make, LTO" log $status 2 "$lto_notice" "^$lto_failure$" gcc-lto.bin gcc-lto.rel

mkdir -p "$work/fold-cmake/src"
cp "$work/constructor.o" "$work/gcc-lto.obj" "$work/fold-cmake/src/"
cat >"$work/fold-cmake/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(fold_reports NONE)
list(APPEND CMAKE_MODULE_PATH "$repo/recipes")
include(Peltrax)
peltrax_convert(ctors_image constructor.o FOLD)
peltrax_convert(lto_image gcc-lto.obj)
CMAKE
fold_cmake() {  # build target [options...]
    local build=$work/fold-cmake/$1 target=$2
    shift 2
    cmake -S "$work/fold-cmake/src" -B "$build" -G Ninja -DPELTRAX_EXECUTABLE="$peltrax" \
        -DPELTRAX_FOLD_EXECUTABLE="$fold" -DPELTRAX_CHECK_EXECUTABLE="$check" "$@" >/dev/null &&
        cmake --build "$build" --target "$target" >"$work/fold-cmake/log" 2>&1
}
log=$work/fold-cmake/log
status=0; fold_cmake warn ctors_image || status=$?
judge "cmake, folded" "$log" $status 0 "$ctors_notice" "/$ctors_warning" \
    "$work/fold-cmake/warn/constructor.bin"
status=0; fold_cmake fail ctors_image -DPELTRAX_NOTICES_FAIL=ON || status=$?
judge "cmake, folded, notices failing" "$log" $status 1 "$ctors_notice" "/$ctors_failure" \
    "$work/fold-cmake/fail/constructor.bin" "$work/fold-cmake/fail/constructor.folded.obj"
status=0; fold_cmake warn lto_image || status=$?
judge "cmake, LTO" "$log" $status 2 "$lto_notice" "/$lto_failure; outputs removed$" \
    "$work/fold-cmake/warn/gcc-lto.bin" "$work/fold-cmake/warn/gcc-lto.rel"

mkdir -p "$work/fold-meson/out"
cp "$work/constructor.o" "$work/gcc-lto.obj" "$work/fold-meson/"
cd "$work/fold-meson"
fold_step() {
    python3 "$repo/recipes/peltrax-meson.py" "$@" 2>log
}
status=0
fold_step --fold "$fold" --check "$check" "$peltrax" constructor.o out/c.bin out/c.rel || status=$?
judge "meson, folded" log $status 0 "$ctors_notice" "^$ctors_warning" out/c.bin
status=0
fold_step --fold "$fold" --check "$check" --notices-fail "$peltrax" constructor.o out/f.bin \
    out/f.rel || status=$?
judge "meson, folded, notices failing" log $status 1 "$ctors_notice" "^$ctors_failure" out/f.bin
status=0
fold_step --check "$check" "$peltrax" gcc-lto.obj out/l.bin out/l.rel || status=$?
judge "meson, LTO" log $status 2 "$lto_notice" "^$lto_failure; outputs removed$" out/l.bin out/l.rel
echo "ok: folded first, the fold's notices are warnings, or fail when asked; a checker's refusal of a converted object fails it"

# peltrax64 through the recipes, the checker beside it: the checker gives peltrax64's verdict, so
# an AMD64 object converts with no word, and an i386 one given to peltrax64 fails with the
# checker's line that names the converter that takes it.
mkdir -p "$work/wide/cmake-src" "$work/wide/out"
cp "$repo/tests/real/amd64/small.obj" "$work/wide/"
cd "$work/wide"
printf 'include %s/recipes/peltrax.mk\n' "$repo" >Makefile
make -s PELTRAX="$peltrax64" PELTRAX_CHECK="$check" small.bin >log 2>&1 ||
    fail "make with peltrax64: $(cat log)"
[ -s small.bin ] && [ -s small.rel ] && [ ! -s log ] || fail "make with peltrax64: $(cat log)"
python3 "$repo/recipes/peltrax-meson.py" --check "$check" "$peltrax64" small.obj out/small.bin \
    out/small.rel 2>log || fail "the step with peltrax64: $(cat log)"
[ -s out/small.bin ] && [ ! -s log ] || fail "the step with peltrax64: $(cat log)"
cp small.obj cmake-src/
cat >cmake-src/CMakeLists.txt <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(wide NONE)
list(APPEND CMAKE_MODULE_PATH "$repo/recipes")
include(Peltrax)
peltrax_convert(small_image small.obj)
CMAKE
cmake -S cmake-src -B cmake-build -G Ninja -DPELTRAX_EXECUTABLE="$peltrax64" \
    -DPELTRAX_CHECK_EXECUTABLE="$check" >/dev/null &&
    cmake --build cmake-build >log 2>&1 || fail "cmake with peltrax64: $(cat log)"
[ -s cmake-build/small.bin ] || fail "cmake with peltrax64: no image"
cp "$repo/examples/blob.obj" blob.obj
i386_line="  an i386 COFF object (machine 0x14c, as nasm -f win32 makes): peltrax converts it; peltrax64 takes x86-64 objects (nasm -f win64)"
! make -s PELTRAX="$peltrax64" PELTRAX_CHECK="$check" blob.bin >log 2>&1 ||
    fail "make with peltrax64 converted an i386 object"
grep -qxF "$i386_line" log || fail "make with peltrax64 on an i386 object: $(cat log)"
! python3 "$repo/recipes/peltrax-meson.py" --check "$check" "$peltrax64" blob.obj out/blob.bin \
    out/blob.rel 2>log || fail "the step with peltrax64 converted an i386 object"
grep -qxF "$i386_line" log || fail "the step with peltrax64 on an i386 object: $(cat log)"
cp blob.obj cmake-src/
printf 'peltrax_convert(blob_image blob.obj)\n' >>cmake-src/CMakeLists.txt
cmake -S cmake-src -B cmake-build >/dev/null || fail "cmake with peltrax64: not configured"
! cmake --build cmake-build >log 2>&1 || fail "cmake with peltrax64 converted an i386 object"
grep -qxF "$i386_line" log || fail "cmake with peltrax64 on an i386 object: $(cat log)"
# A refusal of a converted object by the checker fails the build.
printf '#!/bin/sh\necho "$1: refused with \\"No relocations found.\\" (status 2)"\nexit 2\n' \
    >odd-check
chmod +x odd-check
! make -s PELTRAX="$peltrax" PELTRAX_CHECK="$PWD/odd-check" blob.bin >log 2>&1 ||
    fail "make passed over a checker's refusal of a converted object"
grep -q "blob.obj: converted, but peltrax-check refuses it" log || fail "make: $(cat log)"
! python3 "$repo/recipes/peltrax-meson.py" --check "$PWD/odd-check" "$peltrax" blob.obj \
    out/blob.bin out/blob.rel 2>log || fail "the step passed over a checker's refusal"
echo "ok: peltrax64 through each recipe, the checker beside it"


#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The recipes say why: under Make, CMake and Meson's step, a refused conversion prints
# peltrax-check's report of the object before the line that names it; a conversion with notices
# succeeds and prints them as warnings, or fails and removes its outputs when the user asks
# notices to fail the build; and without a checker a refusal says there is no report.
#   reports.sh PELTRAX PELTRAX_CHECK REPO
set -euo pipefail
peltrax=$1 check=$2 repo=$3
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

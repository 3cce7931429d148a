# SPDX-License-Identifier: MIT
# Make rules for peltrax: each object becomes its code image and relocation table.
#
#   include peltrax.mk        (or copy the lines below)
#   all: boot.bin boot.rel    (boot.obj, from any rule of yours, becomes both)
#
# peltrax creates both outputs before it reads the object, so a run that fails leaves them in
# place, and without .DELETE_ON_ERROR the next build would take them for up to date.
# .DELETE_ON_ERROR makes Make delete a failed recipe's targets; it holds for the whole makefile.
# A missing cut marker ends peltrax with status 1: a failure here too, so its outputs go as well.
#
# An object that a pattern rule of yours makes (%.obj: %.asm) and that no rule names is an
# intermediate file to Make, which deletes it once the image is made, or once its conversion
# has failed: the one file that shows why. .SECONDARY with no prerequisites keeps every
# intermediate file of the makefile instead (GNU Make 4.3 has no way to name a pattern for that
# alone; 4.4's .NOTINTERMEDIATE: %.obj would). A failed recipe's targets are still deleted.
#
# On failure the recipe writes one line to standard error that names the object and holds
# peltrax's message, with the line ended (one message has no line break of its own), so that
# under make -j it cannot be taken for another object's nor run into Make's next line:
#   boot.obj: Warning no 2CUT found (peltrax status 1)

#
# The failure line follows peltrax-check's report of the object (PELTRAX_CHECK names the
# checker), which says why: the refused relocations, one a line, with what to change. A
# conversion that succeeds is checked too: the checker's notices (a field a placer refuses, one
# that points past the cut, constructors that nothing runs) are printed as warnings, then
#   boot.obj: warning: peltrax-check notices (status 1)
# and the build goes on, unless PELTRAX_NOTICES_FAIL = yes, which makes them a failure whose
# outputs are deleted. Without the checker (not installed), a failure says so in one line more,
# and a success says nothing of notices.
#
# With PELTRAX_FOLD_FIRST = yes, each object is folded first (peltrax-fold, for C and LLVM
# objects, and ELF objects): boot.obj, or the ELF object boot.o, becomes boot.folded.obj, and
# that is converted. The fold writes its output only whole and nothing on a refusal, whose lines
# (one per relocation it cannot serve, with the why) go to standard error. PELTRAX_FOLD names the
# fold program. The fold's notices on the object given, the lines after its first (constructors,
# which the fold of an ELF object leaves out of the folded one, so that the checker of that one
# cannot tell them), are warnings as the checker's are:
#   boot.o: warning: peltrax-fold notices
# or, with PELTRAX_NOTICES_FAIL = yes, a failure that deletes the folded object.
#
# A checker that refuses what peltrax converted (status 2: an object of GCC's LTO bytecode, whose
# .flat holds no machine code) fails the build, with its report. The checker gives the verdict of
# the converter PELTRAX names: peltrax64's where its program is peltrax64 (PELTRAX = peltrax64),
# so that an i386 object given to it is told as refused, with the converter that takes it.

PELTRAX ?= peltrax
PELTRAX_FOLD ?= peltrax-fold
PELTRAX_CHECK ?= peltrax-check
PELTRAX_FOLD_FIRST ?=
PELTRAX_NOTICES_FAIL ?=

.DELETE_ON_ERROR:
.SECONDARY:

# Each run's status is taken after ||, so that a shell that stops at a failed command (sh -e, as
# .POSIX: or .SHELLFLAGS make it) still reaches the lines that say why.
#
# The command line as Make would have shown it, unless make -s.
peltrax_echo = $(if $(findstring s,$(firstword -$(MAKEFLAGS))),:,echo)
peltrax_notices_fail = $(filter yes,$(PELTRAX_NOTICES_FAIL))

ifeq ($(PELTRAX_FOLD_FIRST),yes)
peltrax_input = .folded.obj
define peltrax_fold_recipe
	@$(peltrax_echo) '$(PELTRAX_FOLD) $< $@'
	@status=0; output=$$($(PELTRAX_FOLD) $< $@ 2>&1) || status=$$?; \
	if [ $$status -ne 0 ]; then \
	    printf '%s\n' "$$output" >&2; \
	    printf '%s: not folded (peltrax-fold status %s)\n' '$<' $$status >&2; \
	    exit $$status; \
	fi; \
	notices=$$(printf '%s\n' "$$output" | sed 1d); \
	if [ -n "$$notices" ]; then \
	    printf '%s\n%s: warning: peltrax-fold notices%s\n' "$$notices" '$<' \
	        "$(if $(peltrax_notices_fail),; failing as PELTRAX_NOTICES_FAIL asks)" >&2; \
	    $(if $(peltrax_notices_fail),exit 1;) \
	fi
endef
%.folded.obj: %.obj
	$(peltrax_fold_recipe)
# An ELF object (NAME.o, as ELF toolchains name them) is folded into the COFF object the same way.
%.folded.obj: %.o
	$(peltrax_fold_recipe)
else
peltrax_input = .obj
endif

# The checker's report of the object, or, when no checker runs, a line that says so. Each text
# goes to standard error with the line after it in one printf, which the shell writes at once
# when it is short (a few kilobytes), so that under make -j no other job's line runs into it.
# PELTRAX_CHECK is a command, as PELTRAX is (a runner and a program, say): its first word is the
# program looked for.
peltrax_converter = $(if $(filter peltrax64%,$(notdir $(lastword $(PELTRAX)))),peltrax64,peltrax)
peltrax_check = if command -v '$(firstword $(PELTRAX_CHECK))' >/dev/null 2>&1; then \
	    check=0; report=$$($(PELTRAX_CHECK) --converter=$(peltrax_converter) $< 2>&1) || \
	        check=$$?; \
	else \
	    report="$<: no report: $(PELTRAX_CHECK) not found (PELTRAX_CHECK names it)"; check=; \
	fi

# Two targets of one pattern rule are made together by one run of the recipe.
%.bin %.rel: %$(peltrax_input)
	@$(peltrax_echo) '$(PELTRAX) $< $*.bin $*.rel'
	@status=0; output=$$($(PELTRAX) $< $*.bin $*.rel 2>&1) || status=$$?; \
	if [ $$status -ne 0 ]; then \
	    $(peltrax_check); \
	    printf '%s\n%s: %s (peltrax status %s)\n' "$$report" '$<' \
	        "$$(printf '%s' "$$output" | tr '\r\n' '  ' | sed 's/  */ /g; s/ $$//')" \
	        $$status >&2; \
	    exit $$status; \
	fi; \
	[ -z "$$output" ] || printf '%s\n' "$$output"; \
	$(peltrax_check); \
	if [ "$$check" = 1 ]; then \
	    printf '%s\n%s: warning: peltrax-check notices (status 1)%s\n' \
	        "$$(printf '%s\n' "$$report" | sed '1d; /^  /d')" '$<' \
	        "$(if $(peltrax_notices_fail),; failing as PELTRAX_NOTICES_FAIL asks)" >&2; \
	    $(if $(peltrax_notices_fail),exit 1;) \
	elif [ "$$check" = 2 ]; then \
	    printf '%s\n%s: converted, but peltrax-check refuses it (peltrax-check status 2)\n' \
	        "$$report" '$<' >&2; \
	    exit 2; \
	fi

# With PELTRAX_PLACE_ADDRESS set (hexadecimal after 0x, or decimal: 0x100000, say), NAME.placed.bin
# is the image as it must lie at that address, for a fixed-address build: peltrax-place writes it
# from NAME.bin and NAME.rel.
#   PELTRAX_PLACE_ADDRESS = 0x100000
#   all: boot.placed.bin
# PELTRAX_PLACE names the program; PELTRAX_PLACE_FLAGS = --64 places the image and table of
# PELTRAX = peltrax64. peltrax-place replaces its output only whole, and leaves it as it was when
# it refuses (its own checks of the table, or an address it does not take), with its lines on
# standard error and one that names the output:
#   boot.rel: not placed: ...; boot.placed.bin is left as it was
#   boot.placed.bin: not placed (peltrax-place status 2)
# Its note of fields whose sums pass the top of the address space goes to standard output. The
# address and the flags are kept in .peltrax-place-address, which is rewritten only when they
# change, so that a change of either places the image again.
PELTRAX_PLACE ?= peltrax-place
PELTRAX_PLACE_ADDRESS ?=
PELTRAX_PLACE_FLAGS ?=

# The address and the flags are read when the rules run, not when this file is read, so that a
# makefile may set them before or after including it. The stamp's rule runs every time and
# rewrites the file only when they differ from what it holds, so its time changes only then.
# Both names begin with a dot, so that neither becomes the makefile's default goal.
peltrax_place_stamp := .peltrax-place-address
.PHONY: .peltrax-place-setting
.peltrax-place-setting:
$(peltrax_place_stamp): .peltrax-place-setting
	@setting='$(strip $(PELTRAX_PLACE_FLAGS) $(PELTRAX_PLACE_ADDRESS))'; \
	[ "$$(cat $@ 2>/dev/null)" = "$$setting" ] || printf '%s\n' "$$setting" >$@
%.placed.bin: %.bin %.rel $(peltrax_place_stamp)
	@if [ -z '$(strip $(PELTRAX_PLACE_ADDRESS))' ]; then \
	    echo '$@: no address to place at: set PELTRAX_PLACE_ADDRESS' >&2; exit 2; \
	fi
	@$(peltrax_echo) '$(strip $(PELTRAX_PLACE) $(PELTRAX_PLACE_FLAGS) $*.bin $*.rel $(PELTRAX_PLACE_ADDRESS) $@)'
	@status=0; output=$$($(PELTRAX_PLACE) $(PELTRAX_PLACE_FLAGS) $*.bin $*.rel \
	    $(PELTRAX_PLACE_ADDRESS) $@ 2>&1) || status=$$?; \
	if [ $$status -ne 0 ]; then \
	    printf '%s\n%s: not placed (peltrax-place status %s)\n' "$$output" '$@' $$status >&2; \
	    exit $$status; \
	fi; \
	[ -z "$$output" ] || printf '%s\n' "$$output"

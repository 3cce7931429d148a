// SPDX-License-Identifier: MIT
// Why a relocation is refused, as a value: the one judgement behind each refusal line's reason
// and hint, made before anything is printed. The printers (diagnose/) give each reason its text;
// nothing here prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/elf_rules.h"
#include "object/names.h"

// A routine that compilers call behind the code's back, and so what the hint says to do.
enum RuntimeHelper : unsigned char {
    HelperNone,
    HelperStackProbe,      // __chkstk and its kin: frames of 4 KiB or more
    HelperStackProtector,  // __stack_chk_fail, __security_cookie
    HelperDivision,        // 64-bit division, multiplication and shifts on a 32-bit target
    HelperMemory,          // memcpy, memset, memmove, memcmp
};

// The helper a name spelled as the format spells C names stands for, or HelperNone.
RuntimeHelper HelperOf(NameRange name, NameSpelling spelling);

// Why the converter and the fold refuse a COFF relocation, in the order the judgement asks: a
// narrow absolute field first, then where the target is, then, for a target in .flat, its type.
enum CoffReason : unsigned char {
    ReasonNarrowAbsolute,     // an absolute field narrower than the table's
    ReasonDamagedSymbol,      // the symbol index is past the table, or its record outside the file
    ReasonFixedAddress,       // a relative reference to an absolute address, GNU as's index -1
    ReasonAbsoluteSymbol,     // IMAGE_SYM_ABSOLUTE
    ReasonDebugSymbol,        // IMAGE_SYM_DEBUG
    ReasonNoSuchSection,      // a section number the object does not have
    ReasonRuntimeHelper,      // a compiler runtime helper (helper says which)
    ReasonDllImport,          // __imp_NAME: the pointer of a DLL import
    ReasonFloatConstant,      // __real@...: clang's constants for MSVC targets
    ReasonOtherSection,       // the target is in another section
    ReasonSibling,            // defined by another object named with this one
    ReasonUnderscore,         // defined with (or without) the leading underscore of C names:
                              // by this object, or by the sibling named
    ReasonCommon,             // a common symbol, which the linker allocates
    ReasonWeakDefaultInFlat,  // a weak external whose default the fold takes in .flat
    ReasonWeak,               // a weak external with no default in .flat
    ReasonExternal,           // defined outside the object
    ReasonRelative,           // a relative reference inside .flat: the fold resolves it
    ReasonImageRelative,      // an image-relative address (DIR32NB)
    ReasonNarrowRelative,     // a relative field narrower than 32 bits
    ReasonNotAbsolute,        // another type against .flat: not the absolute one
    ReasonMergedSection,      // the symbol of a section ld -r merged into .flat: the fold takes it
    ReasonLabel,              // a label, not the section's start: the fold takes it
    ReasonCountRecord,        // the overflow form's first record, which holds the count
};

struct CoffRefusal {
    CoffReason reason;
    RuntimeHelper helper;        // for ReasonRuntimeHelper
    uint8_t bits;                // the field's width, for the narrow reasons
    bool otherSpellingInObject;  // for ReasonUnderscore: this object defines it, not a sibling
};

// Judges a refused relocation; siblingDefines: another object named with this one defines its
// external symbol. countRecord: it is the first record of the overflow form.
CoffRefusal CoffRefusalOf(FlatSection flat, const RelocationFacts& facts, bool siblingDefines,
                          bool siblingDefinesOtherSpelling, bool countRecord);

// Whether a name is the other spelling of another, one with the leading underscore that 32-bit
// COFF gives C names and one without.
bool OtherSpelling(NameRange name, const unsigned char* bytes, uint32_t length);

// Whether the object defines, as an external symbol of a section, the other spelling of the
// name of the symbol record at this offset.
bool ObjectDefinesOtherSpelling(uint32_t symbol);

// Why the fold refuses an ELF relocation: the rules' refusal, told apart by the symbol's name
// where that says more (position-independent code, a compiler runtime helper).
struct ElfRefusalReason {
    ElfRefusal refusal;
    bool picName;          // the symbol is a PIC thunk or the GOT itself
    RuntimeHelper helper;  // a runtime helper, for an undefined or other-section target
};

ElfRefusalReason ElfRefusalOf(const ElfFlat& flat, const ElfRelocationFacts& facts);

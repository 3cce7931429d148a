// SPDX-License-Identifier: MIT
// The rules for an ELF object's .flat: each relocation the reader decodes (elf/reader.h), judged
// by the target's table as a linker would resolve it, into what peltrax-fold does with it
// (analysis/fold_rule.h). The fold plans and writes by these facts, and the checker counts and
// reports them: one judgement for both. Nothing here writes or prints.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/fold_rule.h"
#include "coff/coff.h"
#include "elf/reader.h"
#include "target/target.h"

// Where a relocation's target symbol is defined.
enum ElfHome : unsigned char {
    ElfHomeFlat,       // a symbol of .flat, its own section symbol included
    ElfHomeUndefined,  // SHN_UNDEF
    ElfHomeOtherSection,
    ElfHomeAbsolute,        // SHN_ABS
    ElfHomeCommon,          // SHN_COMMON: not allocated yet
    ElfHomeNoSection,       // another reserved index, or one past the section table
    ElfHomeIndexPastTable,  // the symbol index is not below the table's count: damaged
};

// Why a relocation is refused.
enum ElfRefusal : unsigned char {
    ElfRefusedNothing = 0,
    ElfRefusedUndefined,
    ElfRefusedOtherSection,
    ElfRefusedAbsolute,
    ElfRefusedCommon,
    ElfRefusedNoSection,
    ElfRefusedPic,     // GOT, GOT-relative and old PLT forms: position-independent code
    ElfRefusedTls,     // thread-local storage
    ElfRefusedNarrow,  // a field narrower than the table's
    ElfRefusedLinked,  // a type that only linked programs hold (COPY, GLOB_DAT, ...)
    ElfRefusedUnknownType,
    ElfRefusedDamagedSymbol,  // the symbol index is past the table
    ElfRefusedFieldOutside,   // the field is not within the section's bytes
    ElfRefusedIfunc,          // the target is an IFUNC, whose resolver a linker calls
    ElfRefusedFixedAddress,   // a relative reference to no symbol: a call or jump to an address
    ElfRefusedGroupMember,    // the target is in a section group's member, which ld -r kept out
};

struct ElfRelocationFacts {
    uint32_t record;       // offset of the record in the file
    uint64_t fieldOffset;  // r_offset: the field's offset in .flat
    uint32_t symbolIndex;
    uint32_t type;
    int64_t addend;  // the record's own (SHT_RELA); 0 where the field holds it
    ElfHome home;
    uint32_t symbol;   // offset of the symbol record, unless ElfHomeIndexPastTable
    uint16_t section;  // its st_shndx
    uint64_t value;    // its st_value: the offset in its section
    unsigned char symbolType;
    unsigned char symbolBinding;
    FoldAction action;   // FoldRetarget, FoldResolve, FoldDrop, FoldNoFixUp or FoldOverMarker
    ElfRefusal refusal;  // for FoldNoFixUp
    bool relaxed;        // a GOT load made a direct one: its mov made a lea, as GNU ld does
};

// The opcodes of a GOT load the fold relaxes, as a linker does: mov reg, [rip + GOT slot] becomes
// lea reg, [rip + symbol], the displacement then the symbol's own (the x86-64 supplement's
// relaxation of GOTPCRELX and REX_GOTPCRELX). The opcode stands two bytes before the field.
inline constexpr unsigned char GotLoadMovOpcode = 0x8B;
inline constexpr unsigned char GotLoadLeaOpcode = 0x8D;
inline constexpr uint32_t GotLoadOpcodeBefore = 2;

// Reads relocation `index` of .flat and judges it for the target, a field the fold would change
// over the cut marker of `code` included; an index past the count is judged damaged.
ElfRelocationFacts JudgeElfRelocation(const Target& target, const ElfFlat& flat,
                                      const ImageCut& code, uint32_t index);

// The symbol of .flat that an offset of the section stands in, as a linker names it: the named
// one (no section's own, no file's) with the greatest value not above the offset, the first of
// equal values.
EnclosingSymbol FindElfEnclosingSymbol(const ElfFlat& flat, uint64_t offset);

// Why the fold refuses the ELF object, if it does.
enum ElfFoldRefusal : unsigned char {
    ElfFoldRefusedNothing = 0,
    ElfFoldRefusedObject,         // the reader's finding says why
    ElfFoldRefusedRelocations,    // relocations that no fix-up serves
    ElfFoldRefusedCount,          // more than a 16-bit count would remain
    ElfFoldRefusedTooLarge,       // the COFF object would be larger than peltrax reads
    ElfFoldRefusedMarkerWritten,  // the fix-ups write the cut marker's value before the cut
};

struct ElfFoldPlan {
    ElfFoldRefusal refusal;
    const Target* target;
    ElfFlat flat;
    ImageCut code;             // the cut of .flat's bytes, as the converter will find it
    uint32_t kept;             // FoldRetarget: absolute records written
    uint32_t resolved;         // FoldResolve
    uint32_t dropped;          // FoldDrop: records that ask for nothing
    uint32_t refused;          // FoldNoFixUp, and fields over the cut marker (FoldOverMarker)
    uint32_t symbols;          // symbols written, the section's own included
    uint64_t strings;          // bytes of the string table, its size field included
    uint64_t size;             // the COFF object's size
    uint32_t markerWrittenAt;  // for ElfFoldRefusedMarkerWritten: where the marker lands
};

// Judges the ELF object of ObjectSize bytes in ObjectImage as an object of the target. A
// relative field that shares bytes with an absolute one is refused with the rest, and told by
// ElfPlannedAction.
ElfFoldPlan PlanElfFold(const Target& target);

// What the last plan does with relocation `index`, whose facts JudgeElfRelocation gave: their
// action, or FoldSharesBytes for a relative field the plan found sharing bytes with an absolute
// one.
FoldAction ElfPlannedAction(uint32_t index, const ElfRelocationFacts& facts);

// Where each part of the COFF object of an ELF object's fold begins: the file header, the one
// section header, .flat's bytes; then its relocation records, the symbol records and the string
// table.
inline constexpr uint32_t ElfFoldedSectionTableAt = IMAGE_SIZEOF_FILE_HEADER;
inline constexpr uint32_t ElfFoldedDataAt = ElfFoldedSectionTableAt + IMAGE_SIZEOF_SECTION_HEADER;

// SPDX-License-Identifier: MIT
// The companions' lines about ELF objects and other files that are no i386 COFF object.
#include "common/text.h"
#include "diagnose/diagnostic.h"
#include "diagnose/elf_messages.h"
#include "elf/elf.h"
#include "object/object_image.h"

namespace {

struct ElfTypeName {
    unsigned char type;
    const char* name;
};

// Searched from the front by ElfRelocationTypeName, so the order has no meaning; a type without a
// row is printed by its number.
const ElfTypeName ElfTypeNames[] = {
    {R_386_NONE, "R_386_NONE"},
    {R_386_32, "R_386_32"},
    {R_386_PC32, "R_386_PC32"},
    {R_386_GOT32, "R_386_GOT32"},
    {R_386_PLT32, "R_386_PLT32"},
    {R_386_COPY, "R_386_COPY"},
    {R_386_GLOB_DAT, "R_386_GLOB_DAT"},
    {R_386_JMP_SLOT, "R_386_JMP_SLOT"},
    {R_386_RELATIVE, "R_386_RELATIVE"},
    {R_386_GOTOFF, "R_386_GOTOFF"},
    {R_386_GOTPC, "R_386_GOTPC"},
    {R_386_32PLT, "R_386_32PLT"},
    {R_386_TLS_TPOFF, "R_386_TLS_TPOFF"},
    {R_386_TLS_IE, "R_386_TLS_IE"},
    {R_386_TLS_GOTIE, "R_386_TLS_GOTIE"},
    {R_386_TLS_LE, "R_386_TLS_LE"},
    {R_386_TLS_GD, "R_386_TLS_GD"},
    {R_386_TLS_LDM, "R_386_TLS_LDM"},
    {R_386_16, "R_386_16"},
    {R_386_PC16, "R_386_PC16"},
    {R_386_8, "R_386_8"},
    {R_386_PC8, "R_386_PC8"},
    {R_386_TLS_GD_32, "R_386_TLS_GD_32"},
    {R_386_TLS_GD_PUSH, "R_386_TLS_GD_PUSH"},
    {R_386_TLS_GD_CALL, "R_386_TLS_GD_CALL"},
    {R_386_TLS_GD_POP, "R_386_TLS_GD_POP"},
    {R_386_TLS_LDM_32, "R_386_TLS_LDM_32"},
    {R_386_TLS_LDM_PUSH, "R_386_TLS_LDM_PUSH"},
    {R_386_TLS_LDM_CALL, "R_386_TLS_LDM_CALL"},
    {R_386_TLS_LDM_POP, "R_386_TLS_LDM_POP"},
    {R_386_TLS_LDO_32, "R_386_TLS_LDO_32"},
    {R_386_TLS_IE_32, "R_386_TLS_IE_32"},
    {R_386_TLS_LE_32, "R_386_TLS_LE_32"},
    {R_386_TLS_DTPMOD32, "R_386_TLS_DTPMOD32"},
    {R_386_TLS_DTPOFF32, "R_386_TLS_DTPOFF32"},
    {R_386_TLS_TPOFF32, "R_386_TLS_TPOFF32"},
    {R_386_SIZE32, "R_386_SIZE32"},
    {R_386_TLS_GOTDESC, "R_386_TLS_GOTDESC"},
    {R_386_TLS_DESC_CALL, "R_386_TLS_DESC_CALL"},
    {R_386_TLS_DESC, "R_386_TLS_DESC"},
    {R_386_IRELATIVE, "R_386_IRELATIVE"},
    {R_386_GOT32X, "R_386_GOT32X"},
};

// PIC code calls these to learn its own address: what it reaches that way is a PIC matter.
const char PcThunkPrefix[] = "__x86.get_pc_thunk.";
// Compared whole, unlike the prefix above, so that a longer symbol which merely starts this way is
// not taken for the table.
const char GlobalOffsetTable[] = "_GLOBAL_OFFSET_TABLE_";

// Whether the name begins with the text (or, with whole, is it).
bool NameBegins(ElfName name, const char* text, bool whole) {
    uint32_t i = 0;
    for (; text[i] != 0; ++i) {
        // The name is bounded by its length, not by a zero byte, so the length is tested before
        // the byte is read; a name shorter than the text does not match.
        if (i >= name.length ||
            ObjectImage[name.offset + i] != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    // Here i is the length of the text, so equality means that the name has nothing after it.
    return !whole || i == name.length;
}

// Call it only for a found name. The bytes come from the object, so they go through PutEscaped
// with their length, not through Put, which is given no length.
void PutEscapedName(ElfName name) {
    PutEscaped(ObjectImage + name.offset, name.length);
}

void PutWhere(const ElfFlat& flat, const ElfRelocationFacts& facts) {
    switch (facts.home) {
    case ElfHomeFlat:
        Put(".flat+");
        PutHex(facts.value);
        return;
    case ElfHomeUndefined:
        Put(ElfWhereUndefined);
        return;
    case ElfHomeOtherSection: {
        const ElfName name = ElfSectionName(facts.section);
        if (name.found) {
            PutEscapedName(name);
        } else {
            // A section whose name cannot be read is given by its decimal index; ElfHomeNoSection
            // below uses the same words but puts its value in hex.
            Put(ElfWhereNoSection);
            PutDecimal(facts.section);
        }
        return;
    }
    case ElfHomeAbsolute:
        Put(ElfWhereAbsolute);
        return;
    case ElfHomeCommon:
        Put(ElfWhereCommon);
        return;
    case ElfHomeNoSection:
        Put(ElfWhereNoSection);
        PutHex(facts.section);
        return;
    case ElfHomeIndexPastTable:
        // Gives the size of the table, to be read against the index already put: for index 9 in a
        // table of 4, "symbol 9" is followed by "past the 4 symbols".
        Put("past the ");
        PutCount(flat.symbolCount, "symbol", "symbols");
        Put(ElfWherePastTable);
        return;
    }
}

void PutReason(const ElfFlat& flat, const ElfRelocationFacts& facts) {
    // An index past the table has no entry to take a name from, so the name is made up as not
    // found; the tests below then leave ObjectImage alone.
    const ElfName name = facts.home == ElfHomeIndexPastTable ? ElfName{false, 0, 0}
                                                             : ElfSymbolName(flat, facts.symbol);
    // The name matters only for undefined symbols and those in another section; the other refusals
    // have one fixed text each.
    const bool pic = name.found && (NameBegins(name, PcThunkPrefix, false) ||
                                    NameBegins(name, GlobalOffsetTable, true));
    switch (facts.refusal) {
    case ElfRefusedUndefined:
    case ElfRefusedOtherSection:
        // The order decides the hint: a PIC name comes first, then a runtime helper, and only then
        // the general text for the refusal.
        if (pic) {
            Put(ElfPicText);
        } else if (const char* hint =
                       name.found ? RuntimeHelperHint(ObjectImage + name.offset, name.length, true)
                                  : nullptr) {
            Put(ElfHelperText);
            Put(hint);
        } else {
            Put(facts.refusal == ElfRefusedUndefined ? ElfUndefinedText : ElfOtherSectionText);
        }
        return;
    case ElfRefusedAbsolute:
        Put(ElfAbsoluteText);
        return;
    case ElfRefusedCommon:
        Put(ElfCommonText);
        return;
    case ElfRefusedNoSection:
        Put(ElfNoSectionText);
        return;
    case ElfRefusedPic:
        Put(ElfPicText);
        return;
    case ElfRefusedTls:
        Put(ElfTlsText);
        return;
    case ElfRefusedNarrow:
        Put(ElfNarrowText);
        return;
    case ElfRefusedLinked:
        Put(ElfLinkedText);
        return;
    case ElfRefusedUnknownType:
        Put(ElfUnknownTypeText);
        return;
    case ElfRefusedDamagedSymbol:
        Put(ElfDamagedSymbolText);
        return;
    case ElfRefusedFieldOutside:
        Put(ElfFieldOutsideText);
        return;
    case ElfRefusedNothing:
        return;
    }
}

const char* DamagedPartText(ElfDamagedPart part) {
    switch (part) {
    case ElfDamagedHeader:
        return ElfDamagedHeaderText;
    case ElfDamagedSectionTable:
        return ElfDamagedSectionTableText;
    case ElfDamagedNameTable:
        return ElfDamagedNameTableText;
    case ElfDamagedFlatData:
        return ElfDamagedFlatDataText;
    case ElfDamagedRelocations:
        return ElfDamagedRelocationsText;
    case ElfDamagedSymbolTable:
    case ElfDamagedNothing:
        break;
    }
    return ElfDamagedSymbolTableText;
}

// PutElfFinding uses this to name flat.otherSection, the section that its finding is about.
void PutSectionOrIndex(uint32_t index) {
    const ElfName name = ElfSectionName(index);
    if (name.found) {
        PutEscapedName(name);
    } else {
        Put(ElfWhereNoSection);
        PutDecimal(index);
    }
}

}  // namespace

const char* ElfRelocationTypeName(unsigned char type) {
    for (const ElfTypeName& entry : ElfTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return nullptr;
}

void PutElfSymbolName(const ElfFlat& flat, uint32_t symbol) {
    const ElfName name = ElfSymbolName(flat, symbol);
    if (!name.found) {
        Put("(a name outside the file)");
        return;
    }
    Put("'");
    PutEscapedName(name);
    Put("'");
}

// The marker rule of ElfFieldOverMarker is not recorded in facts, so this line cannot give it as
// the reason; PutFieldOverMarker is the line for that case.
void PutElfRefusedRelocation(const char* file, const ElfFlat& flat,
                             const ElfRelocationFacts& facts) {
    PutFileName(file);
    Put(":(.flat+");
    PutHex(facts.fieldOffset);
    Put("): ");
    if (const char* name = ElfRelocationTypeName(facts.type)) {
        Put(name);
    } else {
        Put(ElfTypeUnnamed);
        PutDecimal(facts.type);
    }
    Put(" against ");
    // Past the table only the raw index can be put; otherwise facts.symbol locates the entry whose
    // name is quoted.
    if (facts.home == ElfHomeIndexPastTable) {
        Put("symbol ");
        PutDecimal(facts.symbolIndex);
    } else {
        PutElfSymbolName(flat, facts.symbol);
    }
    Put(" (");
    PutWhere(flat, facts);
    Put("): ");
    PutReason(flat, facts);
    PutLine();
}

void PutElfFinding(const ElfFlat& flat) {
    switch (flat.finding) {
    case ElfFindingNotRelocatable:
        Put(ElfNotRelocatableText);
        PutDecimal(flat.type);
        // Only these two types get a name after the number; any other, such as 4, stands as the
        // bare number.
        Put(flat.type == ET_EXEC ? " (ET_EXEC)" : flat.type == ET_DYN ? " (ET_DYN)" : "");
        Put(ElfNotRelocatableHint);
        return;
    case ElfFindingDamaged:
        Put(DamagedPartText(flat.damaged));
        Put(" (");
        PutCount(flat.damagedSize, "byte", "bytes");
        Put(" at ");
        PutHex(flat.damagedOffset);
        Put(")");
        Put(ElfDamagedLies);
        // The file's full size ends the comparison: a part of 40 bytes at 0x2000 cannot lie in a
        // file of 4096 bytes.
        PutCount(ObjectSize, "byte", "bytes");
        Put(ElfDamagedOrNot);
        Put(ElfDamagedEnd);
        return;
    case ElfFindingExtendedNumbering:
        Put(ElfExtendedText);
        return;
    case ElfFindingNoFlatSection:
        Put(ElfNoFlatText);
        return;
    case ElfFindingNoData:
        Put(ElfNoDataText);
        return;
    case ElfFindingGroup:
        Put(ElfGroupText);
        return;
    case ElfFindingRela:
        Put(ElfRelaText);
        PutSectionOrIndex(flat.otherSection);
        Put(ElfRelaHint);
        return;
    case ElfFindingManyRelocationSections:
        Put(ElfManyText);
        PutSectionOrIndex(flat.otherSection);
        Put(ElfManyHint);
        return;
    case ElfFindingAlignment:
        Put(ElfAlignmentText);
        PutCount(flat.alignment, "byte", "bytes");
        Put(ElfAlignmentHint);
        return;
    case ElfFindingNone:
        return;
    }
}

void PutObjectKind(const ObjectKindFacts& kind) {
    switch (kind.kind) {
    case KindElf32I386:
        Put(KindTextElf32);
        return;
    case KindCoffX8664:
        Put(KindTextCoffX8664);
        return;
    case KindElf64:
        Put(KindTextElf64);
        return;
    case KindElfOther:
        Put(KindTextElfOther);
        PutDecimal(kind.machine);
        Put(KindTextElfOtherHint);
        return;
    case KindArchive:
        Put(KindTextArchive);
        return;
    case KindPeImage:
        Put(KindTextPeImage);
        return;
    // Both leave the switch for the general text, as would a kind added later without a case of
    // its own.
    case KindCoffI386:
    case KindUnknown:
        break;
    }
    Put(KindTextUnknown);
}

bool ElfFieldOverMarker(const ImageCut& code, const ElfRelocationFacts& facts) {
    // Only these two actions write a field after the cut. A dropped relocation writes nothing, and
    // a refused one needs no second ground for refusal.
    return (facts.action == ElfFoldAbsolute || facts.action == ElfResolveRelative) &&
           FieldOverlapsMarker(code, facts.fieldOffset);
}

ElfRelocationCounts CountElfRelocations(const ElfFlat& flat, const ImageCut& code) {
    ElfRelocationCounts counts{0, 0, 0, 0};
    for (uint32_t i = 0; i < flat.relocationCount; ++i) {
        const ElfRelocationFacts facts = JudgeElfRelocation(flat, i);
        // Tested before the action, and continue skips the switch, so that a relocation is counted
        // once. Of two ElfFoldAbsolute relocations, one over the marker, kept and refused each
        // grow by 1; without this test kept would be 2, and the fold would plan for a record it
        // does not write.
        if (ElfFieldOverMarker(code, facts)) {
            ++counts.refused;
            continue;
        }
        switch (facts.action) {
        case ElfFoldAbsolute:
            ++counts.kept;
            break;
        case ElfResolveRelative:
            ++counts.resolved;
            break;
        case ElfDropNone:
            ++counts.dropped;
            break;
        case ElfRefused:
            ++counts.refused;
            break;
        }
    }
    return counts;
}

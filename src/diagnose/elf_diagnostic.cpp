// SPDX-License-Identifier: MIT
// The companions' lines about ELF objects and other files that are no i386 COFF object.
#include "common/text.h"
#include "diagnose/diagnostic.h"
#include "diagnose/messages.h"
#include "diagnose/type_names.h"
#include "elf/elf.h"
#include "object/object_image.h"

namespace {

void PutEscapedName(NameRange name) {
    PutEscaped(ObjectImage + name.offset, name.length);
}

void PutWhere(const ElfFlat& flat, const ElfRelocationFacts& facts) {
    switch (facts.home) {
    case ElfHomeFlat:
        Put(".flat+");
        PutHex(facts.value);
        return;
    case ElfHomeUndefined:
        Put(facts.symbolBinding == STB_WEAK ? ElfWhereWeakUndefined : ElfWhereUndefined);
        return;
    case ElfHomeOtherSection: {
        const NameRange name = ElfSectionName(facts.section);
        if (name.found) {
            PutEscapedName(name);
        } else {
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
        Put("past the ");
        PutCount(flat.symbolCount, "symbol", "symbols");
        Put(ElfWherePastTable);
        return;
    }
}

void PutReason(const Target& target, const ElfRefusalReason& reason) {
    const TargetTexts& texts = TextsOf(target);
    switch (reason.refusal) {
    case ElfRefusedUndefined:
    case ElfRefusedOtherSection:
        if (reason.picName) {
            Put(texts.elfPic);
        } else if (reason.helper != HelperNone) {
            Put(HelperTextBefore);
            Put(HelperText(reason.helper));
        } else {
            Put(reason.refusal == ElfRefusedUndefined ? texts.elfUndefined : texts.elfOtherSection);
        }
        return;
    case ElfRefusedAbsolute:
        Put(AbsoluteSymbolText);
        return;
    case ElfRefusedCommon:
        Put(texts.elfCommon);
        return;
    case ElfRefusedNoSection:
        Put(ElfNoSectionText);
        return;
    case ElfRefusedPic:
        Put(texts.elfPic);
        return;
    case ElfRefusedTls:
        Put(ElfTlsText);
        return;
    case ElfRefusedNarrow:
        Put(texts.elfNarrow);
        return;
    case ElfRefusedLinked:
        Put(ElfLinkedText);
        return;
    case ElfRefusedUnknownType:
        Put(ElfUnknownTypeText);
        return;
    case ElfRefusedDamagedSymbol:
        Put(DamagedSymbolText);
        return;
    case ElfRefusedFieldOutside:
        Put(ElfFieldOutsideText);
        return;
    case ElfRefusedIfunc:
        Put(ElfIfuncText);
        return;
    case ElfRefusedFixedAddress:
        Put(FixedAddressText);
        return;
    case ElfRefusedGroupMember:
        if (reason.helper != HelperNone) {
            Put(HelperTextBefore);
            Put(HelperText(reason.helper));
        } else {
            Put(texts.elfGroupMember);
        }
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
    case ElfDamagedRelocationTarget:
        return ElfDamagedRelocationTargetText;
    case ElfDamagedSymbolTable:
    case ElfDamagedNothing:
        break;
    }
    return ElfDamagedSymbolTableText;
}

void PutSectionOrIndex(uint32_t index) {
    const NameRange name = ElfSectionName(index);
    if (name.found) {
        PutEscapedName(name);
    } else {
        Put(ElfWhereNoSection);
        PutDecimal(index);
    }
}

}  // namespace

void PutElfSymbolName(const ElfFlat& flat, uint32_t symbol) {
    const NameRange name = ElfSymbolName(flat, symbol);
    if (!name.found) {
        Put(NameOutsideText);
        return;
    }
    Put("'");
    PutEscapedName(name);
    Put("'");
}

void PutElfRefused(const char* file, const Diagnostic& diagnostic) {
    const ElfFlat& flat = *diagnostic.elfFlat;
    const ElfRelocationFacts& facts = diagnostic.elf;
    PutPlace(file, diagnostic);
    if (const char* name = ElfTypeName(*diagnostic.target, facts.type)) {
        Put(name);
    } else {
        Put(ElfTypeUnnamed);
        PutDecimal(facts.type);
    }
    Put(" against ");
    if (facts.home == ElfHomeIndexPastTable) {
        Put("symbol ");
        PutDecimal(facts.symbolIndex);
    } else {
        PutElfSymbolName(flat, facts.symbol);
    }
    Put(" (");
    PutWhere(flat, facts);
    Put("): ");
    PutReason(*diagnostic.target, diagnostic.elfReason);
}

void PutElfFinding(const Target& target, const ElfFlat& flat) {
    const TargetTexts& texts = TextsOf(target);
    switch (flat.finding) {
    case ElfFindingNotRelocatable:
        Put(texts.elfNotRelocatable);
        PutDecimal(flat.type);
        Put(flat.type == ET_EXEC ? " (ET_EXEC)" : flat.type == ET_DYN ? " (ET_DYN)" : "");
        Put(ElfNotRelocatableHint);
        return;
    case ElfFindingDamaged:
        Put(DamagedPartText(flat.damaged));
        Put(" (");
        PutDecimal64(flat.damagedSize);
        Put(flat.damagedSize == 1 ? " byte" : " bytes");
        Put(" at ");
        PutHex(flat.damagedOffset);
        Put(")");
        Put(ElfDamagedLies);
        PutCount(ObjectSize, "byte", "bytes");
        Put(ElfDamagedOrNot);
        Put(ElfDamagedEnd);
        return;
    case ElfFindingExtendedNumbering:
        Put(ElfExtendedText);
        return;
    case ElfFindingNoFlatSection:
        Put(texts.elfNoFlat);
        return;
    case ElfFindingNoData:
        Put(ElfNoDataText);
        return;
    case ElfFindingGroup:
        Put(texts.elfGroup);
        return;
    case ElfFindingRela:
        Put(texts.elfRela);
        PutSectionOrIndex(flat.otherSection);
        Put(texts.elfRelaHint);
        return;
    case ElfFindingManyRelocationSections:
        Put(texts.elfMany);
        PutSectionOrIndex(flat.otherSection);
        Put(texts.elfManyHint);
        return;
    case ElfFindingLto:
        Put(LtoText);
        PutSectionOrIndex(flat.otherSection);
        PutLtoEnd(flat.ltoSections);
        return;
    case ElfFindingAlignment:
        Put(ElfAlignmentText);
        PutDecimal64(flat.alignment);
        Put(flat.alignment == 1 ? " byte" : " bytes");
        Put(ElfAlignmentHint);
        return;
    case ElfFindingNone:
        return;
    }
}

void PutElfConstructors(const char* file, uint32_t index) {
    PutFileName(file);
    Put(": ");
    Put(ConstructorsText);
    PutSectionOrIndex(index);
    PutConstructorsEnd(ElfSectionSize(index));
}

void PutObjectKind(const ObjectKindFacts& kind) {
    switch (kind.kind) {
    case KindElf32I386:
        Put(KindTextElf32);
        return;
    case KindElfX8664:
        Put(KindTextElfX8664);
        return;
    case KindElfX32:
        Put(KindTextElfX32);
        return;
    case KindCoffX8664:
        Put(KindTextCoffX8664);
        return;
    case KindCoffI386:
        Put(KindTextCoffI386);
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
    case KindBitcode:
        Put(KindTextBitcode);
        return;
    case KindEmpty:
        Put(KindTextEmpty);
        return;
    case KindUnknown:
        break;
    }
    Put(KindTextUnknown);
}

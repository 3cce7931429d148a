// SPDX-License-Identifier: MIT
#include "diagnose/diagnostic.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "common/text.h"
#include "diagnose/messages.h"
#include "diagnose/type_names.h"
#include "object/object_image.h"

const char* HelperText(RuntimeHelper helper) {
    switch (helper) {
    case HelperStackProbe:
        return HelperStackProbeText;
    case HelperStackProtector:
        return HelperStackProtectorText;
    case HelperDivision:
        return HelperDivisionText;
    case HelperMemory:
        return HelperMemoryText;
    case HelperNone:
        break;
    }
    return "";
}

namespace {

void PutWhere(const RelocationFacts& facts) {
    switch (facts.home) {
    case HomeFlatStart:
    case HomeFlatLabel:
        Put(".flat+");
        PutHex(facts.value);
        break;
    case HomeOtherSection:
        PutSectionName(static_cast<uint32_t>(facts.sectionNumber));
        break;
    case HomeExternal:
        switch (KindOfSymbol(facts.symbol)) {
        case SymbolCommon:
            Put(CoffWhereCommon);
            PutCount(facts.value, "byte", "bytes");
            break;
        case SymbolWeak:
            Put(CoffWhereWeak);
            break;
        case SymbolPlain:
            Put(CoffWhereExternal);
            break;
        }
        break;
    case HomeAbsolute:
        Put(CoffWhereAbsolute);
        break;
    case HomeDebug:
        Put(CoffWhereDebug);
        break;
    case HomeNoSection:
        Put(CoffWhereNoSection);
        if (facts.sectionNumber < 0) {
            Put("-");
            PutDecimal(static_cast<uint32_t>(-facts.sectionNumber));
        } else {
            PutDecimal(static_cast<uint32_t>(facts.sectionNumber));
        }
        break;
    case HomeIndexPastTable:
        Put("past the ");
        PutCount(ReadU32(FileHeader::NumberOfSymbols), "symbol", "symbols");
        Put(CoffWherePastTable);
        break;
    case HomeRecordOutside: {
        PutCount(IMAGE_SIZEOF_SYMBOL, "byte", "bytes");
        const uint32_t offset = SymbolRecordOffset(facts.symbolIndex);
        if (offset == SymbolPast4GiB) {
            Put(CoffWherePast4GiB);
        } else {
            Put(" at ");
            PutHex(offset);
        }
        Put(CoffWhereOutside);
        PutCount(ObjectSize, "byte", "bytes");
        break;
    }
    }
}

void PutReasonAndHint(const Diagnostic& diagnostic) {
    const CoffRefusal& refusal = diagnostic.coffRefusal;
    switch (refusal.reason) {
    case ReasonNarrowAbsolute:
        Put(CoffNarrowBefore);
        PutDecimal(refusal.bits);
        Put(TextsOf(TargetOf(diagnostic.flat.target)).coffNarrowAbsolute);
        return;
    case ReasonNarrowRelative:
        Put(CoffNarrowBefore);
        PutDecimal(refusal.bits);
        Put(CoffNarrowRelativeText);
        return;
    case ReasonDamagedSymbol:
        Put(DamagedSymbolText);
        return;
    case ReasonFixedAddress:
        Put(FixedAddressText);
        return;
    case ReasonAbsoluteSymbol:
        Put(AbsoluteSymbolText);
        return;
    case ReasonDebugSymbol:
        Put(CoffDebugSymbolText);
        return;
    case ReasonNoSuchSection:
        Put(CoffNoSuchSectionText);
        return;
    case ReasonRuntimeHelper:
        Put(HelperTextBefore);
        Put(HelperText(refusal.helper));
        return;
    case ReasonDllImport:
        Put(CoffDllImportText);
        return;
    case ReasonFloatConstant:
        Put(CoffFloatConstantText);
        return;
    case ReasonOtherSection:
        Put(TextsOf(TargetOf(diagnostic.flat.target)).coffOtherSection);
        return;
    case ReasonSibling:
        Put(CoffSiblingBefore);
        PutFileName(diagnostic.sibling);
        Put(TextsOf(TargetOf(diagnostic.flat.target)).coffSibling);
        return;
    case ReasonUnderscore: {
        if (diagnostic.coffRefusal.otherSpellingInObject) {
            Put(CoffUnderscoreInObject);
        } else {
            PutFileName(diagnostic.sibling);
            Put(CoffUnderscoreSibling);
        }
        // The other spelling: the name with its underscore taken off, or one put before it.
        const NameRange name = SymbolName(diagnostic.coff.symbol);
        if (name.found && name.length != 0 && ObjectImage[name.offset] == '_') {
            PutEscaped(ObjectImage + name.offset + 1, name.length - 1);
        } else if (name.found) {
            Put("_");
            PutEscaped(ObjectImage + name.offset, name.length);
        }
        Put(CoffUnderscoreHint);
        return;
    }
    case ReasonCommon:
        Put(TextsOf(TargetOf(diagnostic.flat.target)).coffCommon);
        return;
    case ReasonWeakDefaultInFlat:
        Put(CoffWeakDefaultText);
        return;
    case ReasonWeak:
        Put(CoffWeakText);
        return;
    case ReasonExternal:
        Put(CoffExternalText);
        return;
    case ReasonRelative:
        Put(CoffRelativeText);
        return;
    case ReasonImageRelative:
        Put(CoffImageRelativeText);
        return;
    case ReasonNotAbsolute:
        Put(TextsOf(TargetOf(diagnostic.flat.target)).coffNotAbsolute);
        return;
    case ReasonMergedSection:
        Put(CoffMergedSectionBefore);
        PutHex(diagnostic.coff.value);
        Put(CoffMergedSectionText);
        return;
    case ReasonLabel:
        Put(CoffLabelText);
        return;
    case ReasonCountRecord:
        Put(CoffCountRecordText);
        return;
    }
}

void PutRefused(const char* file, const Diagnostic& diagnostic) {
    const RelocationFacts& facts = diagnostic.coff;
    PutPlace(file, diagnostic);
    PutRelocationType(TargetOf(diagnostic.flat.target), facts.type);
    Put(" against ");
    if (diagnostic.coffRefusal.reason == ReasonFixedAddress) {
        Put(CoffFixedAddressTarget);
        Put(": ");
        PutReasonAndHint(diagnostic);
        return;
    }
    if (facts.home == HomeIndexPastTable || facts.home == HomeRecordOutside) {
        Put("symbol ");
        PutDecimal(facts.symbolIndex);
    } else {
        PutSymbolName(facts.symbol);
    }
    Put(" (");
    PutWhere(facts);
    Put("): ");
    PutReasonAndHint(diagnostic);
}

}  // namespace

void PutPlace(const char* file, const Diagnostic& diagnostic) {
    PutFileName(file);
    Put(":(.flat+");
    PutHex(diagnostic.offset);
    Put("): ");
    const EnclosingSymbol& enclosing = diagnostic.enclosing;
    if (!enclosing.found) {
        PutSourceLine(diagnostic.source);
        return;
    }
    Put(enclosing.function ? "in function " : "at ");
    if (diagnostic.elfFlat != nullptr) {
        PutElfSymbolName(*diagnostic.elfFlat, enclosing.symbol);
    } else {
        PutSymbolName(enclosing.symbol);
    }
    if (!enclosing.function) {
        Put("+");
        PutHex(diagnostic.offset - enclosing.value);
    }
    Put(": ");
    PutSourceLine(diagnostic.source);
}

void PutSourceLine(const SourceLine& source) {
    if (!source.found) {
        return;
    }
    if (source.directory.found) {
        PutEscaped(ObjectImage + source.directory.offset, source.directory.length);
        Put("/");
    }
    PutEscaped(ObjectImage + source.file.offset, source.file.length);
    Put(":");
    PutDecimal(source.line);
    Put(": ");
}

void PutSymbolName(uint32_t symbol) {
    const NameRange name = SymbolName(symbol);
    if (!name.found) {
        Put(NameOutsideText);
        return;
    }
    Put("'");
    PutEscaped(ObjectImage + name.offset, name.length);
    Put("'");
}

void PutSectionName(uint32_t number) {
    uint32_t header;
    const NameRange name = SectionHeaderOf(number, &header) ? SectionName(header) : NoName;
    if (!name.found) {
        Put("section ");
        PutDecimal(number);
        return;
    }
    PutEscaped(ObjectImage + name.offset, name.length);
}

void PutLtoEnd(uint32_t count) {
    if (count > 1) {
        Put(LtoMore);
        PutCount(count - 1, "more", "more");
    }
    Put(LtoHint);
}

void PutConstructorsEnd(uint32_t size) {
    Put(", ");
    PutCount(size, "byte", "bytes");
    Put(ConstructorsHint);
    PutLine();
}

void PutCoffLto(uint32_t first, uint32_t count) {
    Put(LtoText);
    PutSectionName(first);
    PutLtoEnd(count);
}

void PutCoffConstructors(const char* file, uint32_t number) {
    PutFileName(file);
    Put(": ");
    Put(ConstructorsText);
    PutSectionName(number);
    uint32_t header;
    PutConstructorsEnd(
        SectionHeaderOf(number, &header) ? ReadU32(header + SectionHeader::SizeOfRawData) : 0);
}

void PutMarkerWritten(uint32_t at, uint32_t image) {
    Put(MarkerWrittenText);
    PutHex(at);
    Put(MarkerWrittenInside);
    PutCount(image, "byte", "bytes");
    Put(MarkerWrittenHint);
}

void PutRelocationType(const Target& target, uint16_t type) {
    if (const char* name = CoffTypeName(target, type)) {
        Put(name);
        return;
    }
    const RelocationType* entry = TypeEntry(target.coffTypes, type);
    Put(CoffTypeUnnamed);
    PutHex(type);
    if (entry != nullptr && entry->gnuForm) {
        Put(CoffTypeGnuForm);
        PutDecimal(entry->bits);
        Put(entry->kind == TypeNarrowRelative || entry->kind == TypeRelative ? CoffTypeGnuRelative
                                                                             : CoffTypeGnuAbsolute);
    }
}

void PutDamage(const char* file, const Damage& damage) {
    PutFileName(file);
    Put(": ");
    switch (damage.record) {
    case DamagedSymbolIndex:
        Put("relocation ");
        PutDecimal(damage.relocation);
        Put(DamageSymbolIndexNames);
        PutDecimal(damage.symbolIndex);
        Put(DamagePastThe);
        PutCount(damage.symbolCount, "symbol", "symbols");
        Put(CoffWherePastTable);
        Put(DamageEnd);
        PutLine();
        return;
    case DamagedFileHeader:
        Put(DamageFileHeader);
        break;
    case DamagedSectionTable:
        // Headers follow one another from the table's start, the first numbered 1.
        Put(DamageSectionHeader);
        PutDecimal(
            (damage.offset - IMAGE_SIZEOF_FILE_HEADER - ReadU16(FileHeader::SizeOfOptionalHeader)) /
                IMAGE_SIZEOF_SECTION_HEADER +
            1);
        break;
    case DamagedRawData:
        Put(DamageFlatData);
        break;
    case DamagedRelocations:
        Put(DamageFlatRelocations);
        break;
    case DamagedSymbol:
        Put(DamageSymbolRecordOf);
        PutDecimal(damage.relocation);
        Put(DamageSymbolRecordNames);
        break;
    case DamagedNothing:
        Put(DamageNothing);
        break;
    }
    Put(" (");
    PutCount(damage.size, "byte", "bytes");
    Put(" at ");
    if (damage.record == DamagedSymbol && damage.offset == SymbolPast4GiB) {
        Put(DamagePast4GiB);
    } else {
        PutHex(damage.offset);
    }
    Put(damage.record == DamagedRelocations ? DamageLieOutside : DamageLiesOutside);
    PutCount(ObjectSize, "byte", "bytes");
    Put(DamageEnd);
    PutLine();
}

void PutDiagnostic(const char* file, const Diagnostic& diagnostic) {
    switch (diagnostic.kind) {
    case DiagnosticRefused:
        PutRefused(file, diagnostic);
        break;
    case DiagnosticElfRefused:
        PutElfRefused(file, diagnostic);
        break;
    case DiagnosticDamage:
        // Its own line, ended there.
        PutDamage(file, diagnostic.damage);
        return;
    case DiagnosticAuxiliaryNamed:
        PutFileName(file);
        Put(": relocation ");
        PutDecimal(diagnostic.relocation);
        Put(DamageSymbolIndexNames);
        PutDecimal(static_cast<uint32_t>(diagnostic.value));
        Put(DamageAuxiliaryText);
        break;
    case DiagnosticFieldDamaged:
        PutFileName(file);
        Put(": ");
        Put(DamageFieldOf);
        PutDecimal(diagnostic.relocation);
        Put(" at .flat+");
        PutHex(diagnostic.offset);
        Put(DamageFieldNotData);
        break;
    case DiagnosticFieldOverMarker:
        PutFileName(file);
        Put(":(.flat+");
        PutHex(diagnostic.offset);
        Put("): ");
        PutSourceLine(diagnostic.source);
        Put(FieldOverMarkerText);
        PutHex(diagnostic.value);
        Put(FieldOverMarkerHint);
        break;
    case DiagnosticDamagedLayout:
        PutFileName(file);
        Put(": ");
        Put(DamageLayoutText);
        break;
    case DiagnosticDamagedData:
        PutFileName(file);
        Put(": ");
        Put(DamageDataText);
        break;
    case DiagnosticMisplacedMarker:
        PutPlace(file, diagnostic);
        Put(MisplacedMarkerText);
        PutHex(diagnostic.offset);
        Put(MisplacedMarkerHint);
        break;
    case DiagnosticMarkerAtStart:
        PutFileName(file);
        Put(":(.flat+0x0): ");
        Put(MarkerAtStartText);
        PutCount(static_cast<uint32_t>(diagnostic.value), "byte", "bytes");
        Put(MarkerAtStartHint);
        break;
    case DiagnosticPointsPastCut:
        PutPlace(file, diagnostic);
        Put(FieldHoldsText);
        PutHex(diagnostic.value);
        Put(FieldPastCutText);
        PutHex(diagnostic.cut);
        Put(FieldPastCutHint);
        break;
    case DiagnosticFieldAfterCut:
        PutPlace(file, diagnostic);
        Put(diagnostic.markerFound ? FieldAfterCutText : FieldAfterEndText);
        PutHex(diagnostic.cut);
        Put(FieldAfterCutHint);
        break;
    case DiagnosticFieldStraddles:
        PutPlace(file, diagnostic);
        Put(FieldStraddlesText);
        PutHex(diagnostic.cut);
        Put(FieldStraddlesHint);
        break;
    case DiagnosticFieldTwice:
        PutPlace(file, diagnostic);
        Put(FieldTwiceText);
        break;
    case DiagnosticFieldOverlaps:
        PutPlace(file, diagnostic);
        Put(FieldOverlapsText);
        PutHex(diagnostic.value);
        Put(FieldOverlapsHint);
        break;
    case DiagnosticFieldSharesBytes:
        PutPlace(file, diagnostic);
        Put(FieldSharesBytesText);
        break;
    }
    PutLine();
}

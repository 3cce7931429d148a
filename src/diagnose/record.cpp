// SPDX-License-Identifier: MIT
#include "diagnose/record.h"

#include "coff/names.h"
#include "common/text.h"
#include "diagnose/diagnostic.h"
#include "diagnose/type_names.h"
#include "object/object_image.h"

namespace {

RecordKind HelperKind(RuntimeHelper helper) {
    switch (helper) {
    case HelperStackProbe:
        return RecordStackProbe;
    case HelperStackProtector:
        return RecordStackProtector;
    case HelperDivision:
        return RecordWideArithmetic;
    case HelperMemory:
    case HelperNone:
        break;
    }
    return RecordMemoryFunction;
}

RecordKind CoffKind(const CoffRefusal& refusal) {
    switch (refusal.reason) {
    case ReasonNarrowAbsolute:
        return RecordNarrowAbsolute;
    case ReasonDamagedSymbol:
        return RecordDamagedSymbol;
    case ReasonFixedAddress:
        return RecordFixedAddress;
    case ReasonAbsoluteSymbol:
        return RecordAbsoluteSymbol;
    case ReasonDebugSymbol:
        return RecordDebugSymbol;
    case ReasonNoSuchSection:
        return RecordNoSuchSection;
    case ReasonRuntimeHelper:
        return HelperKind(refusal.helper);
    case ReasonDllImport:
        return RecordDllImport;
    case ReasonFloatConstant:
        return RecordFloatConstant;
    case ReasonOtherSection:
        return RecordOtherSection;
    case ReasonSibling:
        return RecordSibling;
    case ReasonUnderscore:
        return RecordUnderscore;
    case ReasonCommon:
        return RecordCommon;
    case ReasonWeakDefaultInFlat:
        return RecordWeakDefault;
    case ReasonWeak:
        return RecordWeak;
    case ReasonExternal:
        return RecordExternal;
    case ReasonRelative:
        return RecordRelative;
    case ReasonImageRelative:
        return RecordImageRelative;
    case ReasonNarrowRelative:
        return RecordNarrowRelative;
    case ReasonNotAbsolute:
        return RecordNotAbsolute;
    case ReasonMergedSection:
        return RecordMergedSection;
    case ReasonLabel:
        return RecordLabel;
    case ReasonCountRecord:
        break;
    }
    return RecordCountRecord;
}

// As the ELF line tells the reason (diagnose/elf_diagnostic.cpp): a PIC name or a runtime
// helper says more than where the target is.
RecordKind ElfKind(const ElfRefusalReason& reason) {
    switch (reason.refusal) {
    case ElfRefusedUndefined:
    case ElfRefusedOtherSection:
        if (reason.picName) {
            return RecordElfPic;
        }
        if (reason.helper != HelperNone) {
            return HelperKind(reason.helper);
        }
        return reason.refusal == ElfRefusedUndefined ? RecordElfUndefined : RecordElfOtherSection;
    case ElfRefusedAbsolute:
        return RecordAbsoluteSymbol;
    case ElfRefusedCommon:
        return RecordElfCommon;
    case ElfRefusedNoSection:
        return RecordElfNoSection;
    case ElfRefusedPic:
        return RecordElfPic;
    case ElfRefusedTls:
        return RecordElfTls;
    case ElfRefusedNarrow:
        return RecordElfNarrow;
    case ElfRefusedLinked:
        return RecordElfLinked;
    case ElfRefusedDamagedSymbol:
        return RecordDamagedSymbol;
    case ElfRefusedFieldOutside:
        return RecordElfFieldOutside;
    case ElfRefusedIfunc:
        return RecordElfIfunc;
    case ElfRefusedFixedAddress:
        return RecordFixedAddress;
    case ElfRefusedGroupMember:
        return reason.helper != HelperNone ? HelperKind(reason.helper) : RecordElfGroupMember;
    case ElfRefusedUnknownType:
    case ElfRefusedNothing:
        break;
    }
    return RecordElfUnknownType;
}

static_assert(sizeof CoffHomeIds / sizeof CoffHomeIds[0] == HomeRecordOutside + 1);
static_assert(sizeof ElfHomeIds / sizeof ElfHomeIds[0] == ElfHomeIndexPastTable + 1);

void PutType(const char* name, uint32_t value) {
    Put("{");
    PutJsonKey("name");
    if (name != nullptr) {
        PutJsonString(name);
    } else {
        Put("null");
    }
    Put(",");
    PutJsonKey("value");
    PutDecimal(value);
    Put("}");
}

// The symbol a refused relocation names and where it is, and its type.
void PutSymbolAndType(const Diagnostic& diagnostic) {
    PutJsonKey("symbol");
    if (diagnostic.kind == DiagnosticRefused) {
        const RelocationFacts& facts = diagnostic.coff;
        const bool named = facts.home != HomeIndexPastTable && facts.home != HomeRecordOutside &&
                           diagnostic.coffRefusal.reason != ReasonFixedAddress &&
                           diagnostic.coffRefusal.reason != ReasonCountRecord;
        Put("{");
        PutJsonKey("index");
        PutDecimal(facts.symbolIndex);
        Put(",");
        PutJsonKey("name");
        if (named) {
            PutNameRecord(SymbolName(facts.symbol));
        } else {
            Put("null");
        }
        Put(",");
        PutJsonKey("home");
        PutJsonString(
            CoffHomeIds[facts.home <= HomeRecordOutside ? facts.home : HomeRecordOutside]);
        if (diagnostic.sibling != nullptr) {
            Put(",");
            PutJsonKey("sibling");
            PutJsonFileName(diagnostic.sibling);
        }
        Put("},");
        PutJsonKey("type");
        PutType(CoffTypeName(TargetOf(diagnostic.flat.target), facts.type), facts.type);
        return;
    }
    if (diagnostic.kind == DiagnosticElfRefused && diagnostic.elfFlat != nullptr &&
        diagnostic.target != nullptr) {
        const ElfRelocationFacts& facts = diagnostic.elf;
        Put("{");
        PutJsonKey("index");
        PutDecimal(facts.symbolIndex);
        Put(",");
        PutJsonKey("name");
        if (facts.home != ElfHomeIndexPastTable) {
            PutNameRecord(ElfSymbolName(*diagnostic.elfFlat, facts.symbol));
        } else {
            Put("null");
        }
        Put(",");
        PutJsonKey("home");
        PutJsonString(
            ElfHomeIds[facts.home <= ElfHomeIndexPastTable ? facts.home : ElfHomeIndexPastTable]);
        Put("},");
        PutJsonKey("type");
        PutType(ElfTypeName(*diagnostic.target, facts.type), facts.type);
        return;
    }
    Put("null,");
    PutJsonKey("type");
    Put("null");
}

// Whether a source file's name stands alone: a POSIX or a Windows absolute path.
bool AbsolutePath(NameRange file) {
    if (!file.found || file.length == 0) {
        return false;
    }
    const unsigned char* const name = ObjectImage + file.offset;
    return name[0] == '/' || name[0] == '\\' || (file.length >= 2 && name[1] == ':');
}

}  // namespace

bool RecordHasPlace(const Diagnostic& diagnostic) {
    const DiagnosticKind kind = diagnostic.kind;
    return kind != DiagnosticAuxiliaryNamed && kind != DiagnosticDamagedLayout &&
           kind != DiagnosticDamagedData && kind != DiagnosticDamage;
}

RecordKind RecordKindOf(const Diagnostic& diagnostic) {
    switch (diagnostic.kind) {
    case DiagnosticRefused:
        return CoffKind(diagnostic.coffRefusal);
    case DiagnosticElfRefused:
        return ElfKind(diagnostic.elfReason);
    case DiagnosticAuxiliaryNamed:
        return RecordAuxiliaryNamed;
    case DiagnosticFieldOverMarker:
        return RecordFieldOverMarker;
    case DiagnosticFieldDamaged:
        return RecordFieldDamaged;
    case DiagnosticDamagedLayout:
        return RecordDamagedLayout;
    case DiagnosticDamagedData:
        return RecordDamagedData;
    case DiagnosticDamage:
        return RecordDamage;
    case DiagnosticMisplacedMarker:
        return RecordMisplacedMarker;
    case DiagnosticMarkerAtStart:
        return RecordMarkerAtStart;
    case DiagnosticPointsPastCut:
        return RecordPointsPastCut;
    case DiagnosticFieldAfterCut:
        return RecordFieldAfterCut;
    case DiagnosticFieldStraddles:
        return RecordFieldStraddles;
    case DiagnosticFieldTwice:
        return RecordFieldTwice;
    case DiagnosticFieldOverlaps:
        return RecordFieldOverlaps;
    case DiagnosticFieldSharesBytes:
        break;
    }
    return RecordFieldSharesBytes;
}

const char* RecordHelp(RecordKind kind) {
    const char* help = RecordKindTexts[kind < RecordKindCount ? kind : RecordObjectRefused].help;
    while (*help == ',' || *help == ':' || *help == ';' || *help == ')' || *help == '\'' ||
           *help == ' ') {
        ++help;
    }
    // A text that follows the field's width in its line ("-bit relative reference") begins
    // with what the width is of.
    static const char width[] = "-bit ";
    uint32_t matched = 0;
    while (matched < sizeof width - 1 && help[matched] == width[matched]) {
        ++matched;
    }
    return matched == sizeof width - 1 ? help + matched : help;
}

void PutNameRecord(NameRange name) {
    if (!name.found || !InObject(name.offset, name.length)) {
        Put("null");
        return;
    }
    PutJsonName(ObjectImage + name.offset, name.length);
}

void PutSourceRecord(const SourceLine& source) {
    if (!source.found || !source.file.found || !InObject(source.file.offset, source.file.length)) {
        Put("null");
        return;
    }
    Put("{");
    PutJsonKey("file");
    const NameRange& folder = source.directory;
    if (folder.found && InObject(folder.offset, folder.length) && folder.length != 0 &&
        !AbsolutePath(source.file)) {
        PutJsonName(ObjectImage + folder.offset, folder.length, ObjectImage + source.file.offset,
                    source.file.length);
    } else {
        PutJsonName(ObjectImage + source.file.offset, source.file.length);
    }
    Put(",");
    PutJsonKey("line");
    PutDecimal(source.line);
    Put("}");
}

void PutEnclosingRecord(const EnclosingSymbol& enclosing, uint64_t offset, const ElfFlat* elfFlat) {
    if (!enclosing.found) {
        Put("null");
        return;
    }
    Put("{");
    PutJsonKey("name");
    PutNameRecord(elfFlat != nullptr ? ElfSymbolName(*elfFlat, enclosing.symbol)
                                     : SymbolName(enclosing.symbol));
    Put(",");
    PutJsonKey("function");
    Put(enclosing.function ? "true" : "false");
    Put(",");
    PutJsonKey("offset");
    PutDecimal64(offset - enclosing.value);
    Put("}");
}

void PutDiagnosticRecord(const char* file, const Diagnostic& diagnostic) {
    const RecordKind kind = RecordKindOf(diagnostic);
    const bool placed = RecordHasPlace(diagnostic);
    Put("{");
    PutJsonKey("kind");
    PutJsonString(RecordKindTexts[kind].id);
    Put(",");
    PutJsonKey("offset");
    PutJsonNumber(placed, diagnostic.offset);
    Put(",");
    PutJsonKey("relocation");
    PutJsonNumber(
        diagnostic.kind == DiagnosticAuxiliaryNamed || diagnostic.kind == DiagnosticFieldDamaged,
        diagnostic.relocation);
    Put(",");
    PutJsonKey("enclosing");
    if (placed) {
        PutEnclosingRecord(diagnostic.enclosing, diagnostic.offset, diagnostic.elfFlat);
    } else {
        Put("null");
    }
    Put(",");
    PutSymbolAndType(diagnostic);
    Put(",");
    PutJsonKey("text");
    BeginJsonString();
    PutDiagnostic(file, diagnostic);
    EndJsonString();
    Put(",");
    PutJsonKey("hint");
    PutJsonString(RecordHelp(kind));
    Put(",");
    PutJsonKey("source");
    PutSourceRecord(diagnostic.source);
    Put("}");
}

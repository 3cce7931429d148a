// SPDX-License-Identifier: MIT
// The text report: prints the findings of check/findings.h as they stand, and judges nothing.
#include "check/report.h"

#include "check/findings.h"
#include "check/messages.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "common/input.h"
#include "common/text.h"
#include "diagnose/diagnostic.h"
#include "diagnose/messages.h"
#include "diagnose/type_names.h"
#include "elf/reader.h"
#include "flat/flat.h"
#include "object/object_image.h"

// A report has three parts, always in this order: the verdict line; the facts of the section,
// indented; then the diagnostics, one line each in the FILE:(.flat+0xOFFSET): form (damage,
// refused relocations, fields a placer refuses), so that the lines a build log or an editor
// picks up stand together; with --symbols, the symbols of .flat last.

namespace {

// The findings of the object reported last.
CheckReport Report;

void PutVerdict(const char* file, const char* message, ExitStatus status) {
    PutFileName(file);
    if (message == nullptr) {
        Put(CheckConverts);
    } else if (status == ExitNotice) {
        Put(CheckConvertsWithWarning);
        PutMessageText(message);
        Put(CheckStatus1);
    } else {
        Put(CheckRefusedWith);
        PutMessageText(message);
        Put(CheckStatus2);
    }
    PutLine();
}

void PutAlignment(uint64_t alignment) {
    if (alignment == 0) {
        Put(CheckNoAlignment);
        return;
    }
    Put(CheckAlignedTo);
    PutDecimal64(alignment);
    Put(alignment == 1 ? " byte" : " bytes");
}

void PutSection(const CheckReport& report) {
    const SectionFacts& section = report.section;
    Put(CheckSection);
    PutDecimal(section.number);
    Put(CheckSectionFlat);
    PutCount(section.size, "byte", "bytes");
    if (report.noData) {
        Put(CheckNoData);
    } else {
        Put(CheckDataAt);
        PutHex(section.data);
    }
    PutAlignment(section.alignment);
    if (section.comdat) {
        Put(CheckComdat);
    }
    PutLine();
}

// Every section of an object that has no .flat, with its size: what the code went into.
void PutSections(const char* file, TargetId judgedAs) {
    const uint32_t count = ReadU16(FileHeader::NumberOfSections);
    if (count == 0) {
        Put(CheckNoSections);
        PutLine();
    }
    for (uint32_t number = 1; number <= count; ++number) {
        uint32_t header;
        if (!SectionHeaderOf(number, &header)) {
            Put(CheckSectionTableOutside);
            PutDecimal(number);
            PutLine();
            break;
        }
        Put(CheckSection);
        PutDecimal(number);
        Put(" '");
        PutSectionName(number);
        Put("': ");
        PutCount(ReadU32(header + SectionHeader::SizeOfRawData), "byte", "bytes");
        PutLine();
    }
    PutFileName(file);
    Put(judgedAs == TargetIdAmd64 ? CheckNoFlatSection64 : CheckNoFlatSection);
    PutLine();
}

void PutCut(const ImageCut& code) {
    if (code.markerFound) {
        Put(CheckCutAt);
        PutHex(code.length);
        Put(CheckImageOf);
    } else {
        Put(CheckNoCut);
    }
    PutCount(code.length, "byte", "bytes");
    PutLine();
}

void PutRelocations(const RelocationSummary& summary) {
    Put("  ");
    switch (summary.form) {
    case RelocationsNone:
        Put(CheckNoRelocations);
        break;
    case RelocationsOutside:
        PutCount(summary.count, "relocation", "relocations");
        Put(summary.count == 1 ? CheckRecordOutside : CheckRecordsOutside);
        break;
    case RelocationsTable:
        PutCount(summary.count, "relocation", "relocations");
        Put(CheckTableOf);
        PutCount(RelocationTableEntrySize * (summary.count + 1), "byte", "bytes");
        break;
    case RelocationsRefused:
        PutCount(summary.count, "relocation", "relocations");
        Put(", ");
        PutDecimal(summary.refused);
        Put(CheckRefusedCount);
        PutDecimal(summary.folded);
        Put(CheckFoldResolves);
        PutDecimal(summary.refused - summary.folded - summary.overMarker);
        Put(CheckNoFixUp);
        if (summary.overMarker != 0) {
            Put(", ");
            PutDecimal(summary.overMarker);
            Put(CheckOverMarker);
        }
        Put(CheckTableStaysEmpty);
        break;
    }
    PutLine();
    if (summary.overflowForm) {
        // The count record counts itself.
        Put(CheckOverflowCounts);
        PutCount(summary.overflowCount, "record", "records");
        if (summary.overflowCount != 0) {
            Put(CheckOverflowItself);
            PutCount(summary.overflowCount - 1, "relocation", "relocations");
        }
        Put(CheckOverflowReads);
        PutDecimal(summary.count);
        Put(CheckOverflowRecord);
        PutLine();
    }
}

// A refusal of the whole object by the fold, as a fact of the section: too many records would
// remain, or no symbol can be added for the records it retargets.
void PutFoldObjectRefusal(const CheckReport& report) {
    if (report.foldRefusal == FoldRefusedCount) {
        Put("  ");
        Put(CheckFoldTooMany);
        PutLine();
    } else if (report.foldRefusal == FoldRefusedNoSymbolRoom) {
        Put("  ");
        Put(CheckFoldRefuses);
        Put(FoldNoRoomText);
        Put(FoldRoomReason(report.room));
        PutLine();
    } else if (report.foldRefusal == FoldRefusedMarkerWritten) {
        Put("  ");
        Put(CheckFoldRefuses);
        PutMarkerWritten(report.markerWrittenAt,
                         report.cut.markerFound ? report.cut.length : report.cut.rawSize);
        PutLine();
    }
}

void PutLines(const char* file, const CheckReport& report) {
    for (uint32_t i = 0; i < report.lineCount; ++i) {
        const ReportLine& line = report.lines[i];
        if (!line.more) {
            PutDiagnostic(file, line.diagnostic);
            continue;
        }
        Put(CheckMore);
        PutDecimal(line.count);
        Put(line.what == MoreRefused     ? CheckMoreRefused
            : line.what == MoreAuxiliary ? CheckMoreAuxiliary
                                         : CheckMoreFields);
        PutLine();
    }
}

const char* StorageClassText(uint8_t storageClass) {
    switch (storageClass) {
    case IMAGE_SYM_CLASS_EXTERNAL:
        return CheckGlobal;
    case IMAGE_SYM_CLASS_STATIC:
        return CheckStatic;
    case IMAGE_SYM_CLASS_LABEL:
        return CheckLabel;
    default:
        return CheckOther;
    }
}

// The symbols defined in .flat, with their offsets, in table order.
void PutSymbols(FlatSection flat) {
    uint32_t shown = 0;
    SymbolWalk walk = WalkSymbols();
    while (NextSymbol(&walk)) {
        const uint32_t symbol = walk.record;
        if (static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber)) !=
            static_cast<int32_t>(flat.number)) {
            continue;
        }
        Put(CheckSymbol);
        PutSymbolName(symbol);
        Put(CheckSymbolAt);
        PutHex(ReadU32(symbol + Symbol::Value));
        Put(StorageClassText(ObjectImage[symbol + Symbol::StorageClass]));
        PutLine();
        ++shown;
    }
    if (walk.outside) {
        Put(CheckSymbolTableOutside);
        PutDecimal(walk.next);
        PutLine();
    }
    if (shown == 0) {
        Put(CheckNoSymbols);
        PutLine();
    }
}

void PutElfSymbols(const ElfFlat& flat) {
    uint32_t listed = 0;
    for (uint32_t i = 0; i < flat.symbolCount; ++i) {
        uint32_t symbol;
        if (!ElfSymbolAt(flat, i, &symbol) || !ElfFlatSymbol(flat, symbol)) {
            continue;
        }
        Put(CheckSymbol);
        PutElfSymbolName(flat, symbol);
        Put(CheckSymbolAt);
        PutHex(ReadElfSymbol(flat, i).value);
        Put(ElfSymbolGlobal(symbol) ? CheckGlobal : CheckStatic);
        PutLine();
        ++listed;
    }
    if (listed == 0) {
        Put(CheckNoSymbols);
        PutLine();
    }
}

// The report of an ELF object: the converter's verdict, then what peltrax-fold makes of it.
void PutElfReport(const char* file, const CheckReport& report, bool symbols) {
    const ElfFoldPlan& plan = report.elfPlan;
    const ElfFlat& flat = plan.flat;
    if (flat.index != 0) {
        Put(CheckSection);
        PutDecimal(flat.index);
        Put(CheckSectionFlat);
        PutCount(flat.size, "byte", "bytes");
        if (flat.finding == ElfFindingNoData) {
            Put(CheckElfNoData);
        } else {
            Put(CheckDataAt);
            PutHex(flat.data);
        }
        PutAlignment(flat.alignment == 1 ? 0 : flat.alignment);
        PutLine();
    }
    if (flat.finding != ElfFindingNone) {
        PutFileName(file);
        Put(": ");
        PutElfFinding(*plan.target, flat);
        PutLine();
        return;
    }
    PutCut(plan.code);
    Put("  ");
    if (flat.relocationCount == 0) {
        Put(CheckElfNoRelocations);
    } else {
        PutCount(flat.relocationCount, "relocation", "relocations");
        if (plan.refused != 0) {
            Put(", ");
            PutDecimal(plan.refused);
            Put(CheckElfRefused);
        } else {
            Put(CheckElfMakes);
            PutDecimal(plan.kept);
            Put(CheckElfForm);
            Put(TextsOf(*plan.target).converter);
            Put(CheckElfResolves);
            PutDecimal(plan.resolved);
            if (plan.dropped != 0) {
                // Records that ask for nothing: dropped, and no relative ones.
                Put(CheckElfDropping);
                PutDecimal(plan.dropped);
                Put(" ");
                // NONE is type 0 in every supplement.
                Put(ElfTypeName(*plan.target, 0));
            }
        }
    }
    PutLine();
    if (plan.refusal == ElfFoldRefusedCount) {
        Put("  ");
        Put(CheckFoldTooMany);
        PutLine();
    } else if (plan.refusal == ElfFoldRefusedTooLarge) {
        Put("  ");
        Put(CheckFoldRefuses);
        Put(FoldElfTooLargeText);
        PutLine();
    } else if (plan.refusal == ElfFoldRefusedMarkerWritten) {
        Put("  ");
        Put(CheckFoldRefuses);
        PutMarkerWritten(plan.markerWrittenAt,
                         plan.code.markerFound ? plan.code.length : flat.size);
        PutLine();
    }
    PutLines(file, report);
    if (report.elfConstructors != 0) {
        PutElfConstructors(file, report.elfConstructors);
    }
    if (symbols) {
        PutElfSymbols(flat);
    }
}

// One field of the table: its place and its source line, as the diagnostics name them, what it
// holds and the symbol that falls in.
void PutTableField(const char* file, const CheckReport& report, const TableField& field) {
    Diagnostic place{};
    place.offset = field.offset;
    place.enclosing = field.enclosing;
    place.elfFlat = report.elf ? &report.elfPlan.flat : nullptr;
    place.source = field.source;
    PutPlace(file, place);
    if (!field.valueKnown) {
        Put(CheckTableOutside);
    } else {
        Put(CheckTableHolds);
        PutHex(field.value);
        if (field.target.found) {
            Put(CheckTableIn);
            if (report.elf) {
                PutElfSymbolName(report.elfPlan.flat, field.target.symbol);
            } else {
                PutSymbolName(field.target.symbol);
            }
            Put("+");
            PutHex(field.value - field.target.value);
        }
    }
    PutLine();
}

// The verdict line, and whose verdict it is when a converter was named for every object.
void PutVerdictOf(const char* file, const CheckReport& report) {
    PutVerdict(file, report.message, report.verdictStatus);
    if (report.showConverter) {
        Put("  ");
        Put(CheckVerdictOfPeltrax64);
        PutLine();
    }
}

}  // namespace

void PutUnreadableReport(const char* file, const char* message) {
    PutVerdict(file, message, ExitFatal);
    // The converter cannot tell a folder from a missing file; the report can.
    if (NamesFolder(file)) {
        Put("  ");
        Put(KindTextFolder);
        PutLine();
    }
}

void PutTooLargeReport(const char* file, const CheckReport& report) {
    PutVerdict(file, report.message, report.verdictStatus);
    Put("  ");
    if (report.fileSize != 0) {
        PutDecimal64(report.fileSize);
        Put(TooLargeBytes);
        Put(", ");
    }
    Put(TooLargeLimit);
    PutLine();
    if (report.showSection) {
        PutSection(report);
    }
    PutFileName(file);
    Put(": ");
    Put(TooLargeHint);
    PutLine();
}

void PutObjectReport(const char* file, const CheckReport& report, bool symbols) {
    PutVerdictOf(file, report);
    if (report.showKind) {
        Put("  ");
        PutObjectKind(report.kind);
        PutLine();
    }
    if (report.elf) {
        PutElfReport(file, report, symbols);
        return;
    }
    if (report.showSection) {
        PutSection(report);
    }
    if (report.codeReady) {
        PutCut(report.cut);
        PutRelocations(report.relocations);
    }
    PutFoldObjectRefusal(report);
    if (report.noFlatSection) {
        PutSections(file, report.judgedAs);
    }
    if (report.foldRefusal == FoldRefusedLto) {
        PutFileName(file);
        Put(": ");
        PutCoffLto(report.side.firstLto, report.side.ltoSections);
        PutLine();
    }
    PutLines(file, report);
    if (report.side.constructors != 0) {
        PutCoffConstructors(file, report.side.constructors);
    }
    if (symbols && report.flat.number != 0) {
        PutSymbols(report.flat);
    }
}

void PutTableReport(const char* file, const CheckReport& report) {
    PutVerdictOf(file, report);
    const TableFacts& table = report.table;
    Put("  ");
    if (table.form == TableNone) {
        Put(CheckNoTable);
        PutLine();
        return;
    }
    PutCount(table.fields, "field", "fields");
    Put(table.form == TableConverter ? CheckTableConverter
        : table.form == TableFold    ? CheckTableFold
                                     : CheckTableFoldRefused);
    PutLine();
    TableField field;
    for (TableWalk walk; NextTableField(report, &walk, &field);) {
        PutTableField(file, report, field);
    }
}

ExitStatus ReportUnreadable(const char* file, const char* message) {
    PutUnreadableReport(file, message);
    return ExitFatal;
}

ExitStatus ReportTooLarge(const char* file, uint64_t fileSize) {
    CheckReport& report = Report;
    JudgeTooLarge(fileSize, &report);
    PutTooLargeReport(file, report);
    return report.status;
}

ExitStatus ReportObject(const char* file, bool symbols, bool table, const Target* converter) {
    CheckReport& report = Report;
    JudgeObject(file, converter, &report);
    if (table) {
        JudgeTable(&report);
        PutTableReport(file, report);
    } else {
        PutObjectReport(file, report, symbols);
    }
    return report.status;
}

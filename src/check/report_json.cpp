// SPDX-License-Identifier: MIT
// The report as data: prints the findings of check/findings.h as one JSON document
// (schema/peltrax-check.schema.json), and judges nothing. Each object's text report stands in it
// line by line, as the text printer prints it.
#include "check/findings.h"
#include "check/messages.h"
#include "check/report.h"
#include "coff/coff.h"
#include "common/text.h"
#include "diagnose/messages.h"
#include "diagnose/record.h"
#include "flat/flat.h"
#include "object/object_image.h"
#include "peltrax_version.h"

namespace {

// The findings of the object reported last.
CheckReport Report;

// Whether an object was printed before: the next one follows a comma.
bool AnyObject;

void PutBool(bool value) {
    Put(value ? "true" : "false");
}

// "key": after a comma, for every member but an object's first.
void Member(const char* key) {
    Put(",");
    PutJsonKey(key);
}

// The start of an object's record: its file and the converter's verdict, and which converter's
// it is (nullptr: a file read no further than its start, whose verdict every converter gives).
void BeginObject(const char* file, const char* message, ExitStatus verdictStatus,
                 const char* converter) {
    if (AnyObject) {
        Put(",");
    }
    AnyObject = true;
    Put("{");
    PutJsonKey("file");
    PutJsonFileName(file);
    Member("verdict");
    Put("{");
    PutJsonKey("converter");
    if (converter != nullptr) {
        PutJsonString(converter);
    } else {
        Put("null");
    }
    Member("message");
    if (message != nullptr) {
        BeginJsonString();
        PutMessageText(message);
        EndJsonString();
    } else {
        Put("null");
    }
    Member("status");
    PutDecimal(verdictStatus);
    Put("}");
}

static_assert(sizeof JsonFormatIds / sizeof JsonFormatIds[0] == KindUnknown + 1);
static_assert(sizeof JsonTableFormIds / sizeof JsonTableFormIds[0] == TableFoldRefused);

void PutFormat(const CheckReport& report) {
    const ObjectKind kind = report.kind.kind <= KindUnknown ? report.kind.kind : KindUnknown;
    Member("format");
    PutJsonString(JsonFormatIds[kind]);
    Member("machine");
    if (kind == KindCoffI386 || kind == KindCoffX8664) {
        PutDecimal(ReadU16(FileHeader::Machine));
    } else if (kind == KindElf32I386 || kind == KindElfX8664 || kind == KindElfX32 ||
               kind == KindElfOther) {
        PutDecimal(report.kind.machine);
    } else {
        Put("null");
    }
}

void PutSection(uint32_t number, uint32_t size, bool noData, uint32_t data, uint32_t alignment,
                bool comdat) {
    Member("section");
    Put("{");
    PutJsonKey("number");
    PutDecimal(number);
    Member("size");
    PutDecimal(size);
    Member("data");
    PutJsonNumber(!noData, data);
    Member("alignment");
    PutDecimal(alignment);
    Member("comdat");
    PutBool(comdat);
    Put("}");
}

void PutCut(const ImageCut& code) {
    Member("cut");
    Put("{");
    PutJsonKey("marker");
    PutBool(code.markerFound);
    Member("at");
    PutJsonNumber(code.markerFound, code.length);
    Member("image");
    PutDecimal(code.length);
    Put("}");
}

void PutCoffCounts(const RelocationSummary& summary) {
    Member("counts");
    Put("{");
    PutJsonKey("relocations");
    PutDecimal(summary.count);
    Member("recordsOutside");
    PutBool(summary.form == RelocationsOutside);
    Member("tableBytes");
    PutDecimal(summary.form == RelocationsTable ? RelocationTableEntrySize * (summary.count + 1)
                                                : 0);
    Member("refused");
    PutDecimal(summary.refused);
    Member("folded");
    PutDecimal(summary.folded);
    Member("overMarker");
    PutDecimal(summary.overMarker);
    Member("overflowForm");
    PutBool(summary.overflowForm);
    Member("overflowCount");
    PutJsonNumber(summary.overflowForm, summary.overflowCount);
    Put("}");
}

void PutElfCounts(const ElfFoldPlan& plan) {
    Member("counts");
    Put("{");
    PutJsonKey("relocations");
    PutDecimal(plan.flat.relocationCount);
    Member("refused");
    PutDecimal(plan.refused);
    Member("kept");
    PutDecimal(plan.kept);
    Member("resolved");
    PutDecimal(plan.resolved);
    Member("dropped");
    PutDecimal(plan.dropped);
    Put("}");
}

// The facts of the section: its header, the cut and the counts, or null where the report has
// none.
void PutFacts(const CheckReport& report) {
    if (report.elf) {
        const ElfFlat& flat = report.elfPlan.flat;
        if (flat.index != 0) {
            PutSection(flat.index, flat.size, flat.finding == ElfFindingNoData, flat.data,
                       flat.alignment == 1 ? 0 : flat.alignment, false);
        } else {
            Member("section");
            Put("null");
        }
        if (flat.finding == ElfFindingNone) {
            PutCut(report.elfPlan.code);
            PutElfCounts(report.elfPlan);
        } else {
            Member("cut");
            Put("null");
            Member("counts");
            Put("null");
        }
        return;
    }
    if (report.showSection) {
        const SectionFacts& section = report.section;
        PutSection(section.number, section.size, report.noData, section.data, section.alignment,
                   section.comdat);
    } else {
        Member("section");
        Put("null");
    }
    if (report.codeReady) {
        PutCut(report.cut);
        PutCoffCounts(report.relocations);
    } else {
        Member("cut");
        Put("null");
        Member("counts");
        Put("null");
    }
}

void PutDiagnostics(const char* file, const CheckReport& report) {
    Member("diagnostics");
    Put("[");
    uint32_t omitted[3] = {0, 0, 0};
    bool any = false;
    for (uint32_t i = 0; i < report.lineCount; ++i) {
        const ReportLine& line = report.lines[i];
        if (line.more) {
            omitted[line.what <= MoreFields ? line.what : MoreFields] += line.count;
            continue;
        }
        if (any) {
            Put(",");
        }
        any = true;
        PutDiagnosticRecord(file, line.diagnostic);
    }
    Put("]");
    Member("omitted");
    Put("{");
    PutJsonKey("refused");
    PutDecimal(omitted[MoreRefused]);
    Member("auxiliary");
    PutDecimal(omitted[MoreAuxiliary]);
    Member("fields");
    PutDecimal(omitted[MoreFields]);
    Put("}");
}

void PutTable(const CheckReport& report) {
    const TableFacts& table = report.table;
    Member("table");
    if (table.form == TableNone) {
        Put("null");
        return;
    }
    const ElfFlat* const elfFlat = report.elf ? &report.elfPlan.flat : nullptr;
    Put("{");
    PutJsonKey("form");
    PutJsonString(JsonTableFormIds[table.form - TableConverter]);
    Member("width");
    PutDecimal(table.width);
    Member("fields");
    Put("[");
    TableField field;
    bool any = false;
    for (TableWalk walk; NextTableField(report, &walk, &field);) {
        if (any) {
            Put(",");
        }
        any = true;
        Put("{");
        PutJsonKey("relocation");
        PutDecimal(field.relocation);
        Member("offset");
        PutDecimal64(field.offset);
        Member("value");
        PutJsonNumber(field.valueKnown, field.value);
        Member("target");
        PutEnclosingRecord(field.target, field.value, elfFlat);
        Member("enclosing");
        PutEnclosingRecord(field.enclosing, field.offset, elfFlat);
        Member("source");
        PutSourceRecord(field.source);
        Put("}");
    }
    Put("]}");
}

// The object's text report, line by line.
void BeginTextLines() {
    Member("report");
    BeginJsonLines();
}

}  // namespace

void BeginJsonReport() {
    AnyObject = false;
    Put("{");
    PutJsonKey("schemaVersion");
    PutDecimal(ReportSchemaVersion);
    Member("program");
    PutJsonString(CheckProgramName);
    Member("version");
    PutJsonString(PELTRAX_VERSION);
    Member("objects");
    Put("[");
}

void EndJsonReport(ExitStatus status) {
    Put("]");
    Member("status");
    PutDecimal(status);
    Put("}");
    PutLine();
}

ExitStatus JsonUnreadable(const char* file, const char* message) {
    BeginObject(file, message, ExitFatal, nullptr);
    Member("format");
    Put("null");
    Member("machine");
    Put("null");
    Member("status");
    PutDecimal(ExitFatal);
    BeginTextLines();
    PutUnreadableReport(file, message);
    EndJsonLines();
    Put("}");
    return ExitFatal;
}

ExitStatus JsonTooLarge(const char* file, uint64_t fileSize) {
    CheckReport& report = Report;
    JudgeTooLarge(fileSize, &report);
    BeginObject(file, report.message, report.verdictStatus, nullptr);
    Member("format");
    Put("null");
    Member("machine");
    Put("null");
    Member("status");
    PutDecimal(report.status);
    Member("fileSize");
    PutJsonNumber(report.fileSize != 0, report.fileSize);
    if (report.showSection) {
        const SectionFacts& section = report.section;
        PutSection(section.number, section.size, report.noData, section.data, section.alignment,
                   section.comdat);
    }
    BeginTextLines();
    PutTooLargeReport(file, report);
    EndJsonLines();
    Put("}");
    return report.status;
}

ExitStatus JsonObject(const char* file, bool symbols, bool table, const Target* converter) {
    CheckReport& report = Report;
    JudgeObject(file, converter, &report);
    BeginObject(file, report.message, report.verdictStatus,
                TextsOf(TargetOf(report.judgedAs)).converter);
    PutFormat(report);
    Member("status");
    PutDecimal(report.status);
    PutFacts(report);
    PutDiagnostics(file, report);
    if (table) {
        JudgeTable(&report);
        PutTable(report);
    }
    BeginTextLines();
    PutObjectReport(file, report, symbols);
    EndJsonLines();
    Put("}");
    return report.status;
}

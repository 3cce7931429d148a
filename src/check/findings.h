// SPDX-License-Identifier: MIT
// The checker's findings about one object, as values: the verdict, the section's facts, the
// counts, and one entry for each line of diagnostics, judged whole before any of it is printed.
// JudgeObject (check/judge.cpp) makes them; each printer (check/report.cpp for text) prints
// them and judges nothing.
#pragma once

#include <stdint.h>

#include "analysis/analysis.h"
#include "analysis/elf_rules.h"
#include "analysis/findings.h"
#include "analysis/fold_plan.h"
#include "analysis/object_kind.h"
#include "common/status.h"

// Lines of relocations, or of fields, shown per object before the rest are only counted.
inline constexpr uint32_t ReportLineLimit = 20;

// What a count of lines left unshown counts.
enum MoreOf : unsigned char {
    MoreRefused,    // refused relocations
    MoreAuxiliary,  // relocations that name an auxiliary record
    MoreFields,     // fields a placer refuses
};

// One line of diagnostics: a finding, or the count of those of a group past the limit.
struct ReportLine {
    bool more;
    MoreOf what;
    uint32_t count;
    Diagnostic diagnostic;
};

// Every group of lines is cut at the limit and ends with at most one count line.
inline constexpr uint32_t ReportLineCapacity = 3 * (ReportLineLimit + 1) + 8;

// The facts of .flat as its header gives them.
struct SectionFacts {
    uint32_t number;
    uint32_t size;
    uint32_t data;  // PointerToRawData
    uint32_t alignment;
    bool comdat;
};

// How the relocations of a COFF object's .flat stand.
enum RelocationsForm : unsigned char {
    RelocationsNone,     // no relocations: an empty table file
    RelocationsOutside,  // their records lie outside the file
    RelocationsTable,    // all taken: the table's size follows from the count
    RelocationsRefused,  // some refused, counted by what the fold does with them
};

struct RelocationSummary {
    RelocationsForm form;
    uint32_t count;
    uint32_t refused;     // the records the converter refuses
    uint32_t folded;      // of them, those the fold resolves
    uint32_t overMarker;  // served but for a field over the cut marker, which the fold refuses
    bool overflowForm;
    uint32_t overflowCount;
};

// The table the converter writes, for --table: which one can be told.
enum TableForm : unsigned char {
    TableNone,         // none: the object is not read as far as its relocation records
    TableConverter,    // the converter's own, of the relocation records of .flat
    TableFold,         // the one of the object peltrax-fold writes, as peltrax converts it
    TableFoldRefused,  // the fields peltrax-fold would write, had it not refused the object
};

// How the table stands, for the walk of its fields (NextTableField).
struct TableFacts {
    TableForm form;
    uint32_t fields;   // how many
    uint32_t width;    // the bytes of each field: the target's
    uint32_t records;  // the records walked: from first to end
    uint32_t first;
    uint32_t end;
    const unsigned char* bytes;  // the section's bytes as the fields hold them after any fold
    uint32_t size;               // how many of them
};

// One field of the table.
struct TableField {
    uint32_t relocation;        // the index of its relocation record
    uint64_t offset;            // the field's offset in .flat
    bool valueKnown;            // the field lies within the section's bytes
    uint64_t value;             // what it holds: the offset of .flat it points at
    EnclosingSymbol target;     // the symbol of .flat that offset falls in, for an offset of
                                // the section (its end included)
    EnclosingSymbol enclosing;  // the symbol the field itself stands in
    SourceLine source;          // where the field was compiled from, if the object says
};

struct TableWalk {
    uint32_t next = 0;
};

struct CheckReport {
    bool elf;  // an ELF object of a served target: the fold's plan below, not the analysis
    // The verdict: the converter's message (nullptr: it converts) and its status.
    const char* message;
    ExitStatus verdictStatus;
    ExitStatus status;   // the report's: the verdict's, or 1 for a notice
    bool showKind;       // the file is no object the converter reads: what it is
    TargetId judgedAs;   // whose converter's rules judged a COFF object
    bool showConverter;  // an x86-64 object with peltrax64's verdict: say whose it is
    ObjectKindFacts kind;
    // COFF.
    FlatSection flat;
    bool showSection;
    SectionFacts section;
    bool noData;
    bool codeReady;
    ImageCut cut;
    RelocationSummary relocations;
    FoldRefusal foldRefusal;  // a refusal of the whole object by the fold, told as a fact
    SymbolRoom room;
    uint32_t markerWrittenAt;  // for FoldRefusedMarkerWritten
    bool noFlatSection;        // the sections are listed, and the line that says so
    SideSections side;         // LTO bytecode (the fold refuses the object) and constructors
    uint64_t fileSize;         // of a file too large to read (0 for a stream)
    // ELF: the fold's plan, its flat and counts, and the section of constructors nothing runs.
    ElfFoldPlan elfPlan;
    uint32_t elfConstructors;
    // The fold's plan of a COFF object (planned), whose fields the table lists; for an object
    // the converter takes, its records.
    bool converts;
    uint32_t recordsAt;
    bool planned;
    CoffFoldScope foldScope;
    FoldRefusal planRefusal;
    // The table, when asked for (JudgeTable).
    TableFacts table;
    // The diagnostics, in the order they are printed.
    ReportLine lines[ReportLineCapacity];
    uint32_t lineCount;
};

// Whether the report holds a finding about the whole object that no line of `lines` holds: an
// ELF object's finding or constructors, a COFF object's missing .flat, bytecode or constructors.
// A printer of lines alone tells it at the object.
inline bool HasObjectFinding(const CheckReport& report) {
    return report.elf ? report.elfConstructors != 0 || report.elfPlan.flat.finding != ElfFindingNone
                      : report.noFlatSection || report.side.constructors != 0 ||
                            report.foldRefusal == FoldRefusedLto;
}

// Judges the object read into ObjectImage, named `file`, into *report: a COFF object by the rules
// of `converter` (nullptr: of its own machine's converter), and any other file by peltrax's.
void JudgeObject(const char* file, const Target* converter, CheckReport* report);

// Judges the table of the object JudgeObject judged last into report->table: the converter's,
// the folded object's, or the fields the fold would write.
void JudgeTable(CheckReport* report);

// The next field of the table, in record order; false past the last.
bool NextTableField(const CheckReport& report, TableWalk* walk, TableField* field);

// Judges a file too large to read, of `fileSize` bytes (0: a stream), whose start, if any, is
// read into ObjectImage (ReadObjectOrItsStart): the verdict, and the facts of .flat its headers
// give.
void JudgeTooLarge(uint64_t fileSize, CheckReport* report);

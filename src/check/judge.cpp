// SPDX-License-Identifier: MIT
// The checker's judgement of one object: every finding its report prints, as values.
#include "analysis/heap_sort.h"
#include "analysis/record_run.h"
#include "check/findings.h"
#include "check/siblings.h"
#include "coff/coff.h"
#include "coff/names.h"
#include "common/messages.h"
#include "flat/flat.h"
#include "object/object_image.h"

namespace {

// The fields of the table in offset order, for the overlap test; at most one per relocation
// that a 16-bit count can hold.
uint32_t SortedFields[RelocationCountFieldMax];

// Adds a finding to the report, or, past the group's limit, only counts it: true when it was
// added. `shown` counts the group's findings so far.
void AddLine(CheckReport* report, uint32_t* shown, const Diagnostic& diagnostic) {
    if (++*shown > ReportLineLimit || report->lineCount == ReportLineCapacity) {
        return;
    }
    ReportLine& line = report->lines[report->lineCount++];
    line.more = false;
    line.diagnostic = diagnostic;
}

// Adds a finding about a place of .flat: the symbol it stands in is looked up only for a line
// that is shown.
void AddPlace(CheckReport* report, uint32_t* shown, DiagnosticKind kind, const Analysis& analysis,
              uint32_t offset, uint64_t value) {
    if (*shown >= ReportLineLimit) {
        ++*shown;
        return;
    }
    Diagnostic diagnostic = PlaceDiagnostic(kind, analysis.flat, offset, value);
    diagnostic.cut = analysis.code.length;
    diagnostic.markerFound = analysis.code.markerFound;
    AddLine(report, shown, diagnostic);
}

// Ends a group: the count of its findings past the limit, if there are any.
void EndGroup(CheckReport* report, uint32_t shown, MoreOf what) {
    if (shown <= ReportLineLimit || report->lineCount == ReportLineCapacity) {
        return;
    }
    ReportLine& line = report->lines[report->lineCount++];
    line.more = true;
    line.what = what;
    line.count = shown - ReportLineLimit;
}

SectionFacts SectionFactsOf(FlatSection flat) {
    const uint32_t header = flat.header;
    return SectionFacts{
        flat.number, ReadU32(header + SectionHeader::SizeOfRawData),
        ReadU32(header + SectionHeader::PointerToRawData), SectionAlignment(header),
        // The converter does not mind; a linker that links the object keeps one COMDAT of a
        // name and may drop the rest.
        (ReadU32(header + SectionHeader::Characteristics) & IMAGE_SCN_LNK_COMDAT) != 0};
}

// Whether the records of the section's relocations lie in the file, so that they can be judged.
bool RecordsReadable(const Analysis& analysis) {
    return analysis.relocations.count != 0 && analysis.damage.record != DamagedRelocations;
}

// Whether the fold resolves a relocation the converter refuses, by the fold's own rule: for the
// overflow form's first record, which holds the count, whether the fold makes the count plain.
// In the overflow form the fold reads the records its first one counts, and no others: a record
// past them, which the converter reads by the 16-bit count, is no relocation to the fold, which
// leaves it out.
bool FoldResolves(const Analysis& analysis, const CoffFoldScope& scope, uint32_t index,
                  FoldAction action) {
    if (analysis.relocations.overflowForm && index == 0) {
        return FoldMakesCountPlain(analysis.relocations);
    }
    if (scope.overflowForm && index >= scope.end) {
        return true;
    }
    return !FoldRefuses(action);
}

// The fold's action for relocation `index`, and the converter's facts of it: the plan's, where
// the plan judged the record with the others (a relative field that shares bytes with an
// absolute one is refused only there), and otherwise the rule's for the record alone.
FoldAction FoldActionOf(const FoldPlan& plan, uint32_t index, RelocationFacts* facts) {
    const CoffFoldScope& scope = plan.scope;
    *facts = JudgeRelocation(scope.flat, index);
    if (plan.refusal != FoldRefusedObject && index >= plan.scope.first && index < plan.scope.end) {
        return PlannedAction(index);
    }
    RelocationFacts linked;
    return JudgeCoffFold(scope, index, &linked);
}

RelocationSummary SummarizeRelocations(const Analysis& analysis, const FoldPlan& plan,
                                       bool converts) {
    const RelocationScan& check = analysis.relocations;
    const CoffFoldScope& scope = plan.scope;
    RelocationSummary summary{RelocationsNone,    check.count,        0, 0, 0,
                              check.overflowForm, check.overflowCount};
    if (check.count == 0) {
        return summary;
    }
    if (!RecordsReadable(analysis)) {
        summary.form = RelocationsOutside;
        return summary;
    }
    if (converts) {
        summary.form = RelocationsTable;
        return summary;
    }
    // The converter stops at the first refused record; the report counts them all.
    summary.form = RelocationsRefused;
    for (uint32_t i = check.firstRefused; i < check.count; ++i) {
        RelocationFacts facts;
        const FoldAction action = FoldActionOf(plan, i, &facts);
        if (!RelocationTaken(analysis.flat, facts)) {
            ++summary.refused;
            summary.folded += FoldResolves(analysis, scope, i, action) ? 1 : 0;
            summary.overMarker += !(check.overflowForm && i == 0) && action == FoldOverMarker;
        }
    }
    return summary;
}

// A marker the cut does not take, when no marker at a multiple of 4 was found; and an image
// that the marker at the section's start leaves empty while data follows it.
void JudgeCut(const Analysis& analysis, CheckReport* report) {
    const ImageCut& code = analysis.code;
    uint32_t shown = 0;
    if (!code.markerFound) {
        const uint32_t at = FindMisplacedMarker(code);
        if (at != NoMisplacedMarker) {
            AddPlace(report, &shown, DiagnosticMisplacedMarker, analysis, at, 0);
        }
        return;
    }
    if (code.length == 0 && code.rawSize > 4) {
        AddLine(report, &shown, RecordDiagnostic(DiagnosticMarkerAtStart, 0, 0, code.rawSize - 4));
    }
}

// Every relocation the converter refuses, up to the limit: first those that no fix-up serves,
// which block whatever the fold does, then those the fold resolves, each kind in record order.
void JudgeRefused(const char* file, const Analysis& analysis, const FoldPlan& plan,
                  CheckReport* report) {
    const RelocationScan& check = analysis.relocations;
    const CoffFoldScope& scope = plan.scope;
    uint32_t refused = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = check.firstRefused; i < check.count; ++i) {
            RelocationFacts facts;
            const FoldAction action = FoldActionOf(plan, i, &facts);
            if (RelocationTaken(analysis.flat, facts) ||
                FoldResolves(analysis, scope, i, action) != (pass == 1)) {
                continue;
            }
            if (refused >= ReportLineLimit) {
                ++refused;
                continue;
            }
            const bool countRecord = check.overflowForm && i == 0;
            if (countRecord) {
                AddLine(report, &refused, RefusedDiagnostic(analysis.flat, facts, true, nullptr));
                continue;
            }
            const char* sibling =
                facts.home == HomeExternal ? SiblingDefining(facts.symbol, file) : nullptr;
            const char* otherSpelling = facts.home == HomeExternal && sibling == nullptr
                                            ? SiblingDefiningOtherSpelling(facts.symbol, file)
                                            : nullptr;
            AddLine(report, &refused,
                    CoffFoldRefusal(scope, i, FoldRefuses(action) ? action : FoldNoFixUp, sibling,
                                    otherSpelling));
        }
    }
    // In the overflow form, the records past the 16-bit count that the fold reads, and refuses.
    for (uint32_t i = check.count; scope.overflowForm && i < scope.end; ++i) {
        const FoldAction action = PlannedAction(i);
        if (!FoldRefuses(action)) {
            continue;
        }
        if (refused >= ReportLineLimit) {
            ++refused;
            continue;
        }
        const RelocationFacts facts = JudgeRelocation(scope.flat, i);
        const char* sibling =
            facts.home == HomeExternal ? SiblingDefining(facts.symbol, file) : nullptr;
        AddLine(report, &refused, CoffFoldRefusal(scope, i, action, sibling));
    }
    EndGroup(report, refused, MoreRefused);
}

// The damage only the fold finds, as the fold tells it: the records it would rewrite laid over
// one another or over the section's data, or the overflow form's real count outside the file.
void JudgeFoldDamage(const FoldPlan& plan, CheckReport* report) {
    uint32_t shown = 0;
    if (plan.refusal == FoldRefusedLayout) {
        AddLine(report, &shown, RecordDiagnostic(DiagnosticDamagedLayout, 0, 0, 0));
    } else if (plan.refusal == FoldRefusedDataLayout) {
        AddLine(report, &shown, RecordDiagnostic(DiagnosticDamagedData, 0, 0, 0));
    } else if (plan.refusal == FoldRefusedObject && plan.finding == FindingDamaged) {
        AddLine(report, &shown, DamageDiagnostic(plan.damage));
    }
}

// The relocations the converter takes that name an auxiliary record, which the fold refuses as
// damage (those it refuses are told with the refused ones); returns how many there are.
uint32_t JudgeAuxiliaryNamed(const Analysis& analysis, CheckReport* report) {
    // The records before the first refused one were taken, so each names a symbol record of the
    // table that lies in the file: its index alone says whether that is an auxiliary record,
    // with no judgement made again. Assemblers name one symbol in nearly every record, so each
    // run of records naming one symbol is asked once (RunEnd).
    const RelocationScan& check = analysis.relocations;
    const uint16_t absolute = static_cast<uint16_t>(TargetOf(analysis.flat.target).coffAbsolute);
    const uint32_t taken = check.firstRefused < check.count ? check.firstRefused : check.count;
    uint32_t named = 0;
    for (uint32_t i = 0; i < taken;) {
        const uint32_t symbol =
            ReadU32(check.records + i * IMAGE_SIZEOF_RELOCATION + Relocation::SymbolTableIndex);
        const uint32_t run = RunEnd(check.records, i, taken, TakenRecord(symbol, absolute));
        const bool auxiliary = IsAuxiliaryRecord(symbol);
        // The run, then the records past it one at a time while they name the symbol.
        for (; i < taken && (i < run || ReadU32(check.records + i * IMAGE_SIZEOF_RELOCATION +
                                                Relocation::SymbolTableIndex) == symbol);
             ++i) {
            if (auxiliary) {
                AddLine(report, &named, RecordDiagnostic(DiagnosticAuxiliaryNamed, i, 0, symbol));
            }
        }
    }
    // Past the first refused record, those the converter would take, judged one by one.
    for (uint32_t i = taken; i < check.count; ++i) {
        const RelocationFacts facts = JudgeRelocation(analysis.flat, i);
        if (RelocationTaken(analysis.flat, facts) && IsAuxiliaryRecord(facts.symbolIndex)) {
            AddLine(report, &named,
                    RecordDiagnostic(DiagnosticAuxiliaryNamed, i, 0, facts.symbolIndex));
        }
    }
    EndGroup(report, named, MoreAuxiliary);
    return named;
}

// Whether every field of the records from `record` to `end` begins below fitEnd (lies wholly
// inside the image), holds no offset into the data the cut leaves out (from pastCut, for
// pastCutSpan bytes), and begins at least `width` bytes past the field before it, so that none
// overlaps another: the table assemblers write, checked in one pass without a call, so that only
// a table with something to report goes the long way (JudgePlacerFields, JudgeAuxiliaryNamed).
// Kept apart, with the image handed as one pointer, so that its loop keeps everything in
// registers.
__attribute__((noinline)) bool FieldsPlainlyRight(const unsigned char* record,
                                                  const unsigned char* end,
                                                  const unsigned char* image, uint32_t fitEnd,
                                                  uint32_t pastCut, uint32_t pastCutSpan,
                                                  uint32_t width) {
    uint64_t next = 0;  // the least offset at which the next field stands apart from this one
    for (; record != end; record += IMAGE_SIZEOF_RELOCATION) {
        const uint32_t field = LoadU32(record + Relocation::VirtualAddress);
        if (field < next || field >= fitEnd || LoadU32(image + field) - pastCut < pastCutSpan) {
            return false;
        }
        next = uint64_t(field) + width;
    }
    return true;
}

// Whether the table of a converted object is the plain one (FieldsPlainlyRight), all of its
// records naming one symbol (the scan says so), which is no auxiliary record.
bool TablePlainlyRight(const Analysis& analysis) {
    const RelocationScan& check = analysis.relocations;
    const uint32_t length = analysis.code.length;
    const uint32_t width = TargetOf(analysis.flat.target).fieldSize;
    const uint32_t count =
        check.count < RelocationCountFieldMax ? check.count : RelocationCountFieldMax;
    // A field lies wholly inside the image when it begins below fitEnd. It points into the data
    // left out when it holds an offset from pastCut on and below the section's end: the cut
    // itself and the marker's own bytes are the image's end, which compilers point at (an array's
    // end, indexed back from there).
    const uint32_t pastCut = length + CutMarkerSize;
    // The records lie in the file: the object converts. The image's data is pointed at only
    // when it holds a field at all: an empty section's data may lie anywhere.
    const unsigned char* const records = ObjectImage + check.records;
    const unsigned char* const image =
        length >= width ? ObjectImage + analysis.code.data : ObjectImage;
    return FieldsPlainlyRight(records, records + count * IMAGE_SIZEOF_RELOCATION, image,
                              length >= width ? length - (width - 1) : 0, pastCut,
                              analysis.code.markerFound && analysis.code.rawSize > pastCut
                                  ? analysis.code.rawSize - pastCut
                                  : 0,
                              width) &&
           analysis.relocations.oneSymbol &&
           !IsAuxiliaryRecord(ReadU32(check.records + Relocation::SymbolTableIndex));
}

// The fields of a table the converter writes that a placer refuses or gets wrong: every field
// must lie wholly inside the image, and no two may share a byte, or the address is added twice.
// Returns how many were found.
uint32_t JudgePlacerFields(const Analysis& analysis, CheckReport* report) {
    const RelocationScan& check = analysis.relocations;
    const ImageCut& code = analysis.code;
    const uint32_t length = code.length;
    const uint32_t width = TargetOf(analysis.flat.target).fieldSize;
    const uint32_t count =
        check.count < RelocationCountFieldMax ? check.count : RelocationCountFieldMax;
    uint32_t problems = 0;
    bool ascending = true;  // fields listed in offset order need no sorting
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t field =
            ReadU32(check.records + i * IMAGE_SIZEOF_RELOCATION + Relocation::VirtualAddress);
        SortedFields[i] = field;
        ascending = ascending && (i == 0 || field >= SortedFields[i - 1]);
        if (length >= width && field <= length - width) {
            // A field inside the image that holds an offset into the part of the section the
            // cut leaves out points at nothing once placed. An offset of the image's end, or
            // one into the marker's bytes, is an end pointer, and offsets outside the section
            // may be meant (label - 8).
            // A field of 64 bits holds its offset in all of them.
            const unsigned char* const at = ObjectImage + code.data + field;
            const uint64_t target = width == 8 ? LoadU64(at) : LoadU32(at);
            if (code.markerFound && target >= uint64_t(length) + CutMarkerSize &&
                target < code.rawSize) {
                AddPlace(report, &problems, DiagnosticPointsPastCut, analysis, field, target);
            }
            continue;
        }
        AddPlace(report, &problems,
                 field >= length ? DiagnosticFieldAfterCut : DiagnosticFieldStraddles, analysis,
                 field, 0);
    }
    // Assemblers list the fields in offset order; only a table that is not needs sorting.
    if (!ascending) {
        HeapSort(SortedFields, count);
    }
    for (uint32_t i = 1; i < count; ++i) {
        // Sorted, a field overlaps another exactly when it begins within the bytes of the field
        // before it.
        if (SortedFields[i] - SortedFields[i - 1] >= width) {
            continue;
        }
        const bool twice = SortedFields[i] == SortedFields[i - 1];
        AddPlace(report, &problems, twice ? DiagnosticFieldTwice : DiagnosticFieldOverlaps,
                 analysis, SortedFields[i], SortedFields[i - 1]);
    }
    EndGroup(report, problems, MoreFields);
    return problems;
}

void JudgeElf(const Target& target, CheckReport* report) {
    report->elf = true;
    report->message = MessageNotCoff;
    report->verdictStatus = ExitFatal;
    report->status = ExitFatal;
    report->showKind = true;
    // The fold's own plan: what it would keep, resolve, drop and refuse, and whether it folds.
    report->elfPlan = PlanElfFold(target);
    const ElfFoldPlan& plan = report->elfPlan;
    report->elfConstructors = ElfConstructorSection(plan.flat);
    if (plan.flat.finding != ElfFindingNone) {
        return;
    }
    uint32_t shown = 0;
    for (uint32_t i = 0; i < plan.flat.relocationCount && shown < ReportLineLimit; ++i) {
        const ElfRelocationFacts facts = JudgeElfRelocation(target, plan.flat, plan.code, i);
        const FoldAction action = ElfPlannedAction(i, facts);
        if (action == FoldNoFixUp || action == FoldOverMarker || action == FoldSharesBytes) {
            AddLine(report, &shown,
                    ElfFoldRefusal(target, report->elfPlan.flat, plan.code, i, action, facts));
        }
    }
    EndGroup(report, plan.refused, MoreRefused);
}

}  // namespace

void JudgeTooLarge(uint64_t fileSize, CheckReport* report) {
    // Only what the report of such a file reads is set: the rest is no object's.
    report->message = MessageTooLarge;
    report->verdictStatus = ExitFatal;
    report->status = ExitFatal;
    report->fileSize = fileSize;
    // The headers lie at the file's start: a COFF object's section table is there, and says how
    // much of the file .flat takes (any other file has no such section).
    Finding finding = FindingNone;
    Damage damage{};
    report->flat = FindFlatSection(CoffRulesTarget(IdentifyObject()).id, &finding, &damage);
    report->showSection = report->flat.number != 0;
    report->noData = false;
    if (report->showSection) {
        report->section = SectionFactsOf(report->flat);
        // As the converter reads it: a size and no bytes in the file is no data.
        report->noData = report->section.data == 0 && report->section.size != 0;
    }
}

void JudgeObject(const char* file, const Target* converter, CheckReport* report) {
    report->lineCount = 0;
    report->elf = false;
    report->showKind = false;
    report->showSection = false;
    report->codeReady = false;
    report->noFlatSection = false;
    report->foldRefusal = FoldRefusedNothing;
    report->judgedAs = TargetIdI386;
    report->showConverter = false;
    report->planned = false;
    report->converts = false;
    report->table = TableFacts{};
    // The one dispatch on format and machine: any file but an ELF object of a served target is
    // read as COFF, by the converter's rules, which refuse what is no object of theirs.
    report->kind = IdentifyObject();
    if (ServedElf(report->kind)) {
        JudgeElf(*report->kind.target, report);
        return;
    }
    // A COFF object is judged by its machine's converter; a file of no served machine by
    // peltrax's rules, which say what it is.
    const Target& target = converter != nullptr ? *converter : CoffRulesTarget(report->kind);
    report->judgedAs = target.id;
    report->showConverter = report->kind.kind == KindCoffX8664 && target.id == TargetIdAmd64;
    const Analysis analysis = AnalyzeObject(target.id);
    // Which symbol indices are auxiliary records, for every line about a relocation below.
    MarkAuxiliaryRecords();
    const bool converts = analysis.finding == FindingNone;
    report->converts = converts;
    report->recordsAt = analysis.relocations.records;
    if (converts) {
        // An image the marker leaves empty while data follows it is no image anyone meant.
        const bool empty =
            analysis.code.markerFound && analysis.code.length == 0 && analysis.code.rawSize > 4;
        report->message = analysis.code.markerFound ? nullptr : MessageNoMarker;
        report->verdictStatus = analysis.code.markerFound ? ExitSuccess : ExitNotice;
        report->status = analysis.code.markerFound && !empty ? ExitSuccess : ExitNotice;
    } else {
        report->message = MessageOf(analysis.finding);
        report->verdictStatus = ExitFatal;
        report->status = ExitFatal;
    }
    // What the file is instead, and what to do with it.
    report->showKind = analysis.finding == FindingNotCoff;
    report->flat = analysis.flat;
    report->showSection = analysis.flat.number != 0;
    if (report->showSection) {
        report->section = SectionFactsOf(analysis.flat);
    }
    report->noData = analysis.finding == FindingNoData;
    report->codeReady = analysis.codeReady;
    report->cut = analysis.code;
    report->noFlatSection = analysis.finding == FindingNoFlatSection;
    // Sections the converter does not read, which leave its image wrong: the fold's own
    // judgement of them. An object of LTO bytecode holds no code to judge the records of.
    report->side = analysis.finding != FindingNotCoff ? FindSideSections() : SideSections{};
    if (report->side.ltoSections != 0) {
        // Bytecode is the one finding: its constructors are bytecode too.
        report->side.constructors = 0;
        report->foldRefusal = FoldRefusedLto;
        report->status = ExitFatal;
        report->codeReady = false;
        report->noFlatSection = false;
        return;
    }
    if (report->side.constructors != 0 && report->status < ExitNotice) {
        report->status = ExitNotice;
    }

    // What the fold reads, for its judgement of each refused record; and what it makes of an
    // object whose relocations the converter refuses: a refusal of the whole object, whatever
    // the records, is told too.
    FoldPlan plan{};
    // Planned for every object whose records the fold would rewrite: one the converter refuses
    // for a record, and one in the overflow form, whose count the fold makes plain.
    const bool planned = analysis.codeReady && RecordsReadable(analysis) &&
                         (!converts || analysis.relocations.overflowForm);
    if (planned) {
        plan = PlanFold(target);
        report->planned = true;
        report->foldScope = plan.scope;
        report->planRefusal = plan.refusal;
        report->foldRefusal = plan.refusal;
        report->room = plan.room;
        report->markerWrittenAt = plan.markerWrittenAt;
    }
    // The plan placed what the fold reads: the records of an object not planned are not judged.
    if (analysis.codeReady) {
        report->relocations = SummarizeRelocations(analysis, plan, converts);
    }

    if (analysis.codeReady) {
        JudgeCut(analysis, report);
    }
    // A symbol outside the file is told by the line of the relocation that names it.
    if (analysis.finding == FindingDamaged && analysis.damage.record != DamagedSymbolIndex &&
        analysis.damage.record != DamagedSymbol) {
        uint32_t shown = 0;
        AddLine(report, &shown, DamageDiagnostic(analysis.damage));
    }
    if (!analysis.codeReady || !RecordsReadable(analysis)) {
        return;
    }
    if (!converts) {
        JudgeRefused(file, analysis, plan, report);
        JudgeAuxiliaryNamed(analysis, report);
        if (planned) {
            JudgeFoldDamage(plan, report);
        }
        return;
    }
    // The table assemblers write has nothing to report, and is known in one pass; otherwise
    // both judgements are made: each line is a finding of its own.
    if (!TablePlainlyRight(analysis)) {
        const uint32_t auxiliary = JudgeAuxiliaryNamed(analysis, report);
        if (JudgePlacerFields(analysis, report) + auxiliary != 0) {
            report->status = ExitNotice;
        }
    }
}

// SPDX-License-Identifier: MIT
// peltrax-fold: writes a copy of an object whose .flat relocations are all in the form the
// converter takes, or says, one line each, which ones no load-address fix-up can serve.
#include "analysis/object_kind.h"
#include "common/arguments.h"
#include "common/input.h"
#include "common/messages.h"
#include "common/output.h"
#include "common/replace.h"
#include "common/status.h"
#include "common/text.h"
#include "diagnose/diagnostic.h"
#include "diagnose/messages.h"
#include "diagnose/record.h"
#include "diagnose/type_names.h"
#include "elf/reader.h"
#include "fold/elf_fold.h"
#include "fold/fold.h"
#include "fold/messages.h"
#include "kernel.h"
#include "object/object_image.h"
#include "peltrax_version.h"

namespace {

const char* InputPath;
const char* OutputPath;

// With --format=json, the run's lines are one JSON document (diagnose/record.h): its lines as
// strings, and the refusal lines as records, kept here until the document ends.
bool Json;
bool JsonOpen;
Diagnostic Records[FoldLineLimit + 1];
uint32_t RecordCount;

// Begins the JSON document, once every argument is known: the lines put after it are its
// strings.
void BeginDocument() {
    if (!Json) {
        return;
    }
    Put("{");
    PutJsonKey("schemaVersion");
    PutDecimal(ReportSchemaVersion);
    Put(",");
    PutJsonKey("program");
    PutJsonString(FoldProgramName);
    Put(",");
    PutJsonKey("version");
    PutJsonString(PELTRAX_VERSION);
    Put(",");
    PutJsonKey("input");
    PutJsonFileName(InputPath);
    Put(",");
    PutJsonKey("output");
    PutJsonFileName(OutputPath);
    Put(",");
    PutJsonKey("lines");
    BeginJsonLines();
    JsonOpen = true;
}

// Ends the JSON document, if one was begun: the refusal records and the status.
void EndDocument(ExitStatus status) {
    if (!JsonOpen) {
        return;
    }
    JsonOpen = false;
    EndJsonLines();
    Put(",");
    PutJsonKey("diagnostics");
    Put("[");
    for (uint32_t i = 0; i < RecordCount; ++i) {
        if (i != 0) {
            Put(",");
        }
        PutDiagnosticRecord(InputPath, Records[i]);
    }
    Put("],");
    PutJsonKey("status");
    PutDecimal(status);
    Put("}");
    PutLine();
}

// A refusal line: printed, or with --format=json kept as a record for the document's end.
void PutRefusal(const Diagnostic& diagnostic) {
    if (!Json) {
        PutDiagnostic(InputPath, diagnostic);
    } else if (RecordCount < sizeof Records / sizeof Records[0]) {
        Records[RecordCount++] = diagnostic;
    }
}

[[noreturn]] void Finish(ExitStatus status) {
    EndDocument(status);
    // A line that could not be written is a failure too, as it is for peltrax-check: a build
    // must not take a run for done whose report was lost.
    ExitProcess(FinishText(status));
}

// Ends a run that has put the output in place: a report that cannot be written is told by a
// status of its own, not by the one that says the output is as it was.
[[noreturn]] void FinishWritten() {
    EndDocument(ExitSuccess);
    ExitProcess(FinishText(ExitSuccess) == ExitSuccess ? ExitSuccess : ExitWrittenUnreported);
}

[[noreturn]] void UsageError(const char* what, const char* argument) {
    PutUsageError(FoldProgramName, what, argument, FoldUsage);
    ExitProcess(ExitFatal);
}

// "INPUT: not folded: " begins every refusal's last line.
void PutNotFolded() {
    PutFileName(InputPath);
    Put(": ");
    Put(FoldNotFolded);
}

[[noreturn]] void NotFoldedWith(const char* message) {
    PutNotFolded();
    PutMessageText(message);
    PutLine();
    Finish(ExitFatal);
}

[[noreturn]] void NotFoldedObject(const FoldPlan& plan) {
    if (plan.finding == FindingDamaged) {
        PutRefusal(DamageDiagnostic(plan.damage));
    }
    if (plan.finding == FindingNotCoff) {
        // What the file is instead, and what to do with it.
        PutFileName(InputPath);
        Put(": ");
        PutObjectKind(IdentifyObject());
        PutLine();
    }
    PutNotFolded();
    Put(TextsOf(TargetOf(plan.scope.flat.target)).converter);
    Put(FoldConverterRefuses);
    PutMessageText(MessageOf(plan.finding));
    Put("\"");
    PutLine();
    Finish(ExitFatal);
}

// What a file too large to read holds, of `fileSize` bytes (0: a stream), and what to do: .flat's
// share where the headers at its start give it.
void PutTooLarge(uint64_t fileSize) {
    // The headers lie at the file's start: a COFF object's section table is there, and says how
    // much of the file .flat takes (any other file has no such section).
    Finding finding = FindingNone;
    Damage damage{};
    const FlatSection flat =
        FindFlatSection(CoffRulesTarget(IdentifyObject()).id, &finding, &damage);
    PutFileName(InputPath);
    Put(": ");
    if (fileSize != 0) {
        PutDecimal64(fileSize);
        Put(TooLargeBytes);
        if (flat.number != 0) {
            Put(TooLargeFlat);
            PutDecimal(ReadU32(flat.header + SectionHeader::SizeOfRawData));
            Put(TooLargeFlatOf);
        }
        Put(", ");
    }
    Put(TooLargeLimit);
    Put(": ");
    Put(TooLargeHint);
    PutLine();
}

// The end of a refusal's last line: the output stays as it was, or, when there was none, nothing
// was written. An output that cannot be opened for reading is told as not there; either way the
// fold wrote nothing.
void PutOutputUntouched() {
    if (!OutputIsThere(OutputPath)) {
        Put(FoldNothingWritten);
        return;
    }
    PutFileName(OutputPath);
    Put(FoldLeftAsItWas);
}

// The end of a refusal of relocations: how many of them were shown, then the last line.
[[noreturn]] void NotFoldedCount(uint32_t refused, uint32_t total) {
    if (refused > FoldLineLimit) {
        Put(FoldMoreLines);
        PutDecimal(refused - FoldLineLimit);
        Put(FoldMoreLinesEnd);
        PutLine();
    }
    PutNotFolded();
    PutDecimal(refused);
    Put(FoldReportOf);
    PutDecimal(total);
    Put(FoldRefusedCountText);
    PutOutputUntouched();
    PutLine();
    Finish(ExitFatal);
}

// The refusal lines, judged before any is printed: up to the line limit of them.
Diagnostic Refusals[FoldLineLimit];

// Every relocation that no fix-up serves, in record order, up to the line limit.
[[noreturn]] void NotFoldedRelocations(const FoldPlan& plan) {
    uint32_t shown = 0;
    const CoffFoldScope& scope = plan.scope;
    for (uint32_t i = scope.first; i < scope.end && shown < FoldLineLimit; ++i) {
        const FoldAction action = PlannedAction(i);
        if (FoldRefuses(action)) {
            Refusals[shown++] = CoffFoldRefusal(scope, i, action);
        }
    }
    for (uint32_t line = 0; line < shown; ++line) {
        PutRefusal(Refusals[line]);
    }
    NotFoldedCount(plan.refused, scope.end - scope.first);
}

// Ends the run for an output that is not a file the fold may replace, before anything is written.
[[noreturn]] void RefuseOutput(const char* why) {
    PutNotFolded();
    PutFileName(OutputPath);
    Put(why);
    PutLine();
    Finish(ExitFatal);
}

// Writes the folded object aside, in its parts, and moves it over the file the output names;
// ends the run with the output as it was for anything that keeps it from being replaced.
void WriteParts(const ReplacePart* parts, uint32_t count) {
    static_assert(sizeof FoldTemporaryName - 1 + sizeof FoldTemporarySuffix - 1 <=
                  ReplaceAffixCapacity);
    const ReplaceResult result =
        ReplaceOutput(OutputPath, parts, count, FoldTemporaryName, FoldTemporarySuffix);
    switch (result) {
    case Replaced:
        return;
    case OutputIsAFolder:
        RefuseOutput(FoldIsAFolder);
    case OutputIsADevice:
        RefuseOutput(FoldIsADevice);
    case OutputIsReadOnly:
        RefuseOutput(FoldIsReadOnly);
    case OutputIsInUse:
        RefuseOutput(FoldIsInUse);
    case OutputNotFound:
        RefuseOutput(FoldIsNotFound);
    case TemporariesInTheWay:
    case CannotCreateTemporary:
    case CannotWriteTemporary:
    case CannotMoveIntoPlace:
        break;
    }
    PutNotFolded();
    Put(result == TemporariesInTheWay     ? FoldTemporariesInTheWay
        : result == CannotCreateTemporary ? FoldCannotCreate
        : result == CannotWriteTemporary  ? FoldCannotWrite
                                          : FoldCannotReplace);
    if (result != CannotWriteTemporary) {
        Put(" ");
        PutFileName(OutputPath);
    }
    PutLine();
    Finish(ExitFatal);
}

void WriteFolded(const FoldOutput& output) {
    const ReplacePart parts[] = {
        {ObjectImage, output.insertAt},
        {output.symbol, output.symbolAdded ? uint32_t(sizeof output.symbol) : 0},
        {ObjectImage + output.insertAt, ObjectSize - output.insertAt},
    };
    WriteParts(parts, sizeof parts / sizeof parts[0]);
}

// An ELF object of a served target: folded into a COFF object of its .flat, or refused.
[[noreturn]] void FoldElf(const Target& target) {
    const ElfFoldPlan plan = PlanElfFold(target);
    switch (plan.refusal) {
    case ElfFoldRefusedObject:
        PutNotFolded();
        PutElfFinding(target, plan.flat);
        PutLine();
        Finish(ExitFatal);
    case ElfFoldRefusedRelocations: {
        uint32_t shown = 0;
        for (uint32_t i = 0; i < plan.flat.relocationCount && shown < FoldLineLimit; ++i) {
            const ElfRelocationFacts facts = JudgeElfRelocation(target, plan.flat, plan.code, i);
            const FoldAction action = ElfPlannedAction(i, facts);
            if (action == FoldNoFixUp || action == FoldOverMarker || action == FoldSharesBytes) {
                Refusals[shown++] = ElfFoldRefusal(target, plan.flat, plan.code, i, action, facts);
            }
        }
        for (uint32_t line = 0; line < shown; ++line) {
            PutRefusal(Refusals[line]);
        }
        NotFoldedCount(plan.refused, plan.flat.relocationCount);
    }
    case ElfFoldRefusedCount:
        PutNotFolded();
        PutDecimal(plan.kept);
        Put(FoldTooManyText);
        PutLine();
        Finish(ExitFatal);
    case ElfFoldRefusedTooLarge:
        PutNotFolded();
        Put(FoldElfTooLargeText);
        PutLine();
        Finish(ExitFatal);
    case ElfFoldRefusedMarkerWritten:
        PutNotFolded();
        PutMarkerWritten(plan.markerWrittenAt,
                         plan.code.markerFound ? plan.code.length : plan.flat.size);
        PutLine();
        Finish(ExitFatal);
    case ElfFoldRefusedNothing:
        break;
    }
    const uint32_t size = WriteElfFold(plan);
    const ReplacePart folded{ElfFolded, size};
    WriteParts(&folded, 1);
    PutFileName(InputPath);
    Put(": ");
    Put(FoldReportElf);
    Put(TextsOf(target).elfObject);
    Put(FoldReportElfInto);
    PutDecimal(plan.flat.relocationCount);
    Put(plan.flat.relocationCount == 1 ? FoldReportRelocationInto : FoldReportRelocationsInto);
    PutDecimal(plan.kept);
    Put(" (");
    PutDecimal(plan.resolved);
    Put(plan.resolved == 1 ? FoldReportElfResolvedOne : FoldReportElfResolved);
    if (plan.dropped != 0) {
        Put(", ");
        PutDecimal(plan.dropped);
        Put(" ");
        // NONE is type 0 in every supplement.
        Put(ElfTypeName(target, 0));
        Put(FoldReportElfDropped);
    }
    Put(FoldReportElfClose);
    PutCount(plan.symbols, "symbol", "symbols");
    Put(FoldReportElfSymbols);
    Put(": ");
    PutFileName(OutputPath);
    PutLine();
    // Constructors are left outside .flat, and nothing runs them: the object is folded, and
    // told so.
    if (const uint32_t constructors = ElfConstructorSection(plan.flat)) {
        PutElfConstructors(InputPath, constructors);
    }
    FinishWritten();
}

void PutReport(const FoldPlan& plan, const FoldOutput& output) {
    const uint32_t total = plan.scope.end - plan.scope.first;
    PutFileName(InputPath);
    Put(": ");
    if (!output.changed) {
        Put(FoldNothing);
        PutDecimal(total);
        Put(total == 1 ? FoldReportRelocation : FoldReportRelocations);
        Put(FoldAlreadyInForm);
        Put(TextsOf(TargetOf(plan.scope.flat.target)).converter);
        Put(FoldAlreadyTakes);
    } else {
        Put(FoldFolded);
        PutDecimal(total);
        Put(total == 1 ? FoldReportRelocationInto : FoldReportRelocationsInto);
        PutDecimal(plan.kept + plan.retargeted);
        Put(" (");
        PutDecimal(plan.resolved);
        Put(plan.resolved == 1 ? FoldReportResolvedOne : FoldReportResolved);
        PutDecimal(plan.retargeted);
        Put(FoldReportRetargeted);
        if (output.symbolAdded) {
            Put(FoldReportSymbolAdded);
        }
        if (plan.scope.overflowForm) {
            Put(FoldReportOverflowMadePlain);
        }
    }
    Put(": ");
    PutFileName(OutputPath);
    PutLine();
}

}  // namespace

extern "C" void FoldEntry() {
    InputPath = nullptr;
    OutputPath = nullptr;
    Json = false;
    JsonOpen = false;
    RecordCount = 0;
    SelectStream(TextToOutput);
    if (!SplitCommandLine(GetCommandLineA())) {
        UsageError(FoldCommandLineTooLong, nullptr);
    }
    const char* argument;
    // Options first, wherever they stand: nothing is read before every argument is known.
    for (ArgumentWalk walk; const ArgumentKind kind = NextArgument(&walk, &argument);) {
        if (kind == ArgumentOption) {
            if (AsksForHelp(argument)) {
                Put(FoldHelp);
                Finish(ExitSuccess);
            } else if (SameText(argument, FoldFormatJson)) {
                Json = true;
            } else if (SameText(argument, FoldFormatText)) {
                Json = false;
            } else if (SameText(argument, "--version")) {
                // The version stamp peltrax_program() gives the program: "peltrax-fold VERSION".
                Put(PeltraxVersionStamp);
                PutLine();
                Finish(ExitSuccess);
            } else {
                UsageError(FoldUnknownOption, argument);
            }
        } else if (InputPath == nullptr) {
            InputPath = argument;
        } else if (OutputPath == nullptr) {
            OutputPath = argument;
        } else {
            UsageError(FoldExtraOperand, argument);
        }
    }
    if (InputPath == nullptr) {
        UsageError(FoldNoOperands, nullptr);
    }
    if (OutputPath == nullptr) {
        UsageError(FoldNoOutput, InputPath);
    }
    BeginDocument();

    // The input is read whole and closed before anything is written, so that the output may
    // name it.
    const HANDLE input = OpenInput(InputPath);
    if (input == INVALID_HANDLE_VALUE) {
        if (NamesFolder(InputPath)) {
            PutFileName(InputPath);
            Put(": ");
            Put(KindTextFolder);
            PutLine();
        }
        NotFoldedWith(MessageSourceNotFound);
    }
    uint64_t fileSize;
    if (const char* refusal = ReadObjectOrItsStart(input, &fileSize)) {
        if (refusal == MessageTooLarge) {
            PutTooLarge(fileSize);
        }
        NotFoldedWith(refusal);
    }

    // The one dispatch on format and machine: an ELF object of a served target is made into the
    // COFF object the converter takes; anything else is read as COFF, by the converter's rules.
    const ObjectKindFacts kind = IdentifyObject();
    if (ServedElf(kind)) {
        FoldElf(*kind.target);
    }
    // The rules decide; the run acts on what they found. A file of no served machine is read by
    // the i386 rules, which say what it is.
    const FoldPlan plan = PlanFold(CoffRulesTarget(kind));
    switch (plan.refusal) {
    case FoldRefusedObject:
        NotFoldedObject(plan);
    case FoldRefusedRelocations:
        NotFoldedRelocations(plan);
    case FoldRefusedCount:
        PutNotFolded();
        PutDecimal(plan.kept + plan.retargeted);
        Put(FoldTooManyText);
        PutLine();
        Finish(ExitFatal);
    case FoldRefusedNoSymbolRoom:
        PutNotFolded();
        Put(FoldNoRoomText);
        Put(FoldRoomReason(plan.room));
        PutLine();
        Finish(ExitFatal);
    case FoldRefusedMarkerWritten:
        PutNotFolded();
        PutMarkerWritten(plan.markerWrittenAt, plan.scope.code.markerFound
                                                   ? plan.scope.code.length
                                                   : plan.scope.code.rawSize);
        PutLine();
        Finish(ExitFatal);
    case FoldRefusedLto:
        PutNotFolded();
        PutCoffLto(plan.side.firstLto, plan.side.ltoSections);
        PutLine();
        Finish(ExitFatal);
    case FoldRefusedLayout:
    case FoldRefusedDataLayout:
        // Records laid over one another are the fold's own finding: the converter reads them.
        PutRefusal(RecordDiagnostic(
            plan.refusal == FoldRefusedLayout ? DiagnosticDamagedLayout : DiagnosticDamagedData, 0,
            0, 0));
        PutNotFolded();
        PutOutputUntouched();
        PutLine();
        Finish(ExitFatal);
    case FoldRefusedNothing:
        break;
    }
    const FoldOutput output = ApplyFold(plan);
    WriteFolded(output);
    PutReport(plan, output);
    // Constructors are left outside .flat, and nothing runs them: the object is folded, and
    // told so.
    if (plan.side.constructors != 0) {
        PutCoffConstructors(InputPath, plan.side.constructors);
    }
    FinishWritten();
}

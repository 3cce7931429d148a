// SPDX-License-Identifier: MIT
// peltrax-fold: writes a copy of an object whose .flat relocations are all in the form the
// converter takes, or says, one line each, which ones no load-address fix-up can serve.
#include "common/arguments.h"
#include "common/input.h"
#include "common/messages.h"
#include "common/output.h"
#include "common/status.h"
#include "common/text.h"
#include "analysis/object_kind.h"
#include "diagnose/diagnostic.h"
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

// The output's name, the suffix and a number of up to two digits.
char TemporaryPath[MaxArgumentLength + sizeof FoldTemporarySuffix + 2];

[[noreturn]] void Finish(ExitStatus status) {
    // A line that could not be written is a failure too, as it is for peltrax-check: a build
    // must not take a run for done whose report was lost.
    ExitProcess(FinishText(status));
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
        PutDamage(InputPath, plan.damage);
    }
    if (plan.finding == FindingNotCoff) {
        // What the file is instead, and what to do with it.
        PutFileName(InputPath);
        Put(": ");
        PutObjectKind(IdentifyObject());
        PutLine();
    }
    PutNotFolded();
    Put(FoldConverterRefuses);
    PutMessageText(MessageOf(plan.finding));
    Put("\"");
    PutLine();
    Finish(ExitFatal);
}

// The end of a refusal's last line: the output stays as it was, or, when there was none, nothing
// was written. An output that cannot be opened for reading is told as not there; either way the
// fold wrote nothing.
void PutOutputUntouched() {
    const HANDLE output = OpenInput(OutputPath);
    if (output == INVALID_HANDLE_VALUE) {
        Put(FoldNothingWritten);
        return;
    }
    CloseHandle(output);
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

// Every relocation that no fix-up serves, in record order, up to the line limit.
[[noreturn]] void NotFoldedRelocations(const FoldPlan& plan) {
    uint32_t shown = 0;
    for (uint32_t i = plan.first; i < plan.end && shown < FoldLineLimit; ++i) {
        const FoldAction action = PlannedAction(i);
        if (action != FoldNoFixUp && action != FoldFieldDamaged && action != FoldSymbolDamaged) {
            continue;
        }
        ++shown;
        const RelocationFacts facts = JudgeRelocation(plan.flat, i);
        if (action == FoldSymbolDamaged) {
            PutAuxiliaryNamed(InputPath, i, facts.symbolIndex);
        } else if (action == FoldFieldDamaged) {
            PutDamagedField(InputPath, i, facts.fieldOffset);
        } else {
            PutRefusedRelocation(InputPath, plan.flat, facts, false);
        }
    }
    NotFoldedCount(plan.refused, plan.end - plan.first);
}

// Ends the run for a failure on the file written aside, which is deleted: the output stays as it
// was.
[[noreturn]] void FailOutput(const char* what, bool withOutputName) {
    DeleteFileA(TemporaryPath);
    PutNotFolded();
    Put(what);
    if (withOutputName) {
        Put(" ");
        PutFileName(OutputPath);
    }
    PutLine();
    Finish(ExitFatal);
}

// Creates, exclusively, a file of a new name beside the output (the output's name with a suffix
// and a number), so that it can be moved over the output in one step.
HANDLE CreateTemporary() {
    const uint32_t length = TextLength(OutputPath);
    for (uint32_t i = 0; i < length; ++i) {
        TemporaryPath[i] = OutputPath[i];
    }
    uint32_t end = length;
    for (const char* suffix = FoldTemporarySuffix; *suffix != 0; ++suffix) {
        TemporaryPath[end++] = *suffix;
    }
    for (unsigned number = 0; number < FoldTemporaryTries; ++number) {
        uint32_t at = end;
        if (number >= 10) {
            TemporaryPath[at++] = static_cast<char>('0' + number / 10);
        }
        TemporaryPath[at++] = static_cast<char>('0' + number % 10);
        TemporaryPath[at] = 0;
        const HANDLE file =
            CreateFileA(TemporaryPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
    }
    TemporaryPath[0] = 0;
    return INVALID_HANDLE_VALUE;
}

// Writes the folded object aside, in up to three parts, and moves it over the output.
void WriteParts(const unsigned char* first, uint32_t firstSize, const unsigned char* second,
                uint32_t secondSize, const unsigned char* third, uint32_t thirdSize) {
    const HANDLE file = CreateTemporary();
    if (file == INVALID_HANDLE_VALUE) {
        PutNotFolded();
        Put(FoldCannotCreate);
        Put(" ");
        PutFileName(OutputPath);
        PutLine();
        Finish(ExitFatal);
    }
    const bool written = WriteOutput(file, first, firstSize) &&
                         WriteOutput(file, second, secondSize) &&
                         WriteOutput(file, third, thirdSize);
    // A file system may report only at the close that the data could not be stored.
    const bool closed = CloseOutput(file);
    if (!written || !closed) {
        FailOutput(FoldCannotWrite, false);
    }
    if (!MoveFileExA(TemporaryPath, OutputPath, MOVEFILE_REPLACE_EXISTING)) {
        FailOutput(FoldCannotReplace, true);
    }
}

void WriteFolded(const FoldOutput& output) {
    WriteParts(ObjectImage, output.insertAt, output.symbol,
               output.symbolAdded ? sizeof output.symbol : 0, ObjectImage + output.insertAt,
               ObjectSize - output.insertAt);
}

// An ELF32 i386 object: folded into a COFF object of its .flat, or refused.
[[noreturn]] void FoldElf() {
    const ElfFoldPlan plan = PlanElfFold();
    switch (plan.refusal) {
    case ElfFoldRefusedObject:
        PutNotFolded();
        PutElfFinding(plan.flat);
        PutLine();
        Finish(ExitFatal);
    case ElfFoldRefusedRelocations: {
        uint32_t shown = 0;
        for (uint32_t i = 0; i < plan.flat.relocationCount && shown < FoldLineLimit; ++i) {
            const ElfRelocationFacts facts = JudgeElfRelocation(plan.flat, i);
            if (facts.action == ElfRefused) {
                PutElfRefusedRelocation(InputPath, plan.flat, facts);
                ++shown;
            }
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
    case ElfFoldRefusedNothing:
        break;
    }
    const uint32_t size = WriteElfFold(plan);
    WriteParts(ElfFolded, size, nullptr, 0, nullptr, 0);
    PutFileName(InputPath);
    Put(": ");
    Put(FoldReportElf);
    PutDecimal(plan.flat.relocationCount);
    Put(plan.flat.relocationCount == 1 ? FoldReportRelocationInto : FoldReportRelocationsInto);
    PutDecimal(plan.kept);
    Put(" (");
    PutDecimal(plan.resolved);
    Put(plan.resolved == 1 ? FoldReportElfResolvedOne : FoldReportElfResolved);
    PutCount(plan.symbols, "symbol", "symbols");
    Put(FoldReportElfSymbols);
    Put(": ");
    PutFileName(OutputPath);
    PutLine();
    Finish(ExitSuccess);
}

void PutReport(const FoldPlan& plan, const FoldOutput& output) {
    const uint32_t total = plan.end - plan.first;
    PutFileName(InputPath);
    Put(": ");
    if (!output.changed) {
        Put(FoldNothing);
        PutDecimal(total);
        Put(total == 1 ? FoldReportRelocation : FoldReportRelocations);
        Put(FoldAlreadyInForm);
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
        if (plan.overflowForm) {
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
    SelectStream(TextToOutput);
    if (!SplitCommandLine(GetCommandLineA())) {
        UsageError(FoldCommandLineTooLong, nullptr);
    }
    bool options = true;
    // Options first, wherever they stand: nothing is read before every argument is known.
    for (unsigned position = 1; const char* argument = ArgumentEntry(position); ++position) {
        if (options && argument[0] == '-' && argument[1] != 0) {
            if (SameText(argument, "--")) {
                options = false;
            } else if (SameText(argument, "--help")) {
                Put(FoldHelp);
                Finish(ExitSuccess);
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

    // The input is read whole and closed before anything is written, so that the output may
    // name it.
    const HANDLE input = OpenInput(InputPath);
    if (input == INVALID_HANDLE_VALUE) {
        NotFoldedWith(MessageSourceNotFound);
    }
    if (const char* refusal = ReadObjectImage(input)) {
        NotFoldedWith(refusal);
    }

    // An ELF object is made into the COFF object the converter takes; anything else is read
    // as COFF, by the converter's rules.
    if (IsElf32I386()) {
        FoldElf();
    }
    // The rules decide; the run acts on what they found.
    const FoldPlan plan = PlanFold();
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
    case FoldRefusedLayout:
        // Records laid over one another are the fold's own finding: the converter reads them.
        PutDamagedLayout(InputPath);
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
    Finish(ExitSuccess);
}

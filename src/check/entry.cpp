// SPDX-License-Identifier: MIT
// peltrax-check: tells, for each object, what the converter would do with it and why.
#include "check/messages.h"
#include "check/report.h"
#include "check/siblings.h"
#include "common/arguments.h"
#include "common/input.h"
#include "common/messages.h"
#include "common/status.h"
#include "common/text.h"
#include "diagnose/messages.h"
#include "kernel.h"
#include "peltrax_version.h"
#include "target/target.h"

namespace {

[[noreturn]] void Finish(ExitStatus status) {
    ExitProcess(FinishText(status));
}

[[noreturn]] void UsageError(const char* what, const char* argument) {
    PutUsageError(CheckProgramName, what, argument, CheckUsage);
    ExitProcess(ExitFatal);
}

// The text after `prefix` in `argument`, or nullptr when the argument does not begin with it.
const char* After(const char* argument, const char* prefix) {
    for (; *prefix != 0; ++argument, ++prefix) {
        if (*argument != *prefix) {
            return nullptr;
        }
    }
    return argument;
}

// The target whose converter --converter names, or nullptr.
const Target* ConverterNamed(const char* name) {
    for (unsigned id = 0; id < TargetCount; ++id) {
        const Target& target = TargetOf(static_cast<TargetId>(id));
        if (SameText(name, TextsOf(target).converter)) {
            return &target;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" void CheckEntry() {
    if (!SplitCommandLine(GetCommandLineA())) {
        UsageError(CheckCommandLineTooLong, nullptr);
    }
    bool symbols = false;
    const Target* converter = nullptr;  // each object's own, by its machine
    bool table = false;
    ReportFormat format = FormatText;
    unsigned objects = 0;
    const char* argument;
    // Options first, wherever they stand: no object is read before every option is known.
    for (ArgumentWalk walk; const ArgumentKind kind = NextArgument(&walk, &argument);) {
        if (kind == ArgumentOption) {
            if (SameText(argument, "--symbols")) {
                symbols = true;
            } else if (const char* name = After(argument, CheckConverterOption)) {
                converter = ConverterNamed(name);
                if (converter == nullptr) {
                    UsageError(CheckUnknownConverter, argument);
                }
            } else if (SameText(argument, "--table")) {
                table = true;
            } else if (const char* name = After(argument, CheckFormatOption)) {
                if (SameText(name, "text")) {
                    format = FormatText;
                } else if (SameText(name, "json")) {
                    format = FormatJson;
                } else if (SameText(name, "sarif")) {
                    format = FormatSarif;
                } else {
                    UsageError(CheckUnknownFormat, argument);
                }
            } else if (AsksForHelp(argument)) {
                Put(CheckHelp);
                Finish(ExitSuccess);
            } else if (SameText(argument, "--version")) {
                Put(PeltraxVersionStamp);
                PutLine();
                Finish(ExitSuccess);
            } else {
                UsageError(CheckUnknownOption, argument);
            }
        } else {
            ++objects;
        }
    }
    if (objects == 0) {
        UsageError(CheckNoObject, nullptr);
    }

    // With several objects, what each defines is known before any is reported: a reference to a
    // sibling's symbol is told as such. An object that cannot be read is reported below.
    if (objects > 1) {
        for (ArgumentWalk walk; const ArgumentKind kind = NextArgument(&walk, &argument);) {
            // Each input is read once, for its report, but a file's symbols are known before:
            // a pipe, FIFO or device could not be read again, and is opened only for its report
            // (its symbols are then not known to the objects named with it).
            const DWORD attributes = GetFileAttributesA(argument);
            if (kind == ArgumentOption ||
                (attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & (FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_DIRECTORY)) != 0)) {
                continue;
            }
            const HANDLE input = OpenInput(argument);
            if (input != INVALID_HANDLE_VALUE && ReadObjectImage(input) == nullptr) {
                NoteSiblingSymbols(argument);
            }
        }
    }

    ExitStatus worst = ExitSuccess;
    if (format == FormatJson) {
        BeginJsonReport();
    } else if (format == FormatSarif) {
        BeginSarifReport();
    }
    for (ArgumentWalk walk; const ArgumentKind kind = NextArgument(&walk, &argument);) {
        if (kind == ArgumentOption) {
            continue;
        }
        ExitStatus status;
        uint64_t fileSize;
        const HANDLE input = OpenInput(argument);
        const char* const refusal = input == INVALID_HANDLE_VALUE
                                        ? MessageSourceNotFound
                                        : ReadObjectOrItsStart(input, &fileSize);
        if (refusal == MessageTooLarge) {
            status = format == FormatJson    ? JsonTooLarge(argument, fileSize)
                     : format == FormatSarif ? SarifTooLarge(argument, fileSize)
                                             : ReportTooLarge(argument, fileSize);
        } else if (refusal != nullptr) {
            status = format == FormatJson    ? JsonUnreadable(argument, refusal)
                     : format == FormatSarif ? SarifUnreadable(argument, refusal)
                                             : ReportUnreadable(argument, refusal);
        } else {
            status = format == FormatJson    ? JsonObject(argument, symbols, table, converter)
                     : format == FormatSarif ? SarifObject(argument, converter)
                                             : ReportObject(argument, symbols, table, converter);
        }
        if (status > worst) {
            worst = status;
        }
        FlushText(TextToOutput);
    }
    if (format == FormatJson) {
        EndJsonReport(worst);
    } else if (format == FormatSarif) {
        EndSarifReport();
    }
    // A report that could not be written is no report: the status says so.
    Finish(worst);
}

// SPDX-License-Identifier: MIT
// peltrax-check: tells, for each object, what the converter would do with it and why.
#include "check/report.h"
#include "kernel.h"
#include "peltrax_version.h"
#include "report/text.h"
#include "run/arguments.h"
#include "run/input.h"
#include "run/messages.h"

namespace {

// Reports on every object named on the command line and exits with the worst status found. The
// arguments are walked twice: the first pass settles the options and counts the objects, the
// second reads and reports them one at a time. Both passes must tell options from objects by the
// same test, or an object would be counted but never reported.
const char Usage[] = "usage: peltrax-check [--symbols] OBJECT...\n";
const char Help[] =
    "usage: peltrax-check [--symbols] OBJECT...\n"
    "Tells, for each i386 COFF object, what peltrax would do with it and why: the verdict (the\n"
    "message and status peltrax gives, or \"converts\"), the facts of the .flat section, then\n"
    "one line for each relocation peltrax refuses and each table field a placer refuses or\n"
    "places twice, in the FILE:(.flat+0xOFFSET): form of compilers and linkers.\n"
    "\n"
    "  --symbols    also list the symbols defined in .flat, with their offsets\n"
    "  --help       print this text\n"
    "  --version    print the version\n"
    "  --           what follows are objects, even when they begin with -\n"
    "\n"
    "Exit status: 0 every object converts and places cleanly; 1 an object converts with the\n"
    "missing-marker warning, or with table fields a placer refuses or places twice; 2 peltrax\n"
    "refuses an object, it cannot be read, or the arguments are wrong.\n";

// ExitProcess knows nothing of the text still held for output, so it is flushed first.
[[noreturn]] void Finish(unsigned status) {
    FlushText(TextToOutput);
    ExitProcess(status);
}

[[noreturn]] void UsageError(const char* what, const char* argument) {
    PutUsageError("peltrax-check", what, argument, Usage);
    ExitProcess(CheckRefused);
}

}  // namespace

extern "C" void CheckEntry() {
    // Must come before any ArgumentEntry call. Entry 0 is the program's name, so both loops start
    // at 1; a null entry ends them.
    SplitCommandLine(GetCommandLineA());
    bool symbols = false;
    bool options = true;
    unsigned objects = 0;
    // Options first, wherever they stand: no object is read before every option is known.
    for (unsigned position = 1; const char* argument = ArgumentEntry(position); ++position) {
        // A lone "-" or an empty argument counts as an object.
        if (options && argument[0] == '-' && argument[1] != 0) {
            if (SameText(argument, "--")) {
                options = false;
            } else if (SameText(argument, "--symbols")) {
                symbols = true;
            } else if (SameText(argument, "--help")) {
                // Takes effect at once: "--help --bad" prints the help with status 0, while "--bad
                // --help" is a usage error.
                Put(Help);
                Finish(CheckConverts);
            } else if (SameText(argument, "--version")) {
                Put(PeltraxVersionStamp);
                PutLine();
                Finish(CheckConverts);
            } else {
                UsageError("unknown option", argument);
            }
        } else {
            ++objects;
        }
    }
    if (objects == 0) {
        UsageError("no object named", nullptr);
    }

    unsigned worst = CheckConverts;
    options = true;
    for (unsigned position = 1; const char* argument = ArgumentEntry(position); ++position) {
        if (options && argument[0] == '-' && argument[1] != 0) {
            // The first "--" clears the flag, so in "-- -a.obj" the second argument is read as an
            // object.
            options = !SameText(argument, "--");
            continue;
        }
        CheckStatus status;
        const HANDLE input = OpenInput(argument);
        if (input == INVALID_HANDLE_VALUE) {
            status = ReportUnreadable(argument, MessageSourceNotFound);
        } else if (const char* refusal = ReadObjectImage(input)) {
            status = ReportUnreadable(argument, refusal);
        } else {
            // Gets no image as an argument: it reports on the one ReadObjectImage has just loaded,
            // so the order matters.
            status = ReportObject(argument, symbols);
        }
        // Relies on statuses rising with severity: 0, 2, 1 gives 2.
        if (status > worst) {
            worst = status;
        }
        // Flushed per object, so a failed write is known before TextFailed is asked below.
        FlushText(TextToOutput);
    }
    // A report that could not be written is no report: the status says so.
    Finish(TextFailed(TextToOutput) ? CheckRefused : worst);
}

// SPDX-License-Identifier: MIT
// The raw command line, composed from the program's arguments.
//
// Windows hands a program one raw text and leaves the splitting to it; POSIX hands it the split
// arguments. This file turns the arguments back into a raw text that the tool's splitter (space
// separates, a quotation mark groups up to the next one, no escape character) splits into exactly
// the same arguments. An argument that no such text can carry (it needs quoting and holds a
// quotation mark) is refused when the run would use it as a path, and otherwise ends the text.
//
// The text has room for ArgumentTextRoom bytes of arguments. When they need more, the text is cut
// inside the first argument that does not fit. The splitter then refuses the command line as too
// long, as it would the whole: either at least 255 characters of that argument are in the text,
// more than an argument may hold, or the arguments before it take more than 6,400 bytes of text,
// and so more than the 4,096 bytes of the splitter's area (an argument takes at most three bytes
// of text more than its characters, and exactly two bytes of the area more).
#include <signal.h>
#include <string.h>

#include "kernel.h"
#include "posix.h"

namespace {

const unsigned ProgramNameRoom = 4096;
const unsigned ArgumentTextRoom = 8192;

// The name, a space, and the arguments, each with a space before it, quoted or not, and a NUL.
char RawCommandLine[ProgramNameRoom + 3 + ArgumentTextRoom + 1];
unsigned RawLength;
unsigned RawLimit;  // where the text must stop: RawLength never passes it

bool Holds(const char* text, char wanted) {
    return strchr(text, wanted) != nullptr;
}

// Whether the splitter would take the text apart or drop it unless it is quoted: empty, with a
// space, or beginning with a mark that it reads as the start of a quoted argument or of the end.
bool NeedsQuotes(const char* text, bool asArgument) {
    return text[0] == 0 || Holds(text, ' ') || text[0] == '"' || (asArgument && text[0] == '\r');
}

// Appends what fits of the text below RawLimit.
void Append(const char* text) {
    for (; *text != 0 && RawLength < RawLimit; ++text) {
        RawCommandLine[RawLength++] = *text;
    }
}

void AppendQuotedIf(bool quoted, const char* text) {
    if (quoted) {
        Append("\"");
    }
    Append(text);
    if (quoted) {
        Append("\"");
    }
}

}  // namespace

void PosixStart(int argc, char** argv, const PosixProgram& program) {
    // A console write that fails is ignored, as on Windows, rather than ending the process; and
    // a write that meets the file size limit (ulimit -f) fails, as a write to a full disk does.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    // Only an argument that the run uses as a path is refused: for the converter, with three or
    // more, the first three. The text ends before any other that cannot be carried, since
    // whatever follows it is either ignored (after the third) or not enough for a run (fewer
    // than three: the usage).
    const int pathArguments = program.pathArguments;
    const int paths = pathArguments < 0 ? argc : pathArguments;
    int carried = argc;
    for (int i = 1; i < argc; ++i) {
        if (NeedsQuotes(argv[i], true) && Holds(argv[i], '"')) {
            if (pathArguments < 0 || (argc > paths && i <= paths)) {
                DWORD written;
                WriteFile(GetStdHandle(program.stream), program.unquotable,
                          static_cast<DWORD>(strlen(program.unquotable)), &written, nullptr);
                ExitProcess(program.status);
            }
            carried = i;
            break;
        }
    }

    // The splitter skips the name without storing it, so a name that cannot be carried, or that
    // is longer than its room, is replaced by the program's own.
    const char* name = argc > 0 ? argv[0] : program.name;
    if (strlen(name) > ProgramNameRoom || (NeedsQuotes(name, false) && Holds(name, '"'))) {
        name = program.name;
    }
    RawLimit = ProgramNameRoom + 3;
    AppendQuotedIf(NeedsQuotes(name, false), name);
    Append(" ");

    RawLimit = RawLength + ArgumentTextRoom;
    for (int i = 1; i < carried && RawLength < RawLimit; ++i) {
        Append(" ");
        AppendQuotedIf(NeedsQuotes(argv[i], true), argv[i]);
    }
    RawCommandLine[RawLength] = 0;
}

char* GetCommandLineA(void) {
    return RawCommandLine;
}

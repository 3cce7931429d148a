// SPDX-License-Identifier: MIT
#include "run/run.h"

#include "extract/analysis.h"
#include "extract/object_image.h"
#include "kernel.h"
#include "run/arguments.h"
#include "run/console.h"
#include "run/files.h"
#include "run/input.h"
#include "run/messages.h"
#include "run/status.h"

namespace {

// A file slot first names its path, an entry of ArgumentList, then holds the open file.
struct FileSlot {
    const char* path;
    HANDLE file;
};

FileSlot InputSlot;
FileSlot CodeImageSlot;
FileSlot RelocationTableSlot;

}  // namespace

extern "C" void PeltraxEntry() {
    SplitCommandLine(GetCommandLineA());
    InputSlot.path = ArgumentEntry(1);
    CodeImageSlot.path = ArgumentEntry(2);
    RelocationTableSlot.path = ArgumentEntry(3);
    // Entries stand one after another, so without a third there are fewer than three.
    if (RelocationTableSlot.path == nullptr) {
        PrintText(MessageUsage);
        ExitProcess(ExitNotice);
    }

    InputSlot.file = OpenInput(InputSlot.path);
    if (InputSlot.file == INVALID_HANDLE_VALUE) {
        FailWithMessage(MessageSourceNotFound);
    }
    // Both outputs exist, empty, from here on, whatever happens later in the run.
    CodeImageSlot.file = CreateOutput(CodeImageSlot.path);
    RelocationTableSlot.file = CreateOutput(RelocationTableSlot.path);
    if (const char* refusal = ReadObjectImage(InputSlot.file)) {
        FailWithMessage(refusal);
    }

    // The rules decide; the run writes what they found, in their order: the code image stands
    // before a relocation is refused, and the table only when every relocation was taken.
    const Analysis analysis = AnalyzeObject();
    if (!analysis.codeReady) {
        FailWithMessage(MessageOf(analysis.finding));
    }
    if (analysis.code.length != 0) {
        WriteOutput(CodeImageSlot.file, ObjectImage + analysis.code.data, analysis.code.length);
    }
    if (analysis.finding != FindingNone) {
        FailWithMessage(MessageOf(analysis.finding));
    }
    // A section without relocations leaves the table file empty, without even the end value.
    const TableArea table = BuildRelocationTable(analysis.relocations);
    if (table.size != 0) {
        WriteOutput(RelocationTableSlot.file, ObjectImage + table.offset, table.size);
    }
    CloseOutput(CodeImageSlot.file);
    CloseOutput(RelocationTableSlot.file);

    // The warning comes only now, so both files are complete when it is seen.
    if (!analysis.code.markerFound) {
        PrintText(MessageNoMarker);
        ExitProcess(ExitNotice);
    }
    ExitProcess(ExitSuccess);
}

// SPDX-License-Identifier: MIT
// The converters' one run, shared by peltrax and peltrax64: the same order, the same messages and
// statuses, for the target each converts.
#pragma once

#include "analysis/analysis.h"
#include "common/arguments.h"
#include "common/input.h"
#include "common/messages.h"
#include "common/output.h"
#include "common/status.h"
#include "convert/console.h"
#include "kernel.h"
#include "object/object_image.h"

// The run, its files and its ways out, of internal linkage: each converter's entry file holds its
// own, and its program calls only its own entry (the other's falls to the link's garbage
// collection). The slots are zeroed data, not the initialized data a shared inline variable
// becomes on Windows.
namespace {

// A file slot first names its path, an entry of ArgumentList, then holds the open file.
struct FileSlot {
    const char* path;
    HANDLE file;
};

FileSlot InputSlot;
FileSlot CodeImageSlot;
FileSlot RelocationTableSlot;

HANDLE CreateOrFail(const char* path) {
    const HANDLE file = CreateOutput(path);
    if (file == INVALID_HANDLE_VALUE) {
        FailWithMessage(MessageCannotCreate);
    }
    return file;
}

void WriteOrFail(HANDLE file, const unsigned char* bytes, DWORD count) {
    if (!WriteOutput(file, bytes, count)) {
        FailWithMessage(MessageCannotWrite);
    }
}

void CloseOrFail(HANDLE file) {
    if (!CloseOutput(file)) {
        FailWithMessage(MessageCannotWrite);
    }
}

// One run of a converter from the raw command line to the exit status, for the target its program
// converts, with that program's usage text. Each program's entry routine is this body with its
// target: inlined there, the target's facts are constants of the one program.
[[noreturn]] [[gnu::always_inline]] inline void RunConverter(TargetId target, const char* usage) {
    if (!SplitCommandLine(GetCommandLineA())) {
        FailWithMessage(MessageCommandLineTooLong);
    }
    InputSlot.path = ArgumentEntry(1);
    CodeImageSlot.path = ArgumentEntry(2);
    RelocationTableSlot.path = ArgumentEntry(3);
    // Entries stand one after another, so without a third there are fewer than three.
    if (RelocationTableSlot.path == nullptr) {
        PrintText(usage);
        ExitProcess(ExitNotice);
    }

    InputSlot.file = OpenInput(InputSlot.path);
    if (InputSlot.file == INVALID_HANDLE_VALUE) {
        FailWithMessage(MessageSourceNotFound);
    }
    // An output that names an object, as when the input is given last by mistake, is refused
    // before either output is created: the object would be emptied.
    const uint16_t machine = TargetOf(target).coffMachine;
    if (RefusedAsOutput(CodeImageSlot.path, machine) ||
        RefusedAsOutput(RelocationTableSlot.path, machine)) {
        FailWithMessage(MessageCannotCreate);
    }
    // Both outputs exist, empty, from here on, whatever happens later in the run. Both are held
    // before either is emptied: an output another run holds (between its two closes) is refused
    // with the other one still as it was.
    CodeImageSlot.file = CreateOrFail(CodeImageSlot.path);
    RelocationTableSlot.file = CreateOrFail(RelocationTableSlot.path);
    if (!EmptyOutput(CodeImageSlot.file) || !EmptyOutput(RelocationTableSlot.file)) {
        FailWithMessage(MessageCannotCreate);
    }
    if (const char* refusal = ReadObjectImage(InputSlot.file)) {
        FailWithMessage(refusal);
    }

    // The rules decide; the run writes what they found, in their order: the code image stands
    // before a relocation is refused, and the table only when every relocation was taken.
    // The records are needed no more once they are all taken: the table is built over them as
    // they are judged.
    const Analysis analysis = AnalyzeObject(target, true);
    if (!analysis.codeReady) {
        FailWithMessage(MessageOf(analysis.finding));
    }
    if (analysis.code.length != 0) {
        WriteOrFail(CodeImageSlot.file, ObjectImage + analysis.code.data, analysis.code.length);
    }
    if (analysis.finding != FindingNone) {
        FailWithMessage(MessageOf(analysis.finding));
    }
    // A section without relocations leaves the table file empty, without even the end value.
    const TableArea table = BuildRelocationTable(analysis.relocations);
    if (table.size != 0) {
        WriteOrFail(RelocationTableSlot.file, ObjectImage + table.offset, table.size);
    }
    CloseOrFail(CodeImageSlot.file);
    CloseOrFail(RelocationTableSlot.file);

    // The warning comes only now, so both files are complete when it is seen.
    if (!analysis.code.markerFound) {
        PrintText(MessageNoMarker);
        ExitProcess(ExitNotice);
    }
    ExitProcess(ExitSuccess);
}

}  // namespace

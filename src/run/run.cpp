#include "run/run.h"

#include "extract/code_image.h"
#include "extract/coff.h"
#include "extract/flat_section.h"
#include "extract/object_image.h"
#include "extract/relocation_table.h"
#include "kernel.h"
#include "run/arguments.h"
#include "run/console.h"
#include "run/files.h"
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

// Reads the whole input into ObjectImage with one read, refusing before the read a file that
// would not fit (4 GiB or more included), and closes it.
void ReadObjectImage(HANDLE input) {
    DWORD high = 0;
    const DWORD size = GetFileSize(input, &high);
    if (high != 0 || size > ObjectImageSize) {
        FailWithMessage(MessageTooLarge);
    }
    DWORD done = 0;
    if (!ReadFile(input, ObjectImage, size, &done, nullptr) || done != size) {
        FailWithMessage(MessageCannotRead);
    }
    ObjectSize = size;
    // Everything has been read; a failure to release the input changes nothing of the result.
    CloseHandle(input);
}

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

    // Other readers (a viewer, a scanner, another run) may have the input open; no writer may.
    InputSlot.file = CreateFileA(InputSlot.path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (InputSlot.file == INVALID_HANDLE_VALUE) {
        FailWithMessage(MessageSourceNotFound);
    }
    // Both outputs exist, empty, from here on, whatever happens later in the run.
    CodeImageSlot.file = CreateOutput(CodeImageSlot.path);
    RelocationTableSlot.file = CreateOutput(RelocationTableSlot.path);
    ReadObjectImage(InputSlot.file);

    const FlatSection flat = FindFlatSection();
    ExtractCodeImage(flat, CodeImageSlot.file);
    // A section without relocations leaves the table file empty, without even the end value.
    if (ReadU16(flat.header + SectionHeader::NumberOfRelocations) != 0) {
        BuildRelocationTable(flat, RelocationTableSlot.file);
    }
    CloseOutput(CodeImageSlot.file);
    CloseOutput(RelocationTableSlot.file);

    // The warning comes only now, so both files are complete when it is seen.
    if (MarkerMissing) {
        PrintText(MessageNoMarker);
        ExitProcess(ExitNotice);
    }
    ExitProcess(ExitSuccess);
}

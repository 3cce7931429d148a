// SPDX-License-Identifier: MIT
// peltrax-place: writes a code image as it must lie at an address, placed with its relocation
// table by the placer that loaders copy (loader/peltrax_place.h), so that its checks and its
// promise to change nothing unless the whole table is good are the program's too.
#include "common/arguments.h"
#include "common/input.h"
#include "common/replace.h"
#include "common/status.h"
#include "common/text.h"
#include "flat/flat.h"
#include "kernel.h"
#include "object/object_image.h"
#include "peltrax_place.h"
#include "peltrax_version.h"
#include "place/messages.h"

namespace {

// The image and the table, each read whole. A converter writes an image of at most the section's
// bytes and a table of 4 bytes for each 10-byte relocation record of an object it holds, so the
// area that holds the object holds either of them.
inline constexpr uint32_t PlaceCapacity = ObjectImageSize;
unsigned char Image[PlaceCapacity];
unsigned char Table[PlaceCapacity];
uint32_t ImageSize;
uint32_t TableSize;

const char* ImagePath;
const char* TablePath;
const char* AddressText;
const char* OutputPath;
bool Wide;
uint64_t Address;

[[noreturn]] void Finish(ExitStatus status) {
    // A line that could not be written is a failure too, as it is for the companions: a build
    // must not take a run for done whose message was lost.
    ExitProcess(FinishText(status));
}

[[noreturn]] void UsageError(const char* what, const char* argument) {
    PutUsageError(PlaceProgramName, what, argument, PlaceUsage);
    ExitProcess(ExitFatal);
}

// Reads an address: hexadecimal after 0x (or 0X), else decimal. A decimal with a leading 0 is
// refused, since C reads it as octal and a reader of the command line might too. Returns the
// text that refuses it, or nullptr with *value set.
const char* ParseAddress(const char* text, uint64_t* value) {
    uint64_t result = 0;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digit = hex ? text + 2 : text;
    if (*digit == 0 || (!hex && digit[0] == '0' && digit[1] != 0)) {
        return PlaceNotAnAddress;
    }
    bool past = false;
    for (; *digit != 0; ++digit) {
        const char c = *digit;
        uint32_t v;
        if (c >= '0' && c <= '9') {
            v = uint32_t(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            v = uint32_t(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            v = uint32_t(c - 'A' + 10);
        } else {
            return PlaceNotAnAddress;
        }
        // Written so that it cannot wrap: the next digit must fit below 2^64. The limits are
        // constants, so that no 64-bit division is asked of a 32-bit target.
        const uint32_t radix = hex ? 16 : 10;
        const uint64_t most = hex ? UINT64_MAX / 16 : UINT64_MAX / 10;
        const uint32_t mostLast = hex ? uint32_t(UINT64_MAX % 16) : uint32_t(UINT64_MAX % 10);
        if (result > most || (result == most && v > mostLast)) {
            past = true;  // every digit is still read, so that junk is told as junk
        } else {
            result = result * radix + v;
        }
    }
    if (past) {
        return PlaceAddressPast64;
    }
    *value = result;
    return nullptr;
}

// What became of a file read whole.
enum ReadResult : unsigned char {
    FileRead,
    FileCannotOpen,
    FileIsFolder,
    FileTooLarge,
    FileUnread
};

// Reads the file at `path` whole into `area` (capacity bytes) with one read, and closes it.
ReadResult ReadWhole(const char* path, unsigned char* area, uint32_t capacity, uint32_t* size) {
    *size = 0;
    const HANDLE file = OpenInput(path);
    if (file == INVALID_HANDLE_VALUE) {
        return NamesFolder(path) ? FileIsFolder : FileCannotOpen;
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    ReadResult result = FileRead;
    if (high != 0 || low > capacity) {
        result = FileTooLarge;
    } else {
        DWORD done = 0;
        if (!ReadFile(file, area, low, &done, nullptr) || done != low) {
            result = FileUnread;
        } else {
            *size = low;
        }
    }
    // Everything has been read, or nothing will be; a failure to release the file changes
    // nothing of the result.
    CloseHandle(file);
    return result;
}

// The end of a refusal's line: OUTPUT stays as it was, or, when there was none, nothing was
// written. An output that cannot be opened for reading is told as not there; either way nothing
// was written.
void PutOutputUntouched() {
    Put("; ");
    if (!OutputIsThere(OutputPath)) {
        Put(PlaceNothingWritten);
        return;
    }
    PutFileName(OutputPath);
    Put(PlaceLeftAsItWas);
}

// "FILE: not placed: " begins every refusal's line.
void PutNotPlaced(const char* path) {
    PutFileName(path);
    Put(": ");
    Put(PlaceNotPlaced);
}

[[noreturn]] void Refuse() {
    PutOutputUntouched();
    PutLine();
    Finish(ExitFatal);
}

// Reads IMAGE or TABLE, or ends the run with the reason it cannot be read.
void ReadOrRefuse(const char* path, unsigned char* area, uint32_t* size) {
    const ReadResult result = ReadWhole(path, area, PlaceCapacity, size);
    if (result == FileRead) {
        return;
    }
    PutNotPlaced(path);
    if (result == FileTooLarge) {
        Put(PlaceTooLarge);
        PutDecimal(PlaceCapacity);
        Put(PlaceTooLargeEnd);
    } else {
        Put(result == FileCannotOpen ? PlaceCannotOpen
            : result == FileIsFolder ? PlaceIsFolder
                                     : PlaceCannotRead);
    }
    Refuse();
}

// The placer has refused the table with `refusal`: says where and why, of TABLE. The placer's
// verdict stands; this walk, in the placer's order, only finds the value it stopped at.
[[noreturn]] void RefuseTable(int refusal, uint32_t fieldSize) {
    PutNotPlaced(TablePath);
    if (refusal == PELTRAX_BAD_TABLE_SIZE) {
        Put(PlaceTableBytes);
        PutDecimal(TableSize);
        Put(PlaceTableNotWhole);
        Refuse();
    }
    for (uint32_t at = 0;
         TableSize >= RelocationTableEntrySize && at < TableSize - RelocationTableEntrySize;
         at += RelocationTableEntrySize) {
        const uint32_t offset = LoadU32(Table + at);
        if (offset == RelocationTableEnd) {
            Put(PlaceEndNotLast);
            PutHex(at);
            Put(PlaceEndNotLastEnd);
            Refuse();
        }
        if (!(fieldSize <= ImageSize && offset <= ImageSize - fieldSize)) {
            Put(PlaceFieldValue);
            PutHex(at);
            Put(PlaceFieldLists);
            PutDecimal(fieldSize);
            Put(PlaceFieldAt);
            PutHex(offset);
            Put(PlaceFieldOutside);
            PutFileName(ImagePath);
            Put(PlaceFieldOf);
            PutDecimal(ImageSize);
            Put(PlaceFieldNotHeld);
            Refuse();
        }
    }
    // The placer refuses an empty table never, so the last value is there; 0 stands in for it
    // all the same should the walk be asked of less.
    const uint32_t last =
        TableSize >= RelocationTableEntrySize ? TableSize - RelocationTableEntrySize : 0;
    Put(PlaceNoEnd);
    PutHex(last);
    Put(PlaceNoEndIs);
    PutHex(TableSize >= RelocationTableEntrySize ? LoadU32(Table + last) : 0);
    Refuse();
}

// The fields whose sum with the address passes the top of the address space (4 GiB, or 2^64
// with --64), counted on the image before it is placed: the note says how many, and what the
// first becomes. The placer has checked the table; each field is still checked here, so that
// the walk is safe on any table.
struct Wraps {
    uint32_t count;
    uint32_t firstOffset;
    uint64_t firstValue;
};

Wraps CountWraps(uint32_t fieldSize) {
    Wraps wraps{0, 0, 0};
    for (uint32_t at = 0;
         TableSize >= RelocationTableEntrySize && at < TableSize - RelocationTableEntrySize;
         at += RelocationTableEntrySize) {
        const uint32_t offset = LoadU32(Table + at);
        if (!(fieldSize <= ImageSize && offset <= ImageSize - fieldSize)) {
            continue;
        }
        const uint64_t value = fieldSize == 8 ? LoadU64(Image + offset) : LoadU32(Image + offset);
        const uint64_t room = fieldSize == 8 ? UINT64_MAX - Address : 0xFFFFFFFFu - Address;
        if (value > room) {
            if (wraps.count == 0) {
                wraps.firstOffset = offset;
                wraps.firstValue = value;
            }
            ++wraps.count;
        }
    }
    return wraps;
}

void PutWrapNote(const Wraps& wraps) {
    const uint64_t placed =
        Wide ? wraps.firstValue + Address : uint64_t(uint32_t(wraps.firstValue + Address));
    PutFileName(ImagePath);
    Put(": ");
    Put(Wide ? PlaceNoteWrap64 : PlaceNoteWrap32);
    PutHex(Address);
    Put(": ");
    PutDecimal(wraps.count);
    Put(Wide ? PlaceNoteModulo64 : PlaceNoteModulo32);
    Put(PlaceNoteFirst);
    PutHex(wraps.firstOffset);
    Put(PlaceNoteHolds);
    PutHex(placed);
    Put(" (");
    PutHex(wraps.firstValue);
    Put(" + ");
    PutHex(Address);
    Put(")");
    PutLine();
}

// Ends the run for an output that is not a file that may be replaced, before anything is written.
[[noreturn]] void RefuseOutput(const char* why) {
    PutNotPlaced(ImagePath);
    PutFileName(OutputPath);
    Put(why);
    PutLine();
    Finish(ExitFatal);
}

// Writes the placed image aside and moves it over the file OUTPUT names; ends the run with the
// output as it was for anything that keeps it from being replaced.
void WritePlaced() {
    static_assert(sizeof PlaceTemporaryName - 1 + sizeof PlaceTemporarySuffix - 1 <=
                  ReplaceAffixCapacity);
    const ReplacePart part{Image, ImageSize};
    const ReplaceResult result =
        ReplaceOutput(OutputPath, &part, 1, PlaceTemporaryName, PlaceTemporarySuffix);
    switch (result) {
    case Replaced:
        return;
    case OutputIsAFolder:
        RefuseOutput(PlaceOutputIsAFolder);
    case OutputIsADevice:
        RefuseOutput(PlaceOutputIsADevice);
    case OutputIsReadOnly:
        RefuseOutput(PlaceOutputIsReadOnly);
    case OutputIsInUse:
        RefuseOutput(PlaceOutputIsInUse);
    case OutputNotFound:
        RefuseOutput(PlaceOutputNotFound);
    case TemporariesInTheWay:
    case CannotCreateTemporary:
    case CannotWriteTemporary:
    case CannotMoveIntoPlace:
        break;
    }
    PutNotPlaced(ImagePath);
    Put(result == TemporariesInTheWay     ? PlaceTemporariesInTheWay
        : result == CannotCreateTemporary ? PlaceCannotCreate
        : result == CannotWriteTemporary  ? PlaceCannotWrite
                                          : PlaceCannotReplace);
    if (result != CannotWriteTemporary) {
        Put(" ");
        PutFileName(OutputPath);
    }
    PutLine();
    Finish(ExitFatal);
}

}  // namespace

extern "C" void PlaceEntry() {
    ImagePath = TablePath = AddressText = OutputPath = nullptr;
    Wide = false;
    SelectStream(TextToOutput);
    if (!SplitCommandLine(GetCommandLineA())) {
        UsageError(PlaceCommandLineTooLong, nullptr);
    }
    const char* argument;
    const char* last = nullptr;
    // Options first, wherever they stand: nothing is read before every argument is known.
    for (ArgumentWalk walk; const ArgumentKind kind = NextArgument(&walk, &argument);) {
        if (kind == ArgumentOption) {
            if (AsksForHelp(argument)) {
                Put(PlaceHelp);
                Finish(ExitSuccess);
            } else if (SameText(argument, "--version")) {
                // The version stamp peltrax_program() gives the program: "peltrax-place VERSION".
                Put(PeltraxVersionStamp);
                PutLine();
                Finish(ExitSuccess);
            } else if (SameText(argument, "--64")) {
                Wide = true;
            } else {
                UsageError(PlaceUnknownOption, argument);
            }
            continue;
        }
        const char** operand = ImagePath == nullptr     ? &ImagePath
                               : TablePath == nullptr   ? &TablePath
                               : AddressText == nullptr ? &AddressText
                               : OutputPath == nullptr  ? &OutputPath
                                                        : nullptr;
        if (operand == nullptr) {
            UsageError(PlaceExtraOperand, argument);
        }
        *operand = argument;
        last = argument;
    }
    if (last == nullptr) {
        UsageError(PlaceNoOperands, nullptr);
    }
    if (OutputPath == nullptr) {
        UsageError(PlaceMissingOperands, last);
    }
    Address = 0;
    if (const char* refusal = ParseAddress(AddressText, &Address)) {
        UsageError(refusal, AddressText);
    }
    if (!Wide && Address > 0xFFFFFFFFu) {
        UsageError(PlaceAddressPast32, AddressText);
    }

    // Both inputs are read whole and closed before anything is written, so that OUTPUT may name
    // either of them.
    ReadOrRefuse(ImagePath, Image, &ImageSize);
    ReadOrRefuse(TablePath, Table, &TableSize);

    // The placer's own check of the whole table, then the count of the fields that wrap on the
    // image as it was, then the placer itself, which checks the table again and changes nothing
    // unless it is good.
    const uint32_t fieldSize = Wide ? 8 : 4;
    const int checked = peltrax_check_table(ImageSize, Table, TableSize, fieldSize);
    if (checked != PELTRAX_PLACED) {
        RefuseTable(checked, fieldSize);
    }
    const Wraps wraps = CountWraps(fieldSize);
    const int placed = Wide ? peltrax_place64(Image, ImageSize, Table, TableSize, Address)
                            : peltrax_place(Image, ImageSize, Table, TableSize, uint32_t(Address));
    if (placed != PELTRAX_PLACED) {
        RefuseTable(placed, fieldSize);
    }
    WritePlaced();
    if (wraps.count != 0) {
        PutWrapNote(wraps);
    }
    // A note that cannot be written is told by a status of its own, not by the one that says the
    // output is as it was.
    ExitProcess(FinishText(ExitSuccess) == ExitSuccess ? ExitSuccess : ExitWrittenUnreported);
}

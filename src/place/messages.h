// SPDX-License-Identifier: MIT
// Every text and exit status of peltrax-place. Refusals and the note of fields that wrap go to
// standard output, each a line that begins with the name of the file it is about; usage errors
// go to standard error.
#pragma once

#include <stdint.h>

#include "common/status.h"

inline constexpr char PlaceProgramName[] = "peltrax-place";

inline constexpr char PlaceUsage[] = "usage: peltrax-place [--64] IMAGE TABLE ADDRESS OUTPUT\n";
inline constexpr char PlaceHelp[] =
    "usage: peltrax-place [--64] IMAGE TABLE ADDRESS OUTPUT\n"
    "Writes OUTPUT, the code image IMAGE as it must lie at ADDRESS: ADDRESS added to every\n"
    "field that the relocation table TABLE lists, as peltrax wrote them, with the checks of\n"
    "the placer of peltrax_place.h. The whole table is checked before any field is placed: a\n"
    "table that is not whole, that lacks its end value or that lists a field outside the\n"
    "image is refused, and nothing is written; OUTPUT is left as it was, or not made. OUTPUT\n"
    "may be IMAGE. ADDRESS is hexadecimal after 0x, or decimal with no leading 0.\n"
    "\n"
    "  --64         the image and table of peltrax64: 8-byte fields, ADDRESS up to 2^64-1\n"
    "  --help       print this text (/? too)\n"
    "  --version    print the version\n"
    "  --           what follows are operands, even when they begin with -\n"
    "\n"
    "Without --64 the fields are 4 bytes and ADDRESS is below 4 GiB; a field whose sum passes\n"
    "4 GiB is placed modulo 2^32, as the processor adds, and a note says so.\n"
    "\n"
    "Exit status: 0 placed and written; 2 refused, unreadable or not written, or the\n"
    "arguments are wrong (OUTPUT is left as it was); 3 written, but its note could not be.\n";

inline constexpr char PlaceNoOperands[] = "missing IMAGE, TABLE, ADDRESS and OUTPUT";
inline constexpr char PlaceMissingOperands[] =
    "missing operands (IMAGE TABLE ADDRESS OUTPUT) after";
inline constexpr char PlaceExtraOperand[] = "extra operand";
inline constexpr char PlaceUnknownOption[] = "unknown option";
inline constexpr char PlaceCommandLineTooLong[] = "command line is too long";
// After them, the address as given.
inline constexpr char PlaceNotAnAddress[] =
    "ADDRESS is hexadecimal after 0x or decimal with no leading 0, not";
inline constexpr char PlaceAddressPast64[] = "ADDRESS is at most 0xffffffffffffffff, not";
inline constexpr char PlaceAddressPast32[] =
    "a 32-bit image lies below 4 GiB (--64 places a 64-bit one), not at";
// Printed by the POSIX layer (place/posix_program.cpp) for a name with a quotation mark that
// needs quoting, which no raw command line can carry.
inline constexpr char PlaceUnquotable[] =
    "peltrax-place: an argument holds a quotation mark and needs quoting, which the command line "
    "cannot carry\n";

// After the name of the file at fault and ": ".
inline constexpr char PlaceNotPlaced[] = "not placed: ";
// What keeps IMAGE or TABLE from being read.
inline constexpr char PlaceCannotOpen[] = "cannot be opened: it is missing, or may not be read";
inline constexpr char PlaceIsFolder[] = "is a folder, not a file";
inline constexpr char PlaceTooLarge[] = "is larger than the ";
inline constexpr char PlaceTooLargeEnd[] = " bytes that peltrax-place holds";
inline constexpr char PlaceCannotRead[] = "cannot be read";
// Why the placer refuses the table, told of TABLE:
//   its 13 bytes are not a whole number of 4-byte values: the table is not whole
//   it does not end with the end value 0xffffffff: its last value, at offset 0x8, is 0x10
//   the end value 0xffffffff at offset 0x4 is not its last: values follow it
//   the value at offset 0x4 lists a field of 4 bytes at 0x1d, which IMAGE of 32 bytes does not
//   hold whole
inline constexpr char PlaceTableBytes[] = "its ";
inline constexpr char PlaceTableNotWhole[] =
    " bytes are not a whole number of 4-byte values: the table is not whole";
inline constexpr char PlaceNoEnd[] =
    "it does not end with the end value 0xffffffff: its last value, at offset ";
inline constexpr char PlaceNoEndIs[] = ", is ";
inline constexpr char PlaceEndNotLast[] = "the end value 0xffffffff at offset ";
inline constexpr char PlaceEndNotLastEnd[] = " is not its last: values follow it";
inline constexpr char PlaceFieldValue[] = "the value at offset ";
inline constexpr char PlaceFieldLists[] = " lists a field of ";
inline constexpr char PlaceFieldAt[] = " bytes at ";
inline constexpr char PlaceFieldOutside[] = ", which ";
inline constexpr char PlaceFieldOf[] = " of ";
inline constexpr char PlaceFieldNotHeld[] = " bytes does not hold whole";
// The end of a refusal's line, after "; ": the output stays as it was, or, when there was none,
// nothing was written.
inline constexpr char PlaceLeftAsItWas[] = " is left as it was";
inline constexpr char PlaceNothingWritten[] = "nothing was written";
// What keeps OUTPUT from being replaced, after its name.
inline constexpr char PlaceOutputIsAFolder[] = " is a folder, not a file: it is left as it was";
inline constexpr char PlaceOutputIsADevice[] =
    " is a device, FIFO or socket, not a file: it is left as it was";
inline constexpr char PlaceOutputIsReadOnly[] = " is read-only: it is left as it was";
inline constexpr char PlaceOutputIsInUse[] =
    " cannot be opened: it is in use, or may not be read; it is left as it was";
inline constexpr char PlaceOutputNotFound[] =
    " cannot be told where it lies (its path is too long): it is left as it was";
// What fails while OUTPUT is replaced, before its name (but for the write).
inline constexpr char PlaceTemporariesInTheWay[] =
    "the files peltrax-place-00.tmp to peltrax-place-99.tmp, left by runs that were ended, are in "
    "the way in the folder of";
inline constexpr char PlaceCannotCreate[] = "cannot create a file beside the output to write it to";
inline constexpr char PlaceCannotWrite[] = "cannot write the output";
inline constexpr char PlaceCannotReplace[] = "cannot move the output into place as";

// The note of a placed image whose fields' sums pass the top of the address space, after
// IMAGE's name and ": ":
//   note: fields past 4 GiB at 0xfffff000: 3, placed modulo 2^32 as the processor adds; the
//   first, at offset 0xa, holds 0x28 (0x1028 + 0xfffff000)
// and, with --64, past 2^64 and modulo 2^64.
inline constexpr char PlaceNoteWrap32[] = "note: fields past 4 GiB at ";
inline constexpr char PlaceNoteWrap64[] = "note: fields past 2^64 at ";
inline constexpr char PlaceNoteModulo32[] = ", placed modulo 2^32 as the processor adds; ";
inline constexpr char PlaceNoteModulo64[] = ", placed modulo 2^64 as the processor adds; ";
inline constexpr char PlaceNoteFirst[] = "the first, at offset ";
inline constexpr char PlaceNoteHolds[] = ", holds ";

// The name of the file written aside, in the folder of the file replaced: this, a number of two
// digits, and the suffix (PlaceTemporariesInTheWay names them).
inline constexpr char PlaceTemporaryName[] = "peltrax-place-";
inline constexpr char PlaceTemporarySuffix[] = ".tmp";

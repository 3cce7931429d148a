// SPDX-License-Identifier: MIT
// The texts of peltrax-check's command line. Reports go to standard output (check/report.cpp
// puts them); usage errors go to standard error, in the style of a Unix tool, with status 2.
#pragma once

inline constexpr char CheckProgramName[] = "peltrax-check";

inline constexpr char CheckUsage[] = "usage: peltrax-check [--symbols] OBJECT...\n";
inline constexpr char CheckHelp[] =
    "usage: peltrax-check [--symbols] OBJECT...\n"
    "Tells, for each i386 COFF object, what peltrax would do with it and why: the verdict (the\n"
    "message and status peltrax gives, or \"converts\"), the facts of the .flat section (or the\n"
    "sections of an object without one), then one line for each relocation peltrax refuses and\n"
    "each table field a placer refuses or places twice, in the FILE:(.flat+0xOFFSET): form of\n"
    "compilers and linkers, naming the symbol each stands in. With several objects, a symbol\n"
    "that one needs and another defines is named as such. For an ELF32 i386 object, what\n"
    "peltrax-fold makes of it; any other file is named, with what to do.\n"
    "\n"
    "  --symbols    also list the symbols defined in .flat, with their offsets\n"
    "  --help       print this text\n"
    "  --version    print the version\n"
    "  --           what follows are objects, even when they begin with -\n"
    "\n"
    "Exit status: 0 every object converts and places cleanly; 1 an object converts, and has\n"
    "the missing-marker warning, table fields a placer refuses or places twice, a field that\n"
    "points past the cut into data the image leaves out, or an image that the marker at the\n"
    "section's start leaves empty while data follows it; 2 peltrax refuses an object, it\n"
    "cannot be read, or the arguments are wrong.\n";

inline constexpr char CheckUnknownOption[] = "unknown option";
inline constexpr char CheckNoObject[] = "no object named";
inline constexpr char CheckCommandLineTooLong[] = "command line is too long";
// Printed by the POSIX layer (check/posix_program.cpp) for a name with a quotation mark that
// needs quoting, which no raw command line can carry.
inline constexpr char CheckUnquotable[] =
    "peltrax-check: an argument holds a quotation mark and needs quoting, which the command line "
    "cannot carry\n";

// The facts of a report that tell a refusal of the whole object by peltrax-fold, after "  ".
inline constexpr char CheckFoldRefuses[] = "peltrax-fold refuses the object: ";
inline constexpr char CheckFoldTooMany[] =
    "more than the 65,535 relocations that a section's count holds for peltrax would remain: "
    "peltrax-fold refuses the object";

// SPDX-License-Identifier: MIT
// Every text and exit status of peltrax-fold. Reports and refusals go to standard output, each a
// line that begins with the input's name; usage errors go to standard error.
#pragma once

#include "common/status.h"
#include "diagnose/messages.h"
#include "fold/fold.h"

inline constexpr char FoldProgramName[] = "peltrax-fold";

inline constexpr char FoldUsage[] = "usage: peltrax-fold [--format=text|json] INPUT OUTPUT\n";
inline constexpr char FoldHelp[] =
    "usage: peltrax-fold [--format=text|json] INPUT OUTPUT\n"
    "Writes OUTPUT, a copy of the COFF object INPUT in which every relocation of its .flat\n"
    "section that a load-address fix-up can serve is in the one form its converter takes\n"
    "(peltrax for i386 objects, peltrax64 for x86-64 ones): an absolute reference to a label\n"
    "of .flat, of the table's width, becomes one to the section's start, with the label's\n"
    "offset added to the field; a relative reference to a symbol of .flat (and, in an x86-64\n"
    "object, an image-relative one) is resolved into its field, as a linker does, and\n"
    "dropped. Anything else is refused, one line each, and nothing is written: OUTPUT is left\n"
    "as it was, or not made. OUTPUT may be INPUT. An ELF32 i386 or ELF64 x86-64 relocatable\n"
    "object INPUT becomes the COFF object of its .flat section, its relocations folded the\n"
    "same way.\n"
    "\n"
    "  --format=json  print the lines as one JSON document, the refusals as records\n"
    "               (share/peltrax/peltrax-check.schema.json)\n"
    "  --help       print this text (/? too)\n"
    "  --version    print the version\n"
    "  --           what follows are file names, even when they begin with -\n"
    "\n"
    "Exit status: 0 folded and written; 2 refused, unreadable or not written, or the arguments\n"
    "are wrong (OUTPUT is left as it was); 3 written, but this line could not be.\n";

inline constexpr char FoldNoOperands[] = "missing INPUT and OUTPUT";
inline constexpr char FoldNoOutput[] = "missing OUTPUT after";
inline constexpr char FoldExtraOperand[] = "extra operand";
inline constexpr char FoldUnknownOption[] = "unknown option";
inline constexpr char FoldFormatJson[] = "--format=json";
inline constexpr char FoldFormatText[] = "--format=text";
inline constexpr char FoldCommandLineTooLong[] = "command line is too long";
// Printed by the POSIX layer (fold/posix_program.cpp) for a name with a quotation mark that needs
// quoting, which no raw command line can carry.
inline constexpr char FoldUnquotable[] =
    "peltrax-fold: an argument holds a quotation mark and needs quoting, which the command line "
    "cannot carry\n";

// After the input's name and ": ".
inline constexpr char FoldNotFolded[] = "not folded: ";
// After the converter's name (peltrax, peltrax64).
inline constexpr char FoldConverterRefuses[] = " refuses the object with \"";
inline constexpr char FoldRefusedCountText[] =
    " relocations cannot be served by a load-address fix-up; ";
inline constexpr char FoldLeftAsItWas[] = " is left as it was";
// In place of "OUTPUT is left as it was" when there was no OUTPUT before the run.
inline constexpr char FoldNothingWritten[] = "nothing was written";
inline constexpr char FoldCannotCreate[] = "cannot create a file beside the output to write it to";
inline constexpr char FoldTemporariesInTheWay[] =
    "the files peltrax-fold-00.tmp to peltrax-fold-99.tmp, left by runs that were ended, are in "
    "the way in the folder of";
// After the output's name.
inline constexpr char FoldIsAFolder[] = " is a folder, not a file: it is left as it was";
inline constexpr char FoldIsADevice[] =
    " is a device, FIFO or socket, not a file: it is left as it was";
inline constexpr char FoldIsReadOnly[] = " is read-only: it is left as it was";
inline constexpr char FoldIsInUse[] =
    " cannot be opened: it is in use, or may not be read; it is left as it was";
inline constexpr char FoldIsNotFound[] =
    " cannot be told where it lies (its path is too long): it is left as it was";
inline constexpr char FoldCannotWrite[] = "cannot write the output";
inline constexpr char FoldCannotReplace[] = "cannot move the output into place as";
inline constexpr char FoldMoreLines[] = "... and ";
inline constexpr char FoldMoreLinesEnd[] = " more";

// The report of a fold, after the input's name and ": ", and before ": OUTPUT":
//   folded T relocations into K (R relative ones resolved, L against labels pointed at the
//   section's start)[, 1 symbol added][, the count's overflow form made plain]
//   nothing to fold: T relocations in the form peltrax takes
inline constexpr char FoldFolded[] = "folded ";
inline constexpr char FoldNothing[] = "nothing to fold: ";
inline constexpr char FoldAlreadyInForm[] = " in the form ";
inline constexpr char FoldAlreadyTakes[] = " takes";
inline constexpr char FoldReportRelocation[] = " relocation";
inline constexpr char FoldReportRelocations[] = " relocations";
inline constexpr char FoldReportRelocationInto[] = " relocation into ";
inline constexpr char FoldReportRelocationsInto[] = " relocations into ";
inline constexpr char FoldReportResolvedOne[] = " relative one resolved, ";
inline constexpr char FoldReportResolved[] = " relative ones resolved, ";
inline constexpr char FoldReportRetargeted[] = " against labels pointed at the section's start)";
inline constexpr char FoldReportSymbolAdded[] = ", 1 symbol added";
inline constexpr char FoldReportOverflowMadePlain[] = ", the count's overflow form made plain";
// The report of an ELF object's fold, after the input's name and ": ":
//   folded an ELF32 i386 object into COFF: T relocations into K (R relative ones resolved),
//   S symbols of .flat
// (an ELF64 x86-64 object likewise) with ", N R_386_NONE dropped" (R_X86_64_NONE) after the
// resolved ones when there are such records, which ask for nothing and are no relative ones.
inline constexpr char FoldReportElf[] = "folded an ";
inline constexpr char FoldReportElfInto[] = " object into COFF: ";
inline constexpr char FoldReportElfResolvedOne[] = " relative one resolved";
inline constexpr char FoldReportElfResolved[] = " relative ones resolved";
inline constexpr char FoldReportElfDropped[] = " dropped";
inline constexpr char FoldReportElfClose[] = "), ";
inline constexpr char FoldReportElfSymbols[] = " of .flat";
// In the refusal's last line: "R of T relocations cannot be served ...".
inline constexpr char FoldReportOf[] = " of ";

// Lines of refused relocations printed before the rest are only counted.
inline constexpr unsigned FoldLineLimit = 20;

// The name of the file written aside, in the folder of the file replaced: this, a number of two
// digits, and the suffix (FoldTemporariesInTheWay names them).
inline constexpr char FoldTemporaryName[] = "peltrax-fold-";
inline constexpr char FoldTemporarySuffix[] = ".tmp";

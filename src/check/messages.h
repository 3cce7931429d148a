// SPDX-License-Identifier: MIT
// The texts of peltrax-check's command line. Reports go to standard output (check/report.cpp
// puts them); usage errors go to standard error, in the style of a Unix tool, with status 2.
#pragma once

inline constexpr char CheckProgramName[] = "peltrax-check";

inline constexpr char CheckUsage[] =
    "usage: peltrax-check [--symbols] [--converter=peltrax|peltrax64] [--table] "
    "[--format=text|json|sarif] OBJECT...\n";
inline constexpr char CheckHelp[] =
    "usage: peltrax-check [--symbols] [--converter=peltrax|peltrax64] [--table] "
    "[--format=text|json|sarif] OBJECT...\n"
    "Tells, for each COFF object, what its converter would do with it and why (peltrax for i386\n"
    "objects, peltrax64 for x86-64 ones): the verdict (the message and status the converter\n"
    "gives, or \"converts\"), the facts of the .flat section (or the sections of an object\n"
    "without one), then one line for each relocation the converter refuses and each table field\n"
    "a placer refuses or places twice, in the FILE:(.flat+0xOFFSET): form of compilers and\n"
    "linkers, naming the symbol each stands in. With several objects, a symbol that one needs\n"
    "and another defines is named as such. For an ELF32 i386 or ELF64 x86-64 object, what\n"
    "peltrax-fold makes of it; any other file is named, with what to do.\n"
    "\n"
    "  --symbols    also list the symbols defined in .flat, with their offsets\n"
    "  --converter=NAME\n"
    "               give every COFF object the verdict of NAME, peltrax or peltrax64, as a\n"
    "               build that runs that converter gets it\n"
    "  --table      list every field of the table the converter writes (after peltrax-fold,\n"
    "               for an object it folds), what it holds and the symbols it stands in and\n"
    "               points into, in place of the rest of the report\n"
    "  --format=json   print one JSON document (share/peltrax/peltrax-check.schema.json)\n"
    "  --format=sarif  print a SARIF 2.1.0 log, for code-scanning services\n"
    "  --help       print this text (/? too)\n"
    "  --version    print the version\n"
    "  --           what follows are objects, even when they begin with -\n"
    "\n"
    "Exit status: 0 every object converts and places cleanly; 1 an object converts, and has\n"
    "the missing-marker warning, table fields a placer refuses or places twice, a field that\n"
    "points past the cut into data the image leaves out, a relocation that names an auxiliary\n"
    "symbol record, an image that the marker at the section's start leaves empty while data\n"
    "follows it, or constructors or destructors that nothing runs; 2 peltrax refuses an\n"
    "object, it holds GCC's LTO bytecode, it cannot be read, or the arguments are wrong.\n";

inline constexpr char CheckUnknownOption[] = "unknown option";
inline constexpr char CheckUnknownConverter[] = "no such converter (peltrax or peltrax64)";
inline constexpr char CheckConverterOption[] = "--converter=";
inline constexpr char CheckFormatOption[] = "--format=";
inline constexpr char CheckUnknownFormat[] = "unknown format (text, json or sarif)";
inline constexpr char CheckNoObject[] = "no object named";
inline constexpr char CheckCommandLineTooLong[] = "command line is too long";
// Printed by the POSIX layer (check/posix_program.cpp) for a name with a quotation mark that
// needs quoting, which no raw command line can carry.
inline constexpr char CheckUnquotable[] =
    "peltrax-check: an argument holds a quotation mark and needs quoting, which the command line "
    "cannot carry\n";

// The verdict line, after the object's name: the converter's message quoted without its line
// break.
inline constexpr char CheckConverts[] = ": converts";
inline constexpr char CheckConvertsWithWarning[] = ": converts with the warning \"";
inline constexpr char CheckRefusedWith[] = ": refused with \"";
inline constexpr char CheckStatus1[] = "\" (status 1)";
inline constexpr char CheckStatus2[] = "\" (status 2)";

// Which converter's verdict a report gives, after "  ", where it is not peltrax's.
inline constexpr char CheckVerdictOfPeltrax64[] =
    "an x86-64 COFF object: the verdict is peltrax64's; peltrax takes i386 objects";

// The facts of .flat, indented.
inline constexpr char CheckSection[] = "  section ";
inline constexpr char CheckSectionFlat[] = " '.flat': ";
inline constexpr char CheckDataAt[] = " of data at ";
inline constexpr char CheckNoData[] = ", holds no data (uninitialized: no bytes in the file)";
inline constexpr char CheckElfNoData[] = ", holds no data (SHT_NOBITS: no bytes in the file)";
inline constexpr char CheckNoAlignment[] = ", no alignment asked for";
inline constexpr char CheckAlignedTo[] = ", aligned to ";
inline constexpr char CheckComdat[] =
    ", marked COMDAT (ld -r gives .flat the mark of a COMDAT section it merges in)";
inline constexpr char CheckNoSections[] = "  no sections";
inline constexpr char CheckSectionTableOutside[] =
    "  the section table goes on outside the file, from section ";
inline constexpr char CheckNoFlatSection[] =
    ": no section is named .flat, the one the image is made of: put the code into it (NASM: "
    "section .flat; GNU as: .section .flat), or for C merge the compiler's sections into it with "
    "ld -r -T flat.ld (flat-elf.ld for ELF objects)";
inline constexpr char CheckNoFlatSection64[] =
    ": no section is named .flat, the one the image is made of: put the code into it (NASM: "
    "section .flat; GNU as: .section .flat), or for C merge the compiler's sections into it with "
    "x86_64-w64-mingw32-ld -r -T flat64.ld (flat-elf64.ld for ELF objects)";
inline constexpr char CheckCutAt[] = "  cut marker at ";
inline constexpr char CheckImageOf[] = ": image of ";
inline constexpr char CheckNoCut[] = "  no cut marker: the image is the whole section, ";
inline constexpr char CheckNoRelocations[] = "no relocations: an empty table file";
inline constexpr char CheckRecordOutside[] = ", its record outside the file";
inline constexpr char CheckRecordsOutside[] = ", their records outside the file";
inline constexpr char CheckTableOf[] = ": table of ";
inline constexpr char CheckRefusedCount[] = " refused (";
inline constexpr char CheckFoldResolves[] = " resolved by peltrax-fold, ";
inline constexpr char CheckNoFixUp[] = " that no load-address fix-up serves";
inline constexpr char CheckOverMarker[] = " over the cut marker";
inline constexpr char CheckTableStaysEmpty[] = "): the table file stays empty";
inline constexpr char CheckOverflowCounts[] = "  the overflow form: the first record counts ";
inline constexpr char CheckOverflowItself[] = ", itself and ";
inline constexpr char CheckOverflowReads[] = "; the converter reads the 16-bit count, ";
inline constexpr char CheckOverflowRecord[] = ", and that record as a relocation";
inline constexpr char CheckElfNoRelocations[] = "no relocations";
inline constexpr char CheckElfRefused[] = " refused by peltrax-fold";
inline constexpr char CheckElfMakes[] = ": peltrax-fold makes ";
inline constexpr char CheckElfForm[] = " of them the form ";
inline constexpr char CheckElfResolves[] = " takes and resolves ";
inline constexpr char CheckElfDropping[] = ", dropping ";

// The count of lines past the limit of a group.
inline constexpr char CheckMore[] = "  ... and ";
inline constexpr char CheckMoreRefused[] = " more refused relocations";
inline constexpr char CheckMoreAuxiliary[] = " more relocations that name an auxiliary record";
inline constexpr char CheckMoreFields[] = " more fields";

// With --symbols: the symbols of .flat.
inline constexpr char CheckSymbol[] = "  symbol ";
inline constexpr char CheckSymbolAt[] = " at .flat+";
inline constexpr char CheckNoSymbols[] = "  no symbols of .flat";
inline constexpr char CheckSymbolTableOutside[] =
    "  the symbol table goes on outside the file, from symbol ";
inline constexpr char CheckGlobal[] = " (global)";
inline constexpr char CheckStatic[] = " (static)";
inline constexpr char CheckLabel[] = " (label)";
inline constexpr char CheckOther[] = " (other)";

// The reports as data: the format of each object as the JSON record names it (by ObjectKind:
// analysis/object_kind.h), each form of the table (by TableForm, past TableNone), and the
// SARIF log's version, the schema it names and each result's level, by the report's status.
inline constexpr const char* JsonFormatIds[] = {
    "coff",    "coff",     "elf",          "elf",   "elf",     "elf",
    "archive", "pe-image", "llvm-bitcode", "empty", "unknown",
};
inline constexpr const char* JsonTableFormIds[] = {"converter", "fold", "fold-refused"};
inline constexpr char SarifVersion[] = "2.1.0";
inline constexpr char SarifSchemaUri[] = "https://json.schemastore.org/sarif-2.1.0.json";
inline constexpr const char* SarifLevels[] = {"note", "warning", "error"};

// With --table: the table's fields, after the verdict; each field's line after its place.
inline constexpr char CheckNoTable[] =
    "no table: the object is not read as far as the relocations of .flat";
inline constexpr char CheckTableConverter[] = " in the table the converter writes";
inline constexpr char CheckTableFold[] = " in the table of the object peltrax-fold writes";
inline constexpr char CheckTableFoldRefused[] =
    " that peltrax-fold would write in the table, but it refuses the object";
inline constexpr char CheckTableHolds[] = "table field holds ";
inline constexpr char CheckTableIn[] = ", in ";
inline constexpr char CheckTableOutside[] = "table field outside the bytes of .flat";

// The facts of a report that tell a refusal of the whole object by peltrax-fold, after "  ".
inline constexpr char CheckFoldRefuses[] = "peltrax-fold refuses the object: ";
inline constexpr char CheckFoldTooMany[] =
    "more than the 65,535 relocations that a section's count holds for peltrax would remain: "
    "peltrax-fold refuses the object";

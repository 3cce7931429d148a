// SPDX-License-Identifier: MIT
// src/analysis/: the rules; includes target/ and below (doc/design.md).
// What the object in ObjectImage holds, as the tool's rules judge it: the one analysis that every
// program acts on. The converter writes its files from it, the checker prints its report from
// it, the fold rewrites relocations from it. Nothing here writes a file or prints.
//
// The rules run in a fixed order (the file header, the section lookup, the section's data, its
// relocations), and the first thing they refuse is the object's finding: the converter meets the
// same refusal at the same step, so its message and status follow from the finding alone.
#pragma once

#include <stdint.h>

#include "target/target.h"

// What the rules refused, in the order they look.
enum Finding : unsigned char {
    FindingNone = 0,       // everything is taken
    FindingNotCoff,        // the machine value is not the target's (also a file too short to
                           // hold it)
    FindingNoFlatSection,  // no section is named ".flat"
    FindingNoData,         // ".flat" is uninitialized: a size but no data in the file
    FindingDamaged,        // a record the rules read lies outside the file
    FindingBadRelocation,  // a relocation of another kind than the one a fix-up serves
};

// Which record a damaged object has outside the file.
enum DamagedRecord : unsigned char {
    DamagedNothing = 0,
    DamagedFileHeader,
    DamagedSectionTable,  // a section header
    DamagedRawData,       // the section's data
    DamagedRelocations,   // the section's relocation records
    DamagedSymbolIndex,   // a relocation names a symbol past NumberOfSymbols
    DamagedSymbol,        // a symbol record
};

// The offset given for a symbol record that does not end below 4 GiB, beyond any file the area
// holds: in 32 bits its real offset would wrap around to one inside the file.
inline constexpr uint32_t SymbolPast4GiB = 0xFFFFFFFF;

struct Damage {
    DamagedRecord record;
    uint32_t offset;           // where the record begins in the file
    uint32_t size;             // how many bytes it takes
    uint32_t relocation;       // for a symbol: the index of the relocation record that names it
    uint32_t symbolIndex = 0;  // for DamagedSymbolIndex: the index that record names,
    uint32_t symbolCount = 0;  // and NumberOfSymbols, which it is not below
};

// The section the tool converts: where its header stands in ObjectImage, and its section number
// (from 1, in section-table order), which its own symbols carry as their SectionNumber. A number
// of 0 means that no section was found. The target is the one the object was read for: every
// rule that judges the section's relocations reads their types and widths from it. Eight bytes,
// so that a 32-bit target passes and returns it in two registers.
struct FlatSection {
    uint32_t header;
    uint16_t number;  // NumberOfSections is a u16
    TargetId target;
};
static_assert(sizeof(FlatSection) == 8);

// The code image: the section's data up to the first cut marker at a multiple of 4 from its
// start, or all of it.
struct ImageCut {
    uint32_t data;     // offset of the section's data in the file
    uint32_t rawSize;  // SizeOfRawData
    uint32_t length;   // bytes of the image
    bool markerFound;  // false: no marker, the image is the whole section
};

// Where a relocation's target symbol is defined, as far as a load-address fix-up cares.
enum SymbolHome : unsigned char {
    HomeFlatStart,       // a symbol of .flat with value 0: the section's base
    HomeFlatLabel,       // a symbol of .flat with another value: a label inside it
    HomeOtherSection,    // a symbol of another section
    HomeExternal,        // IMAGE_SYM_UNDEFINED: defined outside the object
    HomeAbsolute,        // IMAGE_SYM_ABSOLUTE
    HomeDebug,           // IMAGE_SYM_DEBUG
    HomeNoSection,       // a negative section number below the debug one, or past the table
    HomeIndexPastTable,  // the index is not below NumberOfSymbols: the object is damaged
    HomeRecordOutside,   // the symbol record lies outside the file: the object is damaged
};

// One relocation of .flat, read and judged.
struct RelocationFacts {
    uint32_t record;       // offset of the relocation record in the file
    uint32_t fieldOffset;  // VirtualAddress: the field's offset in the section
    uint32_t symbolIndex;
    uint16_t type;
    SymbolHome home;
    uint32_t symbol;        // offset of the symbol record, when it lies in the file
    int32_t sectionNumber;  // the symbol's, when it lies in the file
    uint32_t value;         // the symbol's Value, when it lies in the file
};

// The file offset of the symbol record with this index, PointerToSymbolTable + 18 * index, or
// SymbolPast4GiB when the record does not end below 4 GiB.
uint32_t SymbolRecordOffset(uint32_t index);

// Whether a judged relocation is the one kind the converter takes (the target's absolute type
// against a symbol of .flat at value 0), and if not, what it is.
bool RelocationTaken(FlatSection flat, const RelocationFacts& facts);
Finding RelocationFinding(FlatSection flat, const RelocationFacts& facts);  // FindingNone: taken

// The section's relocations as the converter reads them.
struct RelocationScan {
    uint32_t records;         // offset of the first record in the file
    uint32_t count;           // NumberOfRelocations, used as it stands
    uint32_t firstRefused;    // the index of the first refused record, or count when none is
    bool overflowForm;        // IMAGE_SCN_LNK_NRELOC_OVFL with the count RelocationCountOverflow
    uint32_t overflowCount;   // in the overflow form, the real count the first record holds
    bool tableBuilt = false;  // every record was taken and the table's entries stand over them
    bool oneSymbol = true;    // every record judged names the same symbol as the first
};

// The whole analysis.
struct Analysis {
    Finding finding;
    Damage damage;     // when finding is FindingDamaged
    FlatSection flat;  // number 0 until the section is found
    bool codeReady;    // the code image below is the one to write
    ImageCut code;
    RelocationScan relocations;  // read when codeReady
};

// Judges the object of ObjectSize bytes in ObjectImage as an object of the target, named by its
// index: the converter names its one target, whose facts then compile to constants. With
// buildTable, the relocation table's entries are built over the records in the same pass as they
// are judged (ScanRelocations), for a caller that needs the records no more once they are all
// taken: the converter.
Analysis AnalyzeObject(TargetId target, bool buildTable = false);

// The steps of AnalyzeObject, each safe on any object and any arguments.

// Finds the first section named ".flat" of an object whose machine is the target's; sets finding
// (and damage) when there is none.
FlatSection FindFlatSection(TargetId target, Finding* finding, Damage* damage);

// The section's data and where its cut marker stands; sets finding and damage when the data is
// not in the file, or FindingNoData when the section has a size and no data at all.
ImageCut CutCodeImage(FlatSection flat, Finding* finding, Damage* damage);

// The offset of the first word at a multiple of 4 below `end` (itself a multiple of 4) of the
// bytes at `words` that holds the cut marker, or `end` when none does.
uint32_t FindMarker(const unsigned char* words, uint32_t end);

// The cut of `size` bytes of section data at `data`, wherever they come from (an ELF object's
// .flat too); nothing is found in bytes that do not lie in the file.
ImageCut CutBytes(uint32_t data, uint32_t size);

// Reads record `index` of the section's relocations and judges it. The record must lie in the
// file (ScanRelocations has required it); a record outside it is judged HomeRecordOutside.
RelocationFacts JudgeRelocation(FlatSection flat, uint32_t index);

// Where the first cut marker at an offset that is not a multiple of 4 stands in the section's
// data, or NoMisplacedMarker when there is none. The cut takes only a marker at a multiple of 4:
// a misplaced one is data, and the image goes on past it.
inline constexpr uint32_t NoMisplacedMarker = 0xFFFFFFFF;
uint32_t FindMisplacedMarker(const ImageCut& code);

// Whether the field of `size` bytes at `fieldOffset` of the section shares a byte with the cut
// marker that the cut chose. The folds cut before they change any field: a field they change
// there would change the marker, and the folded object would be cut elsewhere than the checker
// said. Both folds refuse such a field, and the checker warns of every one.
bool FieldOverlapsMarker(const ImageCut& code, uint64_t fieldOffset, uint32_t size);

// What a symbol that a relocation names is, beyond its section.
enum SymbolKind : unsigned char {
    SymbolPlain,
    SymbolCommon,  // undefined with a size: a common symbol (.comm, C's -fcommon) that the
                   // linker allocates
    SymbolWeak,    // IMAGE_SYM_CLASS_WEAK_EXTERNAL: its definition or default comes from a link
};
SymbolKind KindOfSymbol(uint32_t symbol);

// The symbol of .flat that an offset of the section stands in, as a linker names it: the one
// with the greatest value not above the offset, leaving out the sections' own symbols (those of
// IsSectionSymbol, and static ones named with a leading dot, as sections are). Returns
// false when no symbol of .flat stands at or before it; else the symbol record's offset, and
// whether it is a function (its Type says so).
struct EnclosingSymbol {
    bool found;
    bool function;
    uint32_t symbol;
    uint32_t value;
};
EnclosingSymbol FindEnclosingSymbol(FlatSection flat, uint32_t offset);

// Whether the symbol record at this offset is a section's own: a static symbol with an auxiliary
// record (which holds the section's length), as assemblers make one for each section and ld -r
// leaves one for each section it merged.
bool IsSectionSymbol(uint32_t symbol);

// Which indices of the symbol table are auxiliary records, walking the table as its records lie
// from the first: the companions' reading, which the converter does not make (it reads the record
// of an index, whatever it holds). MarkAuxiliaryRecords reads the object in ObjectImage; each
// index past what it marked, or past the records in the file, is no auxiliary record.
void MarkAuxiliaryRecords();
bool IsAuxiliaryRecord(uint32_t index);

// The facts of a judged relocation's symbol as GNU ld takes them, for the fold: a section's own
// symbol (IMAGE_SYM_CLASS_SECTION) stands for the section's start, whatever its value; a weak
// external (IMAGE_SYM_CLASS_WEAK_EXTERNAL) is the default its auxiliary record names when that is
// a symbol of .flat, with its home and value (a section's own symbol as its start). Other facts
// stay as they are; the auxiliary records must be marked (MarkAuxiliaryRecords).
void TakeAsALinker(FlatSection flat, RelocationFacts* facts);

// Judges every relocation of the section in record order, stopping at the first refused one;
// sets finding and damage as the converter meets them. With buildTable, each record taken is
// replaced as it is judged by its entry of the relocation table (BuildRelocationTable), at 4 * i
// of the records' area; when every record is taken the result says so (tableBuilt), and
// otherwise the refused record and every one after it are left as they were.
RelocationScan ScanRelocations(FlatSection flat, Finding* finding, Damage* damage,
                               bool buildTable = false);

// The relocation table, built in ObjectImage over the section's relocation records: where it
// stands and its size in bytes (0 for a section without relocations: no table at all).
struct TableArea {
    uint32_t offset;
    uint32_t size;
};

// Builds the table of a section whose every relocation was taken (check.firstRefused ==
// check.count): each record's VirtualAddress in order, then RelocationTableEnd (flat/flat.h), over
// the records
// in place; after a scan that built the entries (check.tableBuilt), only the end value. Changes
// nothing and gives an empty area for a check that refused a record, or whose records are not in
// the file.
TableArea BuildRelocationTable(const RelocationScan& check);

// SPDX-License-Identifier: MIT
#include "dwarf/lines.h"

#include "dwarf/dwarf.h"
#include "object/object_image.h"

namespace {

// A run of bytes of the file being read, from `at` to `end`: every read is checked against the
// end first, and a read that does not fit marks the run as damaged and reads 0, so that a
// sequence of reads needs one check of `ok` after it.
struct Cursor {
    uint32_t at;
    uint32_t end;
    bool ok;
};

bool Fits(const Cursor& cursor, uint32_t size) {
    return size <= cursor.end && cursor.at <= cursor.end - size;
}

uint64_t ReadFixed(Cursor* cursor, uint32_t size) {
    if (!cursor->ok || !Fits(*cursor, size)) {
        cursor->ok = false;
        return 0;
    }
    uint64_t value = 0;
    for (uint32_t i = 0; i < size && i < 8; ++i) {
        value |= uint64_t(ObjectImage[cursor->at + i]) << (8 * i);
    }
    cursor->at += size;
    return value;
}

void Skip(Cursor* cursor, uint64_t size) {
    if (!cursor->ok || size > 0xFFFFFFFF || !Fits(*cursor, static_cast<uint32_t>(size))) {
        cursor->ok = false;
        return;
    }
    cursor->at += static_cast<uint32_t>(size);
}

// A ULEB128 or SLEB128 of at most DwarfLeb128Longest bytes; a longer one, or one that runs past
// the end, is damage.
uint64_t ReadLeb(Cursor* cursor, bool isSigned) {
    uint64_t value = 0;
    uint32_t shift = 0;
    for (uint32_t i = 0; i < DwarfLeb128Longest; ++i) {
        const uint64_t byte = ReadFixed(cursor, 1);
        if (!cursor->ok) {
            return 0;
        }
        if (shift < 64) {
            value |= (byte & 0x7F) << shift;
        }
        shift += 7;
        if ((byte & 0x80) == 0) {
            if (isSigned && shift < 64 && (byte & 0x40) != 0) {
                value |= ~uint64_t(0) << shift;
            }
            return value;
        }
    }
    cursor->ok = false;
    return 0;
}

uint64_t ReadUleb(Cursor* cursor) {
    return ReadLeb(cursor, false);
}

// A NUL-terminated string that ends before the cursor's end; the cursor then stands past its NUL.
NameRange ReadString(Cursor* cursor) {
    if (!cursor->ok) {
        return NoName;
    }
    uint32_t length = 0;
    while (cursor->at + length < cursor->end && ObjectImage[cursor->at + length] != 0) {
        ++length;
    }
    if (cursor->at + length == cursor->end) {
        cursor->ok = false;
        return NoName;
    }
    const NameRange name{true, cursor->at, length};
    cursor->at += length + 1;
    return name;
}

// The header of one line table, read: where its parts begin in the file.
struct LineUnit {
    uint32_t end;         // the unit's end: the next unit begins there
    uint32_t headerEnd;   // the line program's start
    uint32_t offsetSize;  // 4, or 8 in the 64-bit form
    uint16_t version;
    unsigned char minimumInstructionLength;
    int32_t lineBase;
    unsigned char lineRange;
    unsigned char opcodeBase;
    uint32_t opcodeLengths;  // standard_opcode_lengths, opcodeBase - 1 bytes
    uint32_t directories;    // version 5: the format count; earlier: the first string
    uint32_t files;          // the same for the file names
};

enum UnitState : unsigned char {
    UnitRead,     // the header is read: its program may be run
    UnitSkipped,  // the length is sound but the header is not one the reader takes
    UnitDamaged,  // the length is not: no unit after it can be found
};

// Reads the start of a version 5 directory or file table, from its format count to its entry
// count, leaving the cursor at the first entry.
bool ReadEntryFormats(Cursor* cursor, uint32_t* formatCount, uint64_t* entryCount) {
    *formatCount = static_cast<uint32_t>(ReadFixed(cursor, 1));
    for (uint32_t i = 0; i < *formatCount; ++i) {
        ReadUleb(cursor);
        ReadUleb(cursor);
    }
    *entryCount = ReadUleb(cursor);
    return cursor->ok;
}

// Reads a form's value at the cursor; `name` receives the string the form names, when it is
// one, and `value` its number. False for a form the reader does not know, or for damage.
bool ReadForm(Cursor* cursor, const LineSections& sections, const LineUnit& unit, uint64_t form,
              NameRange* name, uint64_t* value) {
    *name = NoName;
    *value = 0;
    switch (form) {
    case DW_FORM_string:
        *name = ReadString(cursor);
        break;
    case DW_FORM_line_strp: {
        const uint32_t at = cursor->at;
        const uint64_t raw = ReadFixed(cursor, unit.offsetSize);
        if (!cursor->ok) {
            return false;
        }
        LineField field{LineFieldUnrelocated, raw};
        if (sections.readField != nullptr) {
            field = sections.readField(at, unit.offsetSize);
        }
        if (field.target == LineFieldUnrelocated) {
            field.value = raw;
        }
        if ((field.target == LineFieldUnrelocated || field.target == LineFieldStrings) &&
            field.value < sections.stringsSize) {
            *name = TableEntry(sections.strings, sections.stringsSize,
                               static_cast<uint32_t>(field.value));
        }
        break;
    }
    case DW_FORM_udata:
        *value = ReadUleb(cursor);
        break;
    case DW_FORM_data1:
        *value = ReadFixed(cursor, 1);
        break;
    case DW_FORM_data2:
        *value = ReadFixed(cursor, 2);
        break;
    case DW_FORM_data4:
        *value = ReadFixed(cursor, 4);
        break;
    case DW_FORM_data8:
        *value = ReadFixed(cursor, 8);
        break;
    case DW_FORM_data16:
        Skip(cursor, 16);
        break;
    case DW_FORM_block:
        Skip(cursor, ReadUleb(cursor));
        break;
    default:
        return false;
    }
    return cursor->ok;
}

// Reads one entry of a version 5 table, whose `count` formats (pairs of content type and form)
// begin at `formats`: its path and its directory index.
bool ReadEntry(Cursor* cursor, const LineSections& sections, const LineUnit& unit, uint32_t formats,
               uint32_t count, NameRange* path, uint64_t* directory) {
    Cursor format{formats, unit.headerEnd, true};
    *path = NoName;
    *directory = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t content = ReadUleb(&format);
        const uint64_t form = ReadUleb(&format);
        NameRange name;
        uint64_t value;
        if (!format.ok || !ReadForm(cursor, sections, unit, form, &name, &value)) {
            return false;
        }
        if (content == DW_LNCT_path) {
            *path = name;
        } else if (content == DW_LNCT_directory_index) {
            *directory = value;
        }
    }
    return true;
}

// Passes over a version 5 table from its format count to its end; false for damage.
bool SkipEntries(Cursor* cursor, const LineSections& sections, const LineUnit& unit) {
    uint32_t formatCount;
    uint64_t entryCount;
    const uint32_t formats = cursor->at + 1;
    if (!ReadEntryFormats(cursor, &formatCount, &entryCount)) {
        return false;
    }
    // Entries of no formats take no bytes; any other entry takes a byte at least, so a count
    // past the header's bytes ends as damage.
    if (formatCount == 0) {
        return true;
    }
    for (uint64_t i = 0; i < entryCount; ++i) {
        NameRange path;
        uint64_t directory;
        if (!ReadEntry(cursor, sections, unit, formats, formatCount, &path, &directory)) {
            return false;
        }
    }
    return cursor->ok;
}

// Passes over a table of earlier versions: strings (with `numbers` ULEB128s after each) up to
// the empty one that ends it.
bool SkipStrings(Cursor* cursor, uint32_t numbers) {
    for (;;) {
        const NameRange name = ReadString(cursor);
        if (!cursor->ok) {
            return false;
        }
        if (name.length == 0) {
            return true;
        }
        for (uint32_t i = 0; i < numbers; ++i) {
            ReadUleb(cursor);
        }
    }
}

// Reads the header of the unit at `at`, which must lie before the section's end.
UnitState ReadUnit(const LineSections& sections, uint32_t at, LineUnit* unit) {
    const uint32_t sectionEnd = sections.lines + sections.linesSize;
    Cursor cursor{at, sectionEnd, true};
    uint64_t length = ReadFixed(&cursor, 4);
    unit->offsetSize = 4;
    if (length == DwarfLength64Mark) {
        length = ReadFixed(&cursor, 8);
        unit->offsetSize = 8;
    } else if (length >= DwarfLengthReserved) {
        return UnitDamaged;
    }
    if (!cursor.ok || length > sectionEnd - cursor.at) {
        return UnitDamaged;
    }
    unit->end = cursor.at + static_cast<uint32_t>(length);
    cursor.end = unit->end;
    unit->version = static_cast<uint16_t>(ReadFixed(&cursor, DwarfVersionSize));
    if (!cursor.ok || unit->version < DwarfLineVersionFirst ||
        unit->version > DwarfLineVersionLast) {
        return UnitSkipped;
    }
    // Version 5 says the size of an address, which DW_LNE_set_address's length says too, and
    // of a segment selector, which flat addresses have none of.
    if (unit->version >= 5) {
        ReadFixed(&cursor, DwarfVersion5Sizes);
    }
    const uint64_t headerLength = ReadFixed(&cursor, unit->offsetSize);
    if (!cursor.ok || headerLength > unit->end - cursor.at) {
        return UnitSkipped;
    }
    unit->headerEnd = cursor.at + static_cast<uint32_t>(headerLength);
    cursor.end = unit->headerEnd;
    unit->minimumInstructionLength = static_cast<unsigned char>(ReadFixed(&cursor, 1));
    // A VLIW machine's operations within an instruction are no x86 address; only the one
    // operation an instruction of x86 holds is read.
    if (unit->version >= 4 && ReadFixed(&cursor, 1) != 1) {
        return UnitSkipped;
    }
    ReadFixed(&cursor, 1);  // default_is_stmt: linkers name a line whatever it says
    unit->lineBase = static_cast<signed char>(ReadFixed(&cursor, 1));
    unit->lineRange = static_cast<unsigned char>(ReadFixed(&cursor, 1));
    unit->opcodeBase = static_cast<unsigned char>(ReadFixed(&cursor, 1));
    unit->opcodeLengths = cursor.at;
    if (!cursor.ok || unit->lineRange == 0 || unit->opcodeBase == 0) {
        return UnitSkipped;
    }
    Skip(&cursor, unit->opcodeBase - 1u);
    unit->directories = cursor.at;
    const bool passed =
        unit->version >= 5 ? SkipEntries(&cursor, sections, *unit) : SkipStrings(&cursor, 0);
    unit->files = cursor.at;
    return passed && cursor.ok ? UnitRead : UnitSkipped;
}

// Entry `index` of a version 5 table that begins at `table` (its format count): its path and
// directory index.
bool EntryOf(const LineSections& sections, const LineUnit& unit, uint32_t table, uint64_t index,
             NameRange* path, uint64_t* directory) {
    Cursor cursor{table, unit.headerEnd, true};
    uint32_t formatCount;
    uint64_t entryCount;
    // An entry of no formats names nothing.
    if (!ReadEntryFormats(&cursor, &formatCount, &entryCount) || index >= entryCount ||
        formatCount == 0) {
        return false;
    }
    for (uint64_t i = 0;; ++i) {
        if (!ReadEntry(&cursor, sections, unit, table + 1, formatCount, path, directory)) {
            return false;
        }
        if (i == index) {
            return true;
        }
    }
}

// String `index` (from 0) of an earlier version's table at `table`, with `numbers` ULEB128s
// after each, and the first of them.
bool StringOf(const LineUnit& unit, uint32_t table, uint64_t index, uint32_t numbers,
              NameRange* name, uint64_t* first) {
    Cursor cursor{table, unit.headerEnd, true};
    for (uint64_t i = 0;; ++i) {
        *name = ReadString(&cursor);
        if (!cursor.ok || name->length == 0) {
            return false;
        }
        *first = 0;
        for (uint32_t n = 0; n < numbers; ++n) {
            const uint64_t value = ReadUleb(&cursor);
            *first = n == 0 ? value : *first;
        }
        if (!cursor.ok) {
            return false;
        }
        if (i == index) {
            return true;
        }
    }
}

bool AbsolutePath(NameRange name) {
    if (!name.found || name.length == 0) {
        return false;
    }
    const unsigned char first = ObjectImage[name.offset];
    return first == '/' || first == '\\' ||
           (name.length >= 2 && ObjectImage[name.offset + 1] == ':');
}

// The file of register value `file` in the unit, with the directory to put before its name.
LineFound FileOf(const LineSections& sections, const LineUnit& unit, uint64_t file, uint64_t line) {
    LineFound found{};
    uint64_t directory = 0;
    NameRange directoryName = NoName;
    uint64_t unused;
    if (unit.version >= 5) {
        if (!EntryOf(sections, unit, unit.files, file, &found.file, &directory) ||
            (directory != 0 &&
             !EntryOf(sections, unit, unit.directories, directory, &directoryName, &unused))) {
            return LineFound{};
        }
    } else {
        // Files and directories count from 1; directory 0 is the compilation's own.
        if (file == 0 || !StringOf(unit, unit.files, file - 1, 3, &found.file, &directory) ||
            (directory != 0 &&
             !StringOf(unit, unit.directories, directory - 1, 0, &directoryName, &unused))) {
            return LineFound{};
        }
    }
    if (!found.file.found || found.file.length == 0 || line == 0 || line > 0xFFFFFFFF) {
        return LineFound{};
    }
    found.found = true;
    found.line = static_cast<uint32_t>(line);
    found.directory = directory != 0 && !AbsolutePath(found.file) && directoryName.found &&
                              directoryName.length != 0
                          ? directoryName
                          : NoName;
    return found;
}

// The state of the line program as it runs, and the row it last made at or below the address.
struct Machine {
    uint64_t address;
    uint64_t file;
    uint64_t line;
    bool inFlat;  // the sequence's last DW_LNE_set_address pointed into .flat
    bool candidate;
    uint64_t candidateFile;
    uint64_t candidateLine;
};

void StartSequence(Machine* machine) {
    machine->address = 0;
    machine->file = 1;
    machine->line = 1;
    machine->inFlat = false;
    machine->candidate = false;
}

// A row at the machine's address: true when the row before it covers `address`.
bool MakeRow(Machine* machine, uint64_t address, bool end) {
    if (!machine->inFlat) {
        return false;
    }
    if (machine->address > address) {
        return machine->candidate;
    }
    if (!end) {
        machine->candidate = true;
        machine->candidateFile = machine->file;
        machine->candidateLine = machine->line;
    }
    return false;
}

// Runs the unit's program until a row covers `address`; true with the machine's candidate then.
bool RunProgram(const LineSections& sections, const LineUnit& unit, uint64_t address,
                Machine* machine) {
    Cursor cursor{unit.headerEnd, unit.end, true};
    StartSequence(machine);
    while (cursor.at < cursor.end) {
        const unsigned char opcode = static_cast<unsigned char>(ReadFixed(&cursor, 1));
        if (opcode >= unit.opcodeBase) {
            const uint32_t adjusted = opcode - unit.opcodeBase;
            machine->address +=
                uint64_t(unit.minimumInstructionLength) * (adjusted / unit.lineRange);
            machine->line += static_cast<uint64_t>(static_cast<int64_t>(
                unit.lineBase + static_cast<int32_t>(adjusted % unit.lineRange)));
            if (MakeRow(machine, address, false)) {
                return true;
            }
            continue;
        }
        switch (opcode) {
        case DwarfExtendedOpcode: {
            const uint64_t length = ReadUleb(&cursor);
            if (!cursor.ok || length == 0 || length > cursor.end - cursor.at) {
                return false;
            }
            const uint32_t next = cursor.at + static_cast<uint32_t>(length);
            const unsigned char extended = static_cast<unsigned char>(ReadFixed(&cursor, 1));
            const uint32_t width = static_cast<uint32_t>(length - 1);
            if (extended == DW_LNE_end_sequence) {
                if (MakeRow(machine, address, true)) {
                    return true;
                }
                StartSequence(machine);
            } else if (extended == DW_LNE_set_address) {
                machine->inFlat = false;
                machine->candidate = false;
                if (width == 4 || width == 8) {
                    LineField field{LineFieldUnrelocated, 0};
                    if (sections.readField != nullptr) {
                        field = sections.readField(cursor.at, width);
                    }
                    machine->inFlat = field.target == LineFieldFlat;
                    machine->address = field.value;
                }
            }
            cursor.at = next;
            break;
        }
        case DW_LNS_copy:
            if (MakeRow(machine, address, false)) {
                return true;
            }
            break;
        case DW_LNS_advance_pc:
            machine->address += uint64_t(unit.minimumInstructionLength) * ReadUleb(&cursor);
            break;
        case DW_LNS_advance_line:
            machine->line += ReadLeb(&cursor, true);
            break;
        case DW_LNS_set_file:
            machine->file = ReadUleb(&cursor);
            break;
        case DW_LNS_const_add_pc:
            machine->address += uint64_t(unit.minimumInstructionLength) *
                                ((DwarfLargestSpecialOpcode - unit.opcodeBase) / unit.lineRange);
            break;
        case DW_LNS_fixed_advance_pc:
            machine->address += ReadFixed(&cursor, 2);
            break;
        default: {
            // Any other standard opcode, known or not, takes the ULEB128 operands its entry of
            // standard_opcode_lengths counts: DW_LNS_set_column and DW_LNS_set_isa one,
            // DW_LNS_negate_stmt and the marks of a row none.
            const uint32_t operands = ObjectImage[unit.opcodeLengths + opcode - 1];
            for (uint32_t i = 0; i < operands; ++i) {
                ReadUleb(&cursor);
            }
            break;
        }
        }
        if (!cursor.ok) {
            return false;
        }
    }
    return false;
}

}  // namespace

LineFound FindLine(const LineSections& sections, uint64_t address) {
    if (sections.linesSize == 0 || !InObject(sections.lines, sections.linesSize) ||
        !InObject(sections.strings, sections.stringsSize)) {
        return LineFound{};
    }
    const uint32_t end = sections.lines + sections.linesSize;
    for (uint32_t at = sections.lines; at < end;) {
        LineUnit unit;
        const UnitState read = ReadUnit(sections, at, &unit);
        if (read == UnitDamaged) {
            return LineFound{};
        }
        Machine machine{};
        if (read == UnitRead && RunProgram(sections, unit, address, &machine)) {
            return FileOf(sections, unit, machine.candidateFile, machine.candidateLine);
        }
        at = unit.end;
    }
    return LineFound{};
}

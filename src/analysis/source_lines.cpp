// SPDX-License-Identifier: MIT
#include "analysis/source_lines.h"

#include "coff/coff.h"
#include "coff/debug_lines.h"
#include "dwarf/lines.h"
#include "object/object_image.h"

namespace {

// The object a question is about, for the field readers the DWARF reader calls back: set by
// each question before it walks, and read by nothing else.
struct LinesOf {
    const Target* target;
    uint32_t flat;  // .flat's section number (COFF) or index (ELF)
    CoffDebugLines coff;
    ElfDebugLines elf;
    uint32_t hint;  // the relocation record found last
};
LinesOf Asked;

// The field's bytes as they stand, of a width the reader asks for (4 or 8).
bool FieldBytes(uint32_t offset, uint32_t width, uint64_t* value) {
    if ((width != 4 && width != 8) || !InObject(offset, width)) {
        return false;
    }
    *value = width == 8 ? LoadU64(ObjectImage + offset) : LoadU32(ObjectImage + offset);
    return true;
}

// An absolute type of the target whose field is `width` bytes: an address, or, narrower than
// the table's fields, an offset into another section.
bool AbsoluteOfWidth(const TypeTable& types, uint32_t type, uint32_t width) {
    const TypeClass kind = ClassOf(types, type);
    return (kind == TypeAbsolute || kind == TypeNarrowAbsolute) &&
           FieldBytesOf(types, type) == width;
}

// GNU ld -r and the compilers write a COFF field that points into a section as the symbol's
// value plus the field, and a section's own symbol (IMAGE_SYM_CLASS_SECTION) as its start:
// the sum the fold forms too (analysis.h, TakeAsALinker).
LineField CoffField(uint32_t offset, uint32_t width) {
    const CoffDebugLines& lines = Asked.coff;
    uint64_t field;
    if (offset < lines.lines || !FieldBytes(offset, width, &field)) {
        return LineField{LineFieldElsewhere, 0};
    }
    const CoffFieldRelocation relocation =
        CoffDebugLineRelocation(lines, offset - lines.lines, &Asked.hint);
    if (!relocation.found) {
        return LineField{LineFieldUnrelocated, field};
    }
    if (!relocation.symbol) {
        return LineField{LineFieldElsewhere, 0};
    }
    const uint64_t value =
        (relocation.storageClass == IMAGE_SYM_CLASS_SECTION ? 0 : relocation.symbolValue) + field;
    const Target& target = *Asked.target;
    if (relocation.sectionNumber == static_cast<int32_t>(Asked.flat) &&
        ClassOf(target.coffTypes, relocation.type) == TypeAbsolute &&
        FieldBytesOf(target.coffTypes, relocation.type) == width) {
        return LineField{LineFieldFlat, value};
    }
    // The offsets of strings are section-relative, which both targets spell the same.
    static_assert(IMAGE_REL_I386_SECREL == IMAGE_REL_AMD64_SECREL);
    if (lines.stringsNumber != 0 &&
        relocation.sectionNumber == static_cast<int32_t>(lines.stringsNumber) && width == 4 &&
        (relocation.type == IMAGE_REL_I386_SECREL ||
         AbsoluteOfWidth(target.coffTypes, relocation.type, width))) {
        return LineField{LineFieldStrings, value};
    }
    return LineField{LineFieldElsewhere, 0};
}

// An ELF field relocated against a symbol is its value plus the addend, which SHT_REL records
// keep in the field.
LineField ElfLineFieldAt(const ElfDebugLines& lines, uint32_t offset, uint32_t width) {
    uint64_t field;
    if (offset < lines.lines || !FieldBytes(offset, width, &field)) {
        return LineField{LineFieldElsewhere, 0};
    }
    const ElfFieldRelocation relocation =
        ElfDebugLineRelocation(lines, offset - lines.lines, &Asked.hint);
    if (!relocation.found) {
        return LineField{LineFieldUnrelocated, field};
    }
    if (!relocation.symbol) {
        return LineField{LineFieldElsewhere, 0};
    }
    const uint64_t addend =
        relocation.addendInRecord ? static_cast<uint64_t>(relocation.addend) : field;
    const uint64_t value = relocation.symbolValue + addend;
    const TypeTable& types = Asked.target->elfTypes;
    if (relocation.section == Asked.flat && ClassOf(types, relocation.type) == TypeAbsolute &&
        FieldBytesOf(types, relocation.type) == width) {
        return LineField{LineFieldFlat, value};
    }
    if (lines.stringsIndex != 0 && relocation.section == lines.stringsIndex &&
        AbsoluteOfWidth(types, relocation.type, width)) {
        return LineField{LineFieldStrings, value};
    }
    return LineField{LineFieldElsewhere, 0};
}

LineField ElfField(uint32_t offset, uint32_t width) {
    return ElfLineFieldAt(Asked.elf, offset, width);
}

SourceLine SourceLineOf(const LineFound& found) {
    return SourceLine{found.found, found.directory, found.file, found.line};
}

}  // namespace

LineField ElfLineField(const Target& target, const ElfFlat& flat, const ElfDebugLines& lines,
                       uint32_t offset, uint32_t width) {
    Asked = LinesOf{&target, flat.index, CoffDebugLines{}, lines, Asked.hint};
    return ElfLineFieldAt(lines, offset, width);
}

SourceLine CoffSourceLine(FlatSection flat, uint64_t offset) {
    if (flat.number == 0) {
        return SourceLine{};
    }
    Asked = LinesOf{&TargetOf(flat.target), flat.number, FindCoffDebugLines(), ElfDebugLines{}, 0};
    const CoffDebugLines& lines = Asked.coff;
    if (lines.linesSize == 0) {
        return SourceLine{};
    }
    return SourceLineOf(FindLine(
        LineSections{lines.lines, lines.linesSize, lines.strings, lines.stringsSize, CoffField},
        offset));
}

SourceLine ElfSourceLine(const Target& target, const ElfFlat& flat, uint64_t offset) {
    if (flat.index == 0) {
        return SourceLine{};
    }
    Asked = LinesOf{&target, flat.index, CoffDebugLines{}, FindElfDebugLines(), 0};
    const ElfDebugLines& lines = Asked.elf;
    if (lines.linesSize == 0) {
        return SourceLine{};
    }
    return SourceLineOf(FindLine(
        LineSections{lines.lines, lines.linesSize, lines.strings, lines.stringsSize, ElfField},
        offset));
}

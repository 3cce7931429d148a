// SPDX-License-Identifier: MIT
#include "report/diagnostic.h"

#include "extract/coff.h"
#include "extract/names.h"
#include "extract/object_image.h"
#include "report/text.h"

namespace {

// Words one-line diagnostics about the object held in ObjectImage and puts them piece by piece
// through report/text.h. PutRefusedRelocation builds its line from facts already gathered about a
// relocation: type, symbol, place, then reason and hint. PutDamage builds its line from a Damage
// record. Names are looked up in the object while the line is being put, so ObjectImage and
// ObjectSize must still hold the object that the facts came from. The Put calls run in the order
// of the text, and each path through these two functions ends in one PutLine, so an early return
// has to end the line itself.
struct TypeName {
    uint16_t type;
    const char* name;
};

// RelocationTypeName searches this by value, so the order of rows is free. A type without a row is
// still reported, by its number in hex.
const TypeName TypeNames[] = {
    {IMAGE_REL_I386_ABSOLUTE, "IMAGE_REL_I386_ABSOLUTE"},
    {IMAGE_REL_I386_DIR16, "IMAGE_REL_I386_DIR16"},
    {IMAGE_REL_I386_REL16, "IMAGE_REL_I386_REL16"},
    {IMAGE_REL_I386_DIR32, "IMAGE_REL_I386_DIR32"},
    {IMAGE_REL_I386_DIR32NB, "IMAGE_REL_I386_DIR32NB"},
    {IMAGE_REL_I386_SEG12, "IMAGE_REL_I386_SEG12"},
    {IMAGE_REL_I386_SECTION, "IMAGE_REL_I386_SECTION"},
    {IMAGE_REL_I386_SECREL, "IMAGE_REL_I386_SECREL"},
    {IMAGE_REL_I386_TOKEN, "IMAGE_REL_I386_TOKEN"},
    {IMAGE_REL_I386_SECREL7, "IMAGE_REL_I386_SECREL7"},
    {IMAGE_REL_I386_REL32, "IMAGE_REL_I386_REL32"},
};

// The object's bytes come with a length and no terminator, while text ends at its NUL, so both
// ends must be reached together. Against "_memcpy", the 4 bytes "_mem" stop at i = 4 with text[4]
// still 'c', and the 8 bytes "_memcpy2" stop at i = 7, short of length; both are unequal.
bool SameText(const unsigned char* bytes, uint32_t length, const char* text) {
    uint32_t i = 0;
    for (; i < length && text[i] != 0; ++i) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // compared with a negative number and never match.
        if (bytes[i] != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return i == length && text[i] == 0;
}

// A routine that compilers call behind the code's back, and what to do about it. Names are
// matched as the object spells them: with the underscore that i386 C names carry, and the
// other spellings that GCC (libgcc) and MSVC-style targets (clang) use.
struct Helper {
    const char* name;
    const char* hint;
};

const char StackProbe[] =
    "a stack probe the compiler calls for frames of 4 KiB or more: compile with "
    "-mno-stack-arg-probe (GCC) or -mstack-probe-size=2147483647 (clang), or keep frames small";
const char StackProtector[] =
    "the stack protector: compile with -fno-stack-protector (GCC, clang; /GS- for MSVC)";
const char Division[] =
    "64-bit division or shifts call a runtime helper: avoid them on 32-bit targets, or provide "
    "the helper inside .flat";
const char Memory[] =
    "the compiler calls memcpy, memset, memmove or memcmp for copies and clears, even with "
    "-ffreestanding: define them inside .flat";

// Names are matched whole, never by prefix, so each spelling needs its own row: "___chkstk" does
// not cover "___chkstk_ms". Several rows share one hint text, and a change to that text reaches
// all of them.
const Helper Helpers[] = {
    {"___chkstk_ms", StackProbe},      {"__chkstk", StackProbe},
    {"___chkstk", StackProbe},         {"__alloca", StackProbe},
    {"___stack_chk_fail", StackProtector}, {"___stack_chk_guard", StackProtector},
    {"___security_cookie", StackProtector}, {"@__security_check_cookie@4", StackProtector},
    {"___udivdi3", Division},          {"___divdi3", Division},
    {"___umoddi3", Division},          {"___moddi3", Division},
    {"___udivmoddi4", Division},       {"___divmoddi4", Division},
    {"__alldiv", Division},            {"__aulldiv", Division},
    {"__allrem", Division},            {"__aullrem", Division},
    {"__alldvrm", Division},           {"__aulldvrm", Division},
    {"__allmul", Division},            {"__allshl", Division},
    {"__allshr", Division},            {"__aullshr", Division},
    {"_memcpy", Memory},               {"_memset", Memory},
    {"_memmove", Memory},              {"_memcmp", Memory},
};

// Returns nullptr both for a name that cannot be read and for one that is no known helper; the
// caller then falls back to the general advice for external symbols.
const char* HelperHint(uint32_t symbol) {
    const NameRange name = SymbolName(symbol);
    if (!name.found) {
        return nullptr;
    }
    for (const Helper& helper : Helpers) {
        if (SameText(ObjectImage + name.offset, name.length, helper.name)) {
            return helper.hint;
        }
    }
    return nullptr;
}

// Puts the part in parentheses after the symbol's name. For a target in .flat it shows the
// symbol's value, not the place of the field: a label at value 16 gives .flat+0x10, whatever
// fieldOffset is.
void PutWhere(const RelocationFacts& facts) {
    switch (facts.place) {
    case PlaceFlatStart:
    case PlaceFlatLabel:
        Put(".flat+");
        PutHex(facts.value);
        break;
    case PlaceOtherSection:
        PutSectionName(static_cast<uint32_t>(facts.sectionNumber));
        break;
    case PlaceExternal:
        Put("external");
        break;
    case PlaceAbsolute:
        Put("absolute");
        break;
    case PlaceDebug:
        Put("debug");
        break;
    case PlaceNoSection:
        Put("section number ");
        // PutDecimal is given an unsigned number, so the sign is put apart: -5 becomes "-" and
        // then 5. Cast directly, it would print as 4294967291.
        if (facts.sectionNumber < 0) {
            Put("-");
            PutDecimal(static_cast<uint32_t>(-facts.sectionNumber));
        } else {
            PutDecimal(static_cast<uint32_t>(facts.sectionNumber));
        }
        break;
    // PutRefusedRelocation returns before it calls PutWhere for these two places, since there is
    // no symbol record to describe.
    case PlaceIndexPastTable:
    case PlaceRecordOutside:
        Put("outside the file");
        break;
    }
}

// The reason and the hint, from the place first: where the target is decides whether a
// load-address fix-up can serve it at all; the type matters only for a target in .flat.
void PutReasonAndHint(const RelocationFacts& facts) {
    const bool inFlat = facts.place == PlaceFlatStart || facts.place == PlaceFlatLabel;
    if (!inFlat) {
        switch (facts.place) {
        case PlaceOtherSection:
            Put("the target is in another section, which the image does not hold; put the data "
                "or code into .flat (NASM: section .flat; C: the linker script that merges the "
                "sections into .flat)");
            return;
        case PlaceExternal:
            // The helper's name is looked up first because the general advice, a table of
            // pointers, does not suit a call that the compiler made by itself.
            if (const char* hint = HelperHint(facts.symbol)) {
                Put("a compiler runtime helper, defined outside the object; ");
                Put(hint);
            } else {
                Put("the target is defined outside the object; reach outside code through a "
                    "table of pointers that the loader fills, or an address it passes in");
            }
            return;
        case PlaceAbsolute:
            Put("an absolute symbol needs no fix-up; use its value as a constant (NASM: equ)");
            return;
        case PlaceDebug:
            Put("a debug symbol; build without debugging information for .flat");
            return;
        // Of the places that PutWhere lists, PlaceNoSection is the one that arrives here through
        // PutRefusedRelocation.
        default:
            Put("the symbol names no section of the object; the object is malformed");
            return;
        }
    }
    // From here on the target is in .flat, so only the type is left to tell the cases apart. A
    // REL32 against an external symbol has already returned above with the advice for its place.
    if (facts.type == IMAGE_REL_I386_REL32) {
        Put("a relative reference inside .flat that the assembler left for the linker (GCC "
            "does so for calls to global functions); peltrax-fold resolves it");
        return;
    }
    // Must come before the test for types other than DIR32, which would also catch this one and
    // give advice about labels instead of unwind tables.
    if (facts.type == IMAGE_REL_I386_DIR32NB) {
        Put("an image-relative address (unwind tables, exception data) has no meaning in a flat "
            "image; compile with -fno-asynchronous-unwind-tables");
        return;
    }
    if (facts.type != IMAGE_REL_I386_DIR32) {
        Put("only 32-bit absolute addresses can be placed; refer to the label by a 32-bit "
            "address (dd label, mov eax, label)");
        return;
    }
    // What remains is a DIR32 against a symbol of .flat.
    Put("the reference names a label rather than the section's start, as LLVM and ld -r "
        "make them; peltrax-fold rewrites it into the form the converter takes");
}

}  // namespace

// The result may be nullptr, which must not be passed on as text; PutRefusedRelocation tests it
// and prints the number instead.
const char* RelocationTypeName(uint16_t type) {
    for (const TypeName& entry : TypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return nullptr;
}

void PutSymbolName(uint32_t symbol) {
    const NameRange name = SymbolName(symbol);
    if (!name.found) {
        Put("(a name outside the file)");
        return;
    }
    Put("'");
    PutEscaped(ObjectImage + name.offset, name.length);
    Put("'");
}

// Falls back to the number when either the header or the name cannot be found, so the reader can
// still tell which section is meant. The header offset is read only after SectionHeaderOf has
// returned true.
void PutSectionName(uint32_t number) {
    uint32_t header;
    const NameRange name = SectionHeaderOf(number, &header) ? SectionName(header)
                                                             : NameRange{false, 0, 0};
    if (!name.found) {
        Put("section ");
        PutDecimal(number);
        return;
    }
    PutEscaped(ObjectImage + name.offset, name.length);
}

// The order of the tests matters: the overflow count record is no real relocation, so its type and
// symbol must not be interpreted, and a symbol outside the file has no name or place to print.
void PutRefusedRelocation(const char* file, const RelocationFacts& facts, bool overflowCountRecord) {
    Put(file);
    Put(":(.flat+");
    PutHex(facts.fieldOffset);
    Put("): ");
    if (overflowCountRecord) {
        Put("the relocation count of the overflow form (");
        // In the overflow form the record's address field holds the count, so fieldOffset is
        // printed a second time, now in decimal: a count of 70000 shows as .flat+0x11170 and then
        // as 70000 relocations.
        PutDecimal(facts.fieldOffset);
        Put(" relocations), which the converter reads as a relocation: 65,535 or more "
            "relocations; at most 65,534 are taken from assembler objects, so split the code "
            "or its references");
        PutLine();
        return;
    }
    if (const char* name = RelocationTypeName(facts.type)) {
        Put(name);
    } else {
        Put("relocation type ");
        PutHex(facts.type);
    }
    Put(" against ");
    // Prints the index as the relocation gives it; facts.symbol is not used, as no record in the
    // file stands behind it.
    if (facts.place == PlaceIndexPastTable || facts.place == PlaceRecordOutside) {
        Put("symbol ");
        PutDecimal(facts.symbolIndex);
        Put(" (outside the file): the object is damaged");
        PutLine();
        return;
    }
    PutSymbolName(facts.symbol);
    Put(" (");
    PutWhere(facts);
    Put("): ");
    PutReasonAndHint(facts);
    PutLine();
}

// The meaning of offset and size depends on damage.record. Cases that break name a range of the
// file and share the ending below: 400 bytes at 0x700 in a file of 2000 bytes would end at 2192.
// Cases that return read the fields otherwise, or not at all, and end their own line.
void PutDamage(const char* file, const Damage& damage) {
    Put(file);
    Put(": ");
    switch (damage.record) {
    case DamagedFileHeader:
        Put("the file header");
        break;
    case DamagedSectionTable:
        Put("a section header");
        break;
    case DamagedRawData:
        Put("the section's data");
        break;
    case DamagedRelocations:
        Put("the section's relocation records");
        break;
    // Here offset is a symbol index and size the number of symbols in the table: 12 and 10 read as
    // "names symbol 12, past the 10 symbols".
    case DamagedSymbolIndex:
        Put("relocation ");
        PutDecimal(damage.relocation);
        Put(" names symbol ");
        PutDecimal(damage.offset);
        Put(", past the ");
        PutDecimal(damage.size);
        Put(" symbols of the table: the object is damaged");
        PutLine();
        return;
    case DamagedSymbol:
        Put("the symbol record that relocation ");
        PutDecimal(damage.relocation);
        Put(" names");
        break;
    // Here offset counts from the start of .flat, not of the file, so the shared ending would
    // misstate it.
    case DamagedField:
        Put("the field of relocation ");
        PutDecimal(damage.relocation);
        Put(" at .flat+");
        PutHex(damage.offset);
        Put(" is not 4 bytes of the section's data apart from the object's headers, relocations "
            "and symbols: the object is damaged");
        PutLine();
        return;
    case DamagedLayout:
        Put("the headers, the .flat relocations and the symbol table overlap one another: the "
            "object is damaged");
        PutLine();
        return;
    case DamagedNothing:
        Put("nothing");
        break;
    }
    Put(" (");
    PutDecimal(damage.size);
    Put(" bytes at ");
    PutHex(damage.offset);
    Put(") lies outside the file of ");
    PutDecimal(ObjectSize);
    Put(" bytes: the object is damaged");
    PutLine();
}

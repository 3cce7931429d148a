// SPDX-License-Identifier: MIT
#include "diagnose/diagnostic.h"

#include "coff/coff.h"
#include "coff/names.h"
#include "object/object_image.h"
#include "common/text.h"

namespace {

struct TypeName {
    uint16_t type;
    const char* name;
};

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

// Whether the length bytes at `bytes` spell the whole text.
bool NameIs(const unsigned char* bytes, uint32_t length, const char* text) {
    uint32_t i = 0;
    for (; i < length && text[i] != 0; ++i) {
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
    "the compiler probes the stack in frames of 4 KiB or more: compile with "
    "-mno-stack-arg-probe (GCC, clang), or keep frames smaller";
const char StackProtector[] =
    "the stack protector checks each frame against a guard of the runtime: compile with "
    "-fno-stack-protector (GCC, clang; /GS- for clang-cl)";
const char Division[] =
    "64-bit division, remainder, multiplication or shifts on a 32-bit target call a helper: "
    "avoid them, or define the helper inside .flat";
const char Memory[] =
    "the compiler calls memcpy, memset, memmove or memcmp for copies and clears of structures "
    "and arrays, even with -ffreestanding: define them inside .flat";

const Helper Helpers[] = {
    {"___chkstk_ms", StackProbe},          {"__chkstk", StackProbe},
    {"___chkstk", StackProbe},             {"__alloca", StackProbe},
    {"___stack_chk_fail", StackProtector}, {"___stack_chk_guard", StackProtector},
    {"___security_cookie", StackProtector}, {"@__security_check_cookie@4", StackProtector},
    {"___udivdi3", Division},              {"___divdi3", Division},
    {"___umoddi3", Division},              {"___moddi3", Division},
    {"___udivmoddi4", Division},           {"___divmoddi4", Division},
    {"__alldiv", Division},                {"__aulldiv", Division},
    {"__allrem", Division},                {"__aullrem", Division},
    {"__alldvrm", Division},               {"__aulldvrm", Division},
    {"__allmul", Division},                {"__allshl", Division},
    {"__allshr", Division},                {"__aullshr", Division},
    {"_memcpy", Memory},                   {"_memset", Memory},
    {"_memmove", Memory},                  {"_memcmp", Memory},
};

// MinGW targets reach a helper's data through a pointer of their own, ".refptr.NAME", which
// clang defines in a section of the object: the helper it points to decides the hint.
const char RefptrPrefix[] = ".refptr.";
const uint32_t RefptrPrefixLength = sizeof RefptrPrefix - 1;

// The hint for a symbol that names a compiler runtime helper, or nullptr.
const char* HelperHint(uint32_t symbol) {
    NameRange name = SymbolName(symbol);
    if (!name.found) {
        return nullptr;
    }
    if (name.length > RefptrPrefixLength) {
        bool prefixed = true;
        for (uint32_t i = 0; i < RefptrPrefixLength; ++i) {
            prefixed = prefixed && ObjectImage[name.offset + i] ==
                                       static_cast<unsigned char>(RefptrPrefix[i]);
        }
        if (prefixed) {
            name.offset += RefptrPrefixLength;
            name.length -= RefptrPrefixLength;
        }
    }
    for (const Helper& helper : Helpers) {
        if (NameIs(ObjectImage + name.offset, name.length, helper.name)) {
            return helper.hint;
        }
    }
    return nullptr;
}

// Whether the symbol is a section's own (a static symbol with an auxiliary record, which holds
// the section's length), as ld -r leaves one for each section it merged.
bool SectionSymbol(uint32_t symbol) {
    return InObject(symbol, IMAGE_SIZEOF_SYMBOL) &&
           ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_STATIC &&
           ObjectImage[symbol + Symbol::NumberOfAuxSymbols] != 0;
}

void PutWhere(const RelocationFacts& facts) {
    switch (facts.home) {
    case HomeFlatStart:
    case HomeFlatLabel:
        Put(".flat+");
        PutHex(facts.value);
        break;
    case HomeOtherSection:
        PutSectionName(static_cast<uint32_t>(facts.sectionNumber));
        break;
    case HomeExternal:
        Put("external");
        break;
    case HomeAbsolute:
        Put("absolute");
        break;
    case HomeDebug:
        Put("debug");
        break;
    case HomeNoSection:
        Put("section number ");
        if (facts.sectionNumber < 0) {
            Put("-");
            PutDecimal(static_cast<uint32_t>(-facts.sectionNumber));
        } else {
            PutDecimal(static_cast<uint32_t>(facts.sectionNumber));
        }
        break;
    case HomeIndexPastTable:
        Put("past the ");
        PutCount(ReadU32(FileHeader::NumberOfSymbols), "symbol", "symbols");
        Put(" of the table");
        break;
    case HomeRecordOutside: {
        PutCount(IMAGE_SIZEOF_SYMBOL, "byte", "bytes");
        const uint32_t offset = SymbolRecordOffset(facts.symbolIndex);
        if (offset == SymbolPast4GiB) {
            Put(" reaching past 4 GiB");
        } else {
            Put(" at ");
            PutHex(offset);
        }
        Put(", outside the file of ");
        PutCount(ObjectSize, "byte", "bytes");
        break;
    }
    }
}

// The reason and the hint, from the place first: where the target is decides whether a
// load-address fix-up can serve it at all; the type matters only for a target in .flat.
void PutReasonAndHint(const RelocationFacts& facts) {
    switch (facts.home) {
    case HomeIndexPastTable:
    case HomeRecordOutside:
        Put("the object is damaged; make it anew");
        return;
    case HomeAbsolute:
        Put("an absolute symbol is no address in the image; use its value as a constant "
            "(NASM: equ; GNU as: .set)");
        return;
    case HomeDebug:
        Put("a debug symbol has no address; build .flat without debugging information");
        return;
    case HomeNoSection:
        Put("the symbol names a section the object does not have; the object is malformed");
        return;
    case HomeOtherSection:
    case HomeExternal:
        if (const char* hint = HelperHint(facts.symbol)) {
            Put("a compiler runtime helper, outside .flat; ");
            Put(hint);
        } else if (facts.home == HomeOtherSection) {
            Put("the target is in another section, which the image does not hold; put it into "
                ".flat (NASM: section .flat; GNU as: .section .flat; C: merge the sections with "
                "the linker script flat.ld, then peltrax-fold)");
        } else {
            Put("the target is defined outside the object; reach outside code through a table "
                "of pointers that the loader fills, or an address it passes in");
        }
        return;
    case HomeFlatStart:
    case HomeFlatLabel:
        break;
    }
    if (facts.type == IMAGE_REL_I386_REL32) {
        Put("a relative reference inside .flat, left for a linker (LLVM and GCC leave calls "
            "so, ld -r the calls between files); peltrax-fold resolves it");
    } else if (facts.type == IMAGE_REL_I386_DIR32NB) {
        Put("an image-relative address (unwind tables, exception data) has no meaning in a "
            "flat image; compile with -fno-asynchronous-unwind-tables");
    } else if (facts.type != IMAGE_REL_I386_DIR32) {
        Put("only 32-bit absolute addresses can be placed; refer to the label by a 32-bit "
            "address (dd label, mov eax, label)");
    } else if (SectionSymbol(facts.symbol)) {
        Put("the symbol of a section that ld -r merged into .flat at ");
        PutHex(facts.value);
        Put(", not of .flat's start (ld -r refers to each merged section so); peltrax-fold "
            "points it at the start");
    } else {
        Put("the reference names a label, not the section's start, as LLVM's assembler and "
            "ld -r make them; peltrax-fold points it at the start (or, for assembly, use NASM "
            "or GNU as, which refer to the section)");
    }
}

}  // namespace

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

void PutRefusedRelocation(const char* file, const RelocationFacts& facts,
                          bool overflowCountRecord) {
    PutFileName(file);
    Put(":(.flat+");
    PutHex(facts.fieldOffset);
    Put("): ");
    if (const char* name = RelocationTypeName(facts.type)) {
        Put(name);
    } else {
        Put("relocation type ");
        PutHex(facts.type);
    }
    Put(" against ");
    if (facts.home == HomeIndexPastTable || facts.home == HomeRecordOutside) {
        Put("symbol ");
        PutDecimal(facts.symbolIndex);
    } else {
        PutSymbolName(facts.symbol);
    }
    Put(" (");
    PutWhere(facts);
    Put("): ");
    if (overflowCountRecord) {
        // The offset shown is the count itself, as the record holds it.
        Put("the first record of the overflow form, which holds the count of records, not a "
            "field: NASM and GNU as write that form for 65,535 relocations and more, which the "
            "converter does not read; peltrax-fold makes the count plain when at most 65,535 "
            "remain, or keep to 65,534 absolute references");
    } else {
        PutReasonAndHint(facts);
    }
    PutLine();
}

void PutDamage(const char* file, const Damage& damage) {
    PutFileName(file);
    Put(": ");
    switch (damage.record) {
    case DamagedSymbolIndex:
        Put("relocation ");
        PutDecimal(damage.relocation);
        Put(" names symbol ");
        PutDecimal(damage.symbolIndex);
        Put(", past the ");
        PutCount(damage.symbolCount, "symbol", "symbols");
        Put(" of the table: the object is damaged");
        PutLine();
        return;
    case DamagedFileHeader:
        Put("the file header");
        break;
    case DamagedSectionTable:
        // Headers follow one another from the table's start, the first numbered 1.
        Put("the header of section ");
        PutDecimal((damage.offset - IMAGE_SIZEOF_FILE_HEADER -
                    ReadU16(FileHeader::SizeOfOptionalHeader)) /
                       IMAGE_SIZEOF_SECTION_HEADER +
                   1);
        break;
    case DamagedRawData:
        Put("the data of .flat");
        break;
    case DamagedRelocations:
        Put("the relocation records of .flat");
        break;
    case DamagedSymbol:
        Put("the symbol record that relocation ");
        PutDecimal(damage.relocation);
        Put(" names");
        break;
    case DamagedNothing:
        Put("nothing");
        break;
    }
    Put(" (");
    PutCount(damage.size, "byte", "bytes");
    Put(" at ");
    if (damage.record == DamagedSymbol && damage.offset == SymbolPast4GiB) {
        Put("an offset reaching past 4 GiB");
    } else {
        PutHex(damage.offset);
    }
    Put(damage.record == DamagedRelocations ? ") lie outside the file of "
                                            : ") lies outside the file of ");
    PutCount(ObjectSize, "byte", "bytes");
    Put(": the object is damaged");
    PutLine();
}

void PutDamagedField(const char* file, uint32_t relocation, uint32_t fieldOffset) {
    PutFileName(file);
    Put(": the field of relocation ");
    PutDecimal(relocation);
    Put(" at .flat+");
    PutHex(fieldOffset);
    Put(" is not 4 bytes of the section's data apart from the object's headers, relocations and "
        "symbols: the object is damaged");
    PutLine();
}

void PutDamagedLayout(const char* file) {
    PutFileName(file);
    Put(": the headers, the .flat relocations and the symbol table overlap one another: the "
        "object is damaged");
    PutLine();
}

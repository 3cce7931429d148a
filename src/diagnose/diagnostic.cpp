// SPDX-License-Identifier: MIT
#include "diagnose/diagnostic.h"

#include "analysis/fold_rule.h"
#include "coff/coff.h"
#include "coff/names.h"
#include "common/text.h"
#include "diagnose/type_names.h"
#include "object/object_image.h"

namespace {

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
    {"___chkstk_ms", StackProbe},
    {"__chkstk", StackProbe},
    {"___chkstk", StackProbe},
    {"__alloca", StackProbe},
    {"___stack_chk_fail", StackProtector},
    {"___stack_chk_guard", StackProtector},
    {"___security_cookie", StackProtector},
    {"@__security_check_cookie@4", StackProtector},
    {"___udivdi3", Division},
    {"___divdi3", Division},
    {"___umoddi3", Division},
    {"___moddi3", Division},
    {"___udivmoddi4", Division},
    {"___divmoddi4", Division},
    {"__alldiv", Division},
    {"__aulldiv", Division},
    {"__allrem", Division},
    {"__aullrem", Division},
    {"__alldvrm", Division},
    {"__aulldvrm", Division},
    {"__allmul", Division},
    {"__allshl", Division},
    {"__allshr", Division},
    {"__aullshr", Division},
    {"_memcpy", Memory},
    {"_memset", Memory},
    {"_memmove", Memory},
    {"_memcmp", Memory},
};

// MinGW targets reach a helper's data through a pointer of their own, ".refptr.NAME", which
// clang defines in a section of the object: the helper it points to decides the hint.
const char RefptrPrefix[] = ".refptr.";
const uint32_t RefptrPrefixLength = sizeof RefptrPrefix - 1;

// The hint for a symbol that names a compiler runtime helper, or nullptr.
const char* HelperHint(FlatSection flat, uint32_t symbol) {
    NameRange name = SymbolName(symbol);
    if (!name.found) {
        return nullptr;
    }
    if (name.length > RefptrPrefixLength) {
        bool prefixed = true;
        for (uint32_t i = 0; i < RefptrPrefixLength; ++i) {
            prefixed = prefixed &&
                       ObjectImage[name.offset + i] == static_cast<unsigned char>(RefptrPrefix[i]);
        }
        if (prefixed) {
            name.offset += RefptrPrefixLength;
            name.length -= RefptrPrefixLength;
        }
    }
    return RuntimeHelperHint(ObjectImage + name.offset, name.length, flat.target->coffSpelling);
}

// Whether the symbol's name begins with the prefix; false for a name outside the file.
bool NameStartsWith(uint32_t symbol, const char* prefix) {
    return NameBegins(SymbolName(symbol), prefix);
}

// The prefixes by which names tell what they are: a DLL import's pointer, and the constants
// that clang gives COMDAT sections of their own for MSVC targets.
const char ImportPrefix[] = "__imp_";
const char FloatConstantPrefix[] = "__real@";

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
        switch (KindOfSymbol(facts.symbol)) {
        case SymbolCommon:
            Put("common, ");
            PutCount(facts.value, "byte", "bytes");
            break;
        case SymbolWeak:
            Put("weak external");
            break;
        case SymbolPlain:
            Put("external");
            break;
        }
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

// Whether a weak external's default lies in .flat, where the fold takes it as a linker does.
bool WeakDefaultServes(FlatSection flat, const RelocationFacts& facts) {
    RelocationFacts linked = facts;
    TakeAsALinker(flat, &linked);
    return FoldServes(flat, linked);
}

// The reason and the hint. A field narrower than 32 bits can never be served, wherever its
// target is; otherwise the place comes first: where the target is decides whether a
// load-address fix-up can serve it at all, and the type matters only for a target in .flat.
void PutReasonAndHint(FlatSection flat, const RelocationFacts& facts, const char* sibling) {
    const TypeTable& types = flat.target->coffTypes;
    const TypeClass kind = ClassOf(types, facts.type);
    const RelocationType* narrow = kind == TypeNarrowAbsolute || kind == TypeNarrowRelative
                                       ? TypeEntry(types, facts.type)
                                       : nullptr;
    if (kind == TypeNarrowAbsolute && facts.home != HomeIndexPastTable &&
        facts.home != HomeRecordOutside) {
        Put("a ");
        PutDecimal(narrow->bits);
        Put("-bit absolute address: the table lists 32-bit fields, to each of which a placer "
            "adds the address, so it cannot fix this one; refer to the target by a 32-bit "
            "address (dd label, mov eax, label)");
        return;
    }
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
        if (const char* hint = HelperHint(flat, facts.symbol)) {
            Put("a compiler runtime helper, outside .flat; ");
            Put(hint);
        } else if (NameStartsWith(facts.symbol, ImportPrefix)) {
            Put("the pointer of a DLL import, which a hosted header declares (dllimport): an "
                "image has no import table; build freestanding, without the system's headers, "
                "or define the function inside .flat");
        } else if (NameStartsWith(facts.symbol, FloatConstantPrefix)) {
            Put("a floating-point constant that clang for i686-pc-windows-msvc puts in a COMDAT "
                "section of its own; merged by ld -r, it gives the whole of .flat the COMDAT "
                "mark; compile with -target i686-w64-windows-gnu, which puts constants in "
                ".rdata without it, then merge with flat.ld");
        } else if (facts.home == HomeOtherSection) {
            Put("the target is in another section, which the image does not hold; put it into "
                ".flat (NASM: section .flat; GNU as: .section .flat; C: merge the sections with "
                "the linker script flat.ld, then peltrax-fold)");
        } else if (sibling != nullptr) {
            Put("defined in ");
            PutFileName(sibling);
            Put(", a sibling object: link the objects together first (ld -r -T flat.ld), then "
                "peltrax-fold");
        } else if (KindOfSymbol(facts.symbol) == SymbolCommon) {
            Put("a common symbol (.comm; C with -fcommon), which the linker allocates: merge "
                "with ld -r -T flat.ld, which allocates it inside .flat, or define it there "
                "(int counter = 0; or compile with -fno-common)");
        } else if (KindOfSymbol(facts.symbol) == SymbolWeak && WeakDefaultServes(flat, facts)) {
            Put("a weak symbol (IMAGE_SYM_CLASS_WEAK_EXTERNAL) whose default is defined inside "
                ".flat; peltrax-fold points the reference at the default, as a linker does");
        } else if (KindOfSymbol(facts.symbol) == SymbolWeak) {
            Put("a weak symbol (IMAGE_SYM_CLASS_WEAK_EXTERNAL), whose definition or default a "
                "linker picks, and none has run; define it inside .flat, or link the objects "
                "with ld -r first");
        } else {
            Put("the target is defined outside the object; reach outside code through a table "
                "of pointers that the loader fills, or an address it passes in");
        }
        return;
    case HomeFlatStart:
    case HomeFlatLabel:
        break;
    }
    if (kind == TypeRelative) {
        Put("a relative reference inside .flat, left for a linker (LLVM and GCC leave calls "
            "so, ld -r the calls between files); peltrax-fold resolves it");
    } else if (kind == TypeImageRelative) {
        Put("an image-relative address (unwind tables, exception data) has no meaning in a "
            "flat image; compile with -fno-asynchronous-unwind-tables");
    } else if (narrow != nullptr) {
        Put("a ");
        PutDecimal(narrow->bits);
        Put("-bit relative reference, which only a linker resolves; refer to the label by a "
            "32-bit displacement (call, jmp near)");
    } else if (kind != TypeAbsolute) {
        Put("only 32-bit absolute addresses can be placed; refer to the label by a 32-bit "
            "address (dd label, mov eax, label)");
    } else if (IsSectionSymbol(facts.symbol)) {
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

const char* RuntimeHelperHint(const unsigned char* bytes, uint32_t length, NameSpelling spelling) {
    for (const Helper& helper : Helpers) {
        // The names stand as 32-bit COFF spells C names, with a leading underscore; without it
        // where the format spells them as C does. A name with no underscore (a fastcall one) is
        // matched only as it stands.
        const char* name = helper.name;
        if (spelling == SpellingPlain && name[0] != '_') {
            continue;
        }
        if (BytesSpell(bytes, length, spelling == SpellingPlain ? name + 1 : name)) {
            return helper.hint;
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
    const NameRange name =
        SectionHeaderOf(number, &header) ? SectionName(header) : NameRange{false, 0, 0};
    if (!name.found) {
        Put("section ");
        PutDecimal(number);
        return;
    }
    PutEscaped(ObjectImage + name.offset, name.length);
}

void PutRelocationType(const Target& target, uint16_t type) {
    if (const char* name = CoffTypeName(target, type)) {
        Put(name);
        return;
    }
    const RelocationType* entry = TypeEntry(target.coffTypes, type);
    Put("relocation type ");
    PutHex(type);
    if (entry != nullptr && entry->gnuForm) {
        Put(" (GNU as's ");
        PutDecimal(entry->bits);
        Put(entry->kind == TypeNarrowRelative || entry->kind == TypeRelative ? "-bit relative)"
                                                                             : "-bit absolute)");
    }
}

void PutFieldPlace(const char* file, FlatSection flat, uint32_t fieldOffset) {
    PutFileName(file);
    Put(":(.flat+");
    PutHex(fieldOffset);
    Put("): ");
    const EnclosingSymbol enclosing = FindEnclosingSymbol(flat, fieldOffset);
    if (!enclosing.found) {
        return;
    }
    if (enclosing.function) {
        Put("in function ");
        PutSymbolName(enclosing.symbol);
    } else {
        Put("at ");
        PutSymbolName(enclosing.symbol);
        Put("+");
        PutHex(fieldOffset - enclosing.value);
    }
    Put(": ");
}

void PutRefusedRelocation(const char* file, FlatSection flat, const RelocationFacts& facts,
                          bool overflowCountRecord, const char* sibling) {
    // The count record's offset is no place in the code.
    if (overflowCountRecord) {
        PutFileName(file);
        Put(":(.flat+");
        PutHex(facts.fieldOffset);
        Put("): ");
    } else {
        PutFieldPlace(file, flat, facts.fieldOffset);
    }
    PutRelocationType(*flat.target, facts.type);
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
        PutReasonAndHint(flat, facts, sibling);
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
        PutDecimal(
            (damage.offset - IMAGE_SIZEOF_FILE_HEADER - ReadU16(FileHeader::SizeOfOptionalHeader)) /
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

void PutFieldOverMarker(const char* file, uint64_t fieldOffset, uint32_t marker) {
    PutFileName(file);
    Put(":(.flat+");
    PutHex(fieldOffset);
    Put("): the 4-byte field overlaps the cut marker at .flat+");
    PutHex(marker);
    Put(", which a fix-up would change: keep the marker apart from any address");
    PutLine();
}

void PutDamagedLayout(const char* file) {
    PutFileName(file);
    Put(": the headers, the .flat relocations and the symbol table overlap one another: the "
        "object is damaged");
    PutLine();
}

void PutDamagedData(const char* file) {
    PutFileName(file);
    Put(": the data of .flat lies over its relocation records or the headers, which the fold "
        "rewrites: the object is damaged");
    PutLine();
}

void PutAuxiliaryNamed(const char* file, uint32_t relocation, uint32_t symbolIndex) {
    PutFileName(file);
    Put(": relocation ");
    PutDecimal(relocation);
    Put(" names symbol ");
    PutDecimal(symbolIndex);
    Put(", an auxiliary record of the symbol before it, not a symbol: the object is damaged");
    PutLine();
}

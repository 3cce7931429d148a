// SPDX-License-Identifier: MIT
#include "analysis/reasons.h"

#include "analysis/fold_rule.h"
#include "coff/coff.h"
#include "coff/names.h"
#include "object/names.h"
#include "object/object_image.h"

namespace {

struct Helper {
    const char* name;
    RuntimeHelper helper;
};

// The helpers, by the name 32-bit COFF gives them: C names with a leading underscore, and the
// other spellings that GCC (libgcc) and MSVC-style targets (clang) use. A name without the
// underscore (a fastcall one) is matched only as it stands.
const Helper Helpers[] = {
    {"___chkstk_ms", HelperStackProbe},
    {"__chkstk", HelperStackProbe},
    {"___chkstk", HelperStackProbe},
    {"__alloca", HelperStackProbe},
    {"___stack_chk_fail", HelperStackProtector},
    {"___stack_chk_guard", HelperStackProtector},
    {"___security_cookie", HelperStackProtector},
    {"@__security_check_cookie@4", HelperStackProtector},
    {"___udivdi3", HelperDivision},
    {"___divdi3", HelperDivision},
    {"___umoddi3", HelperDivision},
    {"___moddi3", HelperDivision},
    {"___udivmoddi4", HelperDivision},
    {"___divmoddi4", HelperDivision},
    {"__alldiv", HelperDivision},
    {"__aulldiv", HelperDivision},
    {"__allrem", HelperDivision},
    {"__aullrem", HelperDivision},
    {"__alldvrm", HelperDivision},
    {"__aulldvrm", HelperDivision},
    {"__allmul", HelperDivision},
    {"__allshl", HelperDivision},
    {"__allshr", HelperDivision},
    {"__aullshr", HelperDivision},
    {"_memcpy", HelperMemory},
    {"_memset", HelperMemory},
    {"_memmove", HelperMemory},
    {"_memcmp", HelperMemory},
};

// MinGW targets reach a helper's data through a pointer of their own, ".refptr.NAME", which
// clang defines in a section of the object: the helper it points to decides the hint.
const char RefptrPrefix[] = ".refptr.";

// The prefixes by which names tell what they are: a DLL import's pointer, and the constants
// that clang gives COMDAT sections of their own for MSVC targets.
const char ImportPrefix[] = "__imp_";
const char FloatConstantPrefix[] = "__real@";

// PIC code calls these to learn its own address: what it reaches that way is a PIC matter.
const char PcThunkPrefix[] = "__x86.get_pc_thunk.";
const char GlobalOffsetTable[] = "_GLOBAL_OFFSET_TABLE_";

// Whether a weak external's default lies in .flat, where the fold takes it as a linker does.
bool WeakDefaultServes(FlatSection flat, const RelocationFacts& facts) {
    RelocationFacts linked = facts;
    TakeAsALinker(flat, &linked);
    return FoldServes(flat, linked);
}

// The helper behind a COFF symbol's name, through its .refptr. pointer where it has one.
RuntimeHelper CoffHelperOf(FlatSection flat, uint32_t symbol) {
    NameRange name = SymbolName(symbol);
    constexpr uint32_t prefix = sizeof RefptrPrefix - 1;
    if (name.length > prefix && NameBegins(name, RefptrPrefix)) {
        name.offset += prefix;
        name.length -= prefix;
    }
    return HelperOf(name, TargetOf(flat.target).coffSpelling);
}

}  // namespace

RuntimeHelper HelperOf(NameRange name, NameSpelling spelling) {
    if (!name.found) {
        return HelperNone;
    }
    for (const Helper& helper : Helpers) {
        const char* text = helper.name;
        if (spelling == SpellingPlain && text[0] != '_') {
            continue;
        }
        if (NameIs(name, spelling == SpellingPlain ? text + 1 : text)) {
            return helper.helper;
        }
    }
    return HelperNone;
}

bool OtherSpelling(NameRange name, const unsigned char* bytes, uint32_t length) {
    if (!name.found) {
        return false;
    }
    const unsigned char* const own = ObjectImage + name.offset;
    if (name.length == length + 1 && own[0] == '_') {
        return SameBytes(own + 1, bytes, length);
    }
    return length == name.length + 1 && bytes[0] == '_' && SameBytes(own, bytes + 1, name.length);
}

bool ObjectDefinesOtherSpelling(uint32_t symbol) {
    const NameRange name = SymbolName(symbol);
    if (!name.found || name.length == 0) {
        return false;
    }
    for (SymbolWalk walk = WalkSymbols(); NextSymbol(&walk);) {
        const NameRange other = SymbolName(walk.record);
        if (static_cast<int16_t>(ReadU16(walk.record + Symbol::SectionNumber)) > 0 &&
            ObjectImage[walk.record + Symbol::StorageClass] == IMAGE_SYM_CLASS_EXTERNAL &&
            other.found && OtherSpelling(name, ObjectImage + other.offset, other.length)) {
            return true;
        }
    }
    return false;
}

CoffRefusal CoffRefusalOf(FlatSection flat, const RelocationFacts& facts, bool siblingDefines,
                          bool siblingDefinesOtherSpelling, bool countRecord) {
    CoffRefusal refusal{ReasonLabel, HelperNone, 0, false};
    if (countRecord) {
        refusal.reason = ReasonCountRecord;
        return refusal;
    }
    const TypeTable& types = TargetOf(flat.target).coffTypes;
    const TypeClass kind = ClassOf(types, facts.type);
    const RelocationType* entry = TypeEntry(types, facts.type);
    refusal.bits = entry != nullptr ? entry->bits : 0;
    const bool damaged = facts.home == HomeIndexPastTable || facts.home == HomeRecordOutside;
    // A field narrower than the table's can never be served, wherever its target is; otherwise
    // the place comes first: where the target is decides whether a load-address fix-up can serve
    // it at all, and the type matters only for a target in .flat.
    if (kind == TypeNarrowAbsolute && !damaged) {
        refusal.reason = ReasonNarrowAbsolute;
        return refusal;
    }
    switch (facts.home) {
    case HomeIndexPastTable:
        // A call or jump to a fixed address moves with the image, and there is nothing to define.
        refusal.reason = facts.symbolIndex == GnuAbsoluteAddressIndex && kind == TypeRelative
                             ? ReasonFixedAddress
                             : ReasonDamagedSymbol;
        return refusal;
    case HomeRecordOutside:
        refusal.reason = ReasonDamagedSymbol;
        return refusal;
    case HomeAbsolute:
        refusal.reason = ReasonAbsoluteSymbol;
        return refusal;
    case HomeDebug:
        refusal.reason = ReasonDebugSymbol;
        return refusal;
    case HomeNoSection:
        refusal.reason = ReasonNoSuchSection;
        return refusal;
    case HomeOtherSection:
    case HomeExternal: {
        const SymbolKind symbol = KindOfSymbol(facts.symbol);
        const NameRange name = SymbolName(facts.symbol);
        refusal.helper = CoffHelperOf(flat, facts.symbol);
        if (refusal.helper != HelperNone) {
            refusal.reason = ReasonRuntimeHelper;
        } else if (NameBegins(name, ImportPrefix)) {
            refusal.reason = ReasonDllImport;
        } else if (NameBegins(name, FloatConstantPrefix)) {
            refusal.reason = ReasonFloatConstant;
        } else if (facts.home == HomeOtherSection) {
            refusal.reason = ReasonOtherSection;
        } else if (siblingDefines) {
            refusal.reason = ReasonSibling;
        } else if (facts.home == HomeExternal &&
                   TargetOf(flat.target).coffSpelling == SpellingUnderscore &&
                   (siblingDefinesOtherSpelling || ObjectDefinesOtherSpelling(facts.symbol))) {
            refusal.reason = ReasonUnderscore;
            refusal.otherSpellingInObject = !siblingDefinesOtherSpelling;
        } else if (symbol == SymbolCommon) {
            refusal.reason = ReasonCommon;
        } else if (symbol == SymbolWeak) {
            refusal.reason = WeakDefaultServes(flat, facts) ? ReasonWeakDefaultInFlat : ReasonWeak;
        } else {
            refusal.reason = ReasonExternal;
        }
        return refusal;
    }
    case HomeFlatStart:
    case HomeFlatLabel:
        break;
    }
    if (kind == TypeRelative) {
        refusal.reason = ReasonRelative;
    } else if (kind == TypeImageRelative) {
        refusal.reason = ReasonImageRelative;
    } else if (kind == TypeNarrowRelative) {
        refusal.reason = ReasonNarrowRelative;
    } else if (kind != TypeAbsolute) {
        refusal.reason = ReasonNotAbsolute;
    } else if (IsSectionSymbol(facts.symbol)) {
        refusal.reason = ReasonMergedSection;
    } else {
        refusal.reason = ReasonLabel;
    }
    return refusal;
}

ElfRefusalReason ElfRefusalOf(const ElfFlat& flat, const ElfRelocationFacts& facts) {
    ElfRefusalReason reason{facts.refusal, false, HelperNone};
    if (facts.home == ElfHomeIndexPastTable) {
        return reason;
    }
    const NameRange name = ElfSymbolName(flat, facts.symbol);
    reason.picName = NameBegins(name, PcThunkPrefix) || NameIs(name, GlobalOffsetTable);
    // A PIC thunk in a group of its own is still a PIC matter; any other group member is told as
    // one.
    if (reason.picName && reason.refusal == ElfRefusedGroupMember) {
        reason.refusal = ElfRefusedOtherSection;
    }
    reason.helper = HelperOf(name, SpellingPlain);
    return reason;
}

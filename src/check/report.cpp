// SPDX-License-Identifier: MIT
#include "check/report.h"

#include "check/messages.h"
#include "check/siblings.h"

#include "analysis/analysis.h"
#include "analysis/elf_rules.h"
#include "analysis/fold_plan.h"
#include "analysis/fold_rule.h"
#include "analysis/object_kind.h"
#include "analysis/record_run.h"
#include "coff/coff.h"
#include "coff/names.h"
#include "common/messages.h"
#include "common/text.h"
#include "diagnose/diagnostic.h"
#include "diagnose/messages.h"
#include "elf/elf.h"
#include "elf/reader.h"
#include "object/object_image.h"

// A report has three parts, always in this order: the verdict line; the facts of the section,
// indented; then the diagnostics, one line each in the FILE:(.flat+0xOFFSET): form (damage,
// refused relocations, fields a placer refuses), so that the lines a build log or an editor
// picks up stand together; with --symbols, the symbols of .flat last.

namespace {

// The fields of the table in offset order, for the overlap test; at most one per relocation
// that a 16-bit count can hold.
uint32_t SortedFields[RelocationCountFieldMax];

// A message of the converter as the report quotes it: without its line break.
void PutMessage(const char* message) {
    Put("\"");
    PutMessageText(message);
    Put("\"");
}

void PutVerdict(const char* file, const char* message, unsigned status) {
    PutFileName(file);
    if (message == nullptr) {
        Put(": converts");
    } else if (status == 1) {
        Put(": converts with the warning ");
        PutMessage(message);
        Put(" (status 1)");
    } else {
        Put(": refused with ");
        PutMessage(message);
        Put(" (status 2)");
    }
    PutLine();
}

void PutSection(const Analysis& analysis) {
    const uint32_t header = analysis.flat.header;
    Put("  section ");
    PutDecimal(analysis.flat.number);
    Put(" '.flat': ");
    PutCount(ReadU32(header + SectionHeader::SizeOfRawData), "byte", "bytes");
    if (analysis.finding == FindingNoData) {
        Put(", holds no data (uninitialized: no bytes in the file)");
    } else {
        Put(" of data at ");
        PutHex(ReadU32(header + SectionHeader::PointerToRawData));
    }
    const uint32_t alignment = SectionAlignment(header);
    if (alignment == 0) {
        Put(", no alignment asked for");
    } else {
        Put(", aligned to ");
        PutCount(alignment, "byte", "bytes");
    }
    if ((ReadU32(header + SectionHeader::Characteristics) & IMAGE_SCN_LNK_COMDAT) != 0) {
        // The converter does not mind; a linker that links the object keeps one COMDAT of a
        // name and may drop the rest.
        Put(", marked COMDAT (ld -r gives .flat the mark of a COMDAT section it merges in)");
    }
    PutLine();
}

// Every section of an object that has no .flat, with its size: what the code went into.
void PutSections(const char* file) {
    const uint32_t count = ReadU16(FileHeader::NumberOfSections);
    if (count == 0) {
        Put("  no sections");
        PutLine();
    }
    for (uint32_t number = 1; number <= count; ++number) {
        uint32_t header;
        if (!SectionHeaderOf(number, &header)) {
            Put("  the section table goes on outside the file, from section ");
            PutDecimal(number);
            PutLine();
            break;
        }
        Put("  section ");
        PutDecimal(number);
        Put(" '");
        PutSectionName(number);
        Put("': ");
        PutCount(ReadU32(header + SectionHeader::SizeOfRawData), "byte", "bytes");
        PutLine();
    }
    PutFileName(file);
    Put(": no section is named .flat, the one the image is made of: put the code into it (NASM: "
        "section .flat; GNU as: .section .flat), or for C merge the compiler's sections into "
        "it with ld -r -T flat.ld (flat-elf.ld for ELF objects)");
    PutLine();
}

// A marker the cut does not take, when no marker at a multiple of 4 was found; and an image
// that the marker at the section's start leaves empty while data follows it.
void ReportCutProblems(const char* file, const Analysis& analysis) {
    const ImageCut& code = analysis.code;
    if (!code.markerFound) {
        const uint32_t at = FindMisplacedMarker(code);
        if (at != NoMisplacedMarker) {
            PutFieldPlace(file, analysis.flat, at);
            Put("the cut marker '2CUT' stands at ");
            PutHex(at);
            Put(", not at a multiple of 4, and the cut takes no other: the image holds it and "
                "all that follows it; put align 4 (GNU as: .balign 4) before it");
            PutLine();
        }
        return;
    }
    if (code.length == 0 && code.rawSize > 4) {
        PutFileName(file);
        Put(":(.flat+0x0): the cut marker stands at the section's start: the image is empty and "
            "leaves out what follows the marker (");
        PutCount(code.rawSize - 4, "byte", "bytes");
        Put("); put the code before it (a linker script must place input .flat sections before "
            "the marker, as flat.ld does)");
        PutLine();
    }
}

void PutCut(const ImageCut& code) {
    if (code.markerFound) {
        Put("  cut marker at ");
        PutHex(code.length);
        Put(": image of ");
    } else {
        Put("  no cut marker: the image is the whole section, ");
    }
    PutCount(code.length, "byte", "bytes");
    PutLine();
}

// Whether the records of the section's relocations lie in the file, so that they can be judged.
bool RecordsReadable(const Analysis& analysis) {
    return analysis.relocations.count != 0 && analysis.damage.record != DamagedRelocations;
}

// What the fold does with a relocation the converter refuses, by the fold's own rule: for the
// overflow form's first record, which holds the count, whether the fold makes the count plain.
bool FoldResolves(const Analysis& analysis, uint32_t index, FoldAction action) {
    if (analysis.relocations.overflowForm && index == 0) {
        return FoldMakesCountPlain(analysis.relocations);
    }
    return !FoldRefuses(action);
}

// The fold's action for relocation `index`, and the converter's facts of it.
FoldAction FoldActionOf(const CoffFoldScope& scope, uint32_t index, RelocationFacts* facts) {
    RelocationFacts linked;
    const FoldAction action = JudgeCoffFold(scope, index, &linked);
    *facts = JudgeRelocation(scope.flat, index);
    return action;
}

// How many relocations the converter refuses, and how many of them the fold resolves; the
// converter stops at the first, the report counts them all.
struct RefusedCount {
    uint32_t refused;
    uint32_t folded;
    uint32_t overMarker;  // served but for a field over the cut marker, which the fold refuses
};

RefusedCount CountRefused(const Analysis& analysis, const CoffFoldScope& scope) {
    const RelocationScan& check = analysis.relocations;
    RefusedCount count{0, 0, 0};
    for (uint32_t i = check.firstRefused; i < check.count; ++i) {
        RelocationFacts facts;
        const FoldAction action = FoldActionOf(scope, i, &facts);
        if (!RelocationTaken(analysis.flat, facts)) {
            ++count.refused;
            count.folded += FoldResolves(analysis, i, action) ? 1 : 0;
            count.overMarker += !(check.overflowForm && i == 0) && action == FoldOverMarker ? 1 : 0;
        }
    }
    return count;
}

void PutRelocations(const Analysis& analysis, const CoffFoldScope& scope, bool converts) {
    const RelocationScan& check = analysis.relocations;
    Put("  ");
    if (check.count == 0) {
        Put("no relocations: an empty table file");
    } else if (!RecordsReadable(analysis)) {
        PutCount(check.count, "relocation", "relocations");
        Put(check.count == 1 ? ", its record outside the file"
                             : ", their records outside the file");
    } else if (converts) {
        PutCount(check.count, "relocation", "relocations");
        Put(": table of ");
        PutCount(4 * (check.count + 1), "byte", "bytes");
    } else {
        const RefusedCount refused = CountRefused(analysis, scope);
        PutCount(check.count, "relocation", "relocations");
        Put(", ");
        PutDecimal(refused.refused);
        Put(" refused (");
        PutDecimal(refused.folded);
        Put(" resolved by peltrax-fold, ");
        PutDecimal(refused.refused - refused.folded - refused.overMarker);
        Put(" that no load-address fix-up serves");
        if (refused.overMarker != 0) {
            Put(", ");
            PutDecimal(refused.overMarker);
            Put(" over the cut marker");
        }
        Put("): the table file stays empty");
    }
    PutLine();
    if (check.overflowForm) {
        // The count record counts itself.
        Put("  the overflow form: the first record counts ");
        PutCount(check.overflowCount, "record", "records");
        if (check.overflowCount != 0) {
            Put(", itself and ");
            PutCount(check.overflowCount - 1, "relocation", "relocations");
        }
        Put("; the converter reads the 16-bit count, ");
        PutDecimal(check.count);
        Put(", and that record as a relocation");
        PutLine();
    }
}

// A refusal of the whole object by the fold, as a fact of the section: too many records would
// remain, or no symbol can be added for the records it retargets.
void PutFoldObjectRefusal(const FoldPlan& plan) {
    if (plan.refusal == FoldRefusedCount) {
        Put("  ");
        Put(CheckFoldTooMany);
        PutLine();
    } else if (plan.refusal == FoldRefusedNoSymbolRoom) {
        Put("  ");
        Put(CheckFoldRefuses);
        Put(FoldNoRoomText);
        Put(FoldRoomReason(plan.room));
        PutLine();
    }
}

// The damage only the fold finds, as the fold tells it: the records it would rewrite laid over
// one another or over the section's data, or the overflow form's real count outside the file.
void ReportFoldDamage(const char* file, const FoldPlan& plan) {
    if (plan.refusal == FoldRefusedLayout) {
        PutDamagedLayout(file);
    } else if (plan.refusal == FoldRefusedDataLayout) {
        PutDamagedData(file);
    } else if (plan.refusal == FoldRefusedObject && plan.finding == FindingDamaged) {
        PutDamage(file, plan.damage);
    }
}

void PutMore(uint32_t shown, uint32_t all, const char* what) {
    if (all > shown) {
        Put("  ... and ");
        PutDecimal(all - shown);
        Put(" more ");
        Put(what);
        PutLine();
    }
}

// The relocations of a converted object that name an auxiliary record, one line each up to the
// limit; returns how many there are.
uint32_t ReportAuxiliaryNamed(const char* file, const Analysis& analysis) {
    // Every record was taken, so each names a symbol record of the table that lies in the file:
    // its index alone says whether that is an auxiliary record, with no judgement made again.
    // Assemblers name one symbol in nearly every record, so each run of records naming one
    // symbol is asked once (RunEnd).
    const RelocationScan& check = analysis.relocations;
    const uint64_t absolute = analysis.flat.target->coffAbsolute;
    uint32_t named = 0;
    for (uint32_t i = 0; i < check.count;) {
        const uint32_t symbol =
            ReadU32(check.records + i * IMAGE_SIZEOF_RELOCATION + Relocation::SymbolTableIndex);
        const uint32_t run =
            RunEnd(check.records, i, check.count, TakenRecord(symbol, uint16_t(absolute)));
        const bool auxiliary = IsAuxiliaryRecord(symbol);
        for (; i < run; ++i) {
            if (auxiliary && ++named <= ReportLineLimit) {
                PutAuxiliaryNamed(file, i, symbol);
            }
        }
        // Past the run, one record at a time while they name the symbol.
        for (; i < check.count && ReadU32(check.records + i * IMAGE_SIZEOF_RELOCATION +
                                          Relocation::SymbolTableIndex) == symbol;
             ++i) {
            if (auxiliary && ++named <= ReportLineLimit) {
                PutAuxiliaryNamed(file, i, symbol);
            }
        }
    }
    PutMore(ReportLineLimit, named, "relocations that name an auxiliary record");
    return named;
}

// Every relocation the converter refuses, up to the limit: first those that no fix-up serves,
// which block whatever the fold does, then those the fold resolves, each kind in record order.
void ReportRefusedRelocations(const char* file, const Analysis& analysis,
                              const CoffFoldScope& scope) {
    const RelocationScan& check = analysis.relocations;
    uint32_t refused = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t i = check.firstRefused; i < check.count; ++i) {
            RelocationFacts facts;
            const FoldAction action = FoldActionOf(scope, i, &facts);
            if (RelocationTaken(analysis.flat, facts) ||
                FoldResolves(analysis, i, action) != (pass == 1)) {
                continue;
            }
            if (++refused > ReportLineLimit) {
                continue;
            }
            const bool countRecord = check.overflowForm && i == 0;
            if (!countRecord && action == FoldSymbolDamaged) {
                PutAuxiliaryNamed(file, i, facts.symbolIndex);
            } else if (!countRecord && action == FoldOverMarker) {
                // What the fold says of it: the one thing that keeps it from being resolved.
                PutFieldOverMarker(file, facts.fieldOffset, analysis.code.length);
            } else if (!countRecord && action == FoldFieldDamaged) {
                // What the fold says of it too: its field is no bytes the fold may change.
                PutDamagedField(file, i, facts.fieldOffset);
            } else {
                const char* sibling = nullptr;
                if (facts.home == HomeExternal) {
                    sibling = SiblingDefining(facts.symbol, file);
                }
                PutRefusedRelocation(file, analysis.flat, facts, check.overflowForm && i == 0,
                                     sibling);
            }
        }
    }
    PutMore(ReportLineLimit, refused, "refused relocations");
}

void PutFieldLine(const char* file, FlatSection flat, uint32_t field) {
    PutFieldPlace(file, flat, field);
}

// Heap sort of the first count entries of SortedFields: no allocation, n log n at worst.
void SortFields(uint32_t count) {
    auto siftDown = [](uint32_t root, uint32_t end) {
        for (;;) {
            uint32_t child = 2 * root + 1;
            if (child >= end) {
                return;
            }
            if (child + 1 < end && SortedFields[child + 1] > SortedFields[child]) {
                ++child;
            }
            if (SortedFields[root] >= SortedFields[child]) {
                return;
            }
            const uint32_t swap = SortedFields[root];
            SortedFields[root] = SortedFields[child];
            SortedFields[child] = swap;
            root = child;
        }
    };
    for (uint32_t start = count / 2; start-- > 0;) {
        siftDown(start, count);
    }
    for (uint32_t end = count; end-- > 1;) {
        const uint32_t swap = SortedFields[0];
        SortedFields[0] = SortedFields[end];
        SortedFields[end] = swap;
        siftDown(0, end);
    }
}

// Whether every field of the records from `record` to `end` begins below fitEnd (lies wholly
// inside the image), holds no offset into the data the cut leaves out (from pastCut, for
// pastCutSpan bytes), and begins at least four bytes past the field before it, so that none
// overlaps another: the table assemblers write, checked in one pass without a call, so that only a
// table with something to report goes the long way (ReportPlacerFields, ReportAuxiliaryNamed). Kept
// apart, with the image handed as one pointer, so that its loop keeps everything in registers.
__attribute__((noinline)) bool FieldsPlainlyRight(const unsigned char* record,
                                                  const unsigned char* end,
                                                  const unsigned char* image, uint32_t fitEnd,
                                                  uint32_t pastCut, uint32_t pastCutSpan) {
    uint64_t next = 0;  // the least offset at which the next field stands apart from this one
    for (; record != end; record += IMAGE_SIZEOF_RELOCATION) {
        const uint32_t field = LoadU32(record + Relocation::VirtualAddress);
        if (field < next || field >= fitEnd || LoadU32(image + field) - pastCut < pastCutSpan) {
            return false;
        }
        next = uint64_t(field) + 4;
    }
    return true;
}

// The symbol the first record of a converted object names.
uint32_t FirstSymbolNamed(const Analysis& analysis) {
    return ReadU32(analysis.relocations.records + Relocation::SymbolTableIndex);
}

// Whether the table of a converted object is the plain one (FieldsPlainlyRight), all of its
// records naming one symbol (the scan says so), which is no auxiliary record.
bool TablePlainlyRight(const Analysis& analysis) {
    const RelocationScan& check = analysis.relocations;
    const uint32_t length = analysis.code.length;
    const uint32_t count =
        check.count < RelocationCountFieldMax ? check.count : RelocationCountFieldMax;
    // A field lies wholly inside the image when it begins below fitEnd. It points into the data
    // left out when it holds an offset from pastCut on and below the section's end.
    const uint32_t pastCut = length + 1;
    // The records lie in the file: the object converts. The image's data is pointed at only
    // when it holds a field at all: an empty section's data may lie anywhere.
    const unsigned char* const records = ObjectImage + check.records;
    const unsigned char* const image = length >= 4 ? ObjectImage + analysis.code.data : ObjectImage;
    return FieldsPlainlyRight(records, records + count * IMAGE_SIZEOF_RELOCATION, image,
                              length >= 4 ? length - 3 : 0, pastCut,
                              analysis.code.markerFound && analysis.code.rawSize > pastCut
                                  ? analysis.code.rawSize - pastCut
                                  : 0) &&
           analysis.relocations.oneSymbol && !IsAuxiliaryRecord(FirstSymbolNamed(analysis));
}

// The fields of a table the converter writes that a placer refuses or gets wrong: every field
// must lie wholly inside the image, and no two may share a byte, or the address is added twice.
// Returns how many were found.
uint32_t ReportPlacerFields(const char* file, const Analysis& analysis) {
    const RelocationScan& check = analysis.relocations;
    const uint32_t length = analysis.code.length;
    const uint32_t count =
        check.count < RelocationCountFieldMax ? check.count : RelocationCountFieldMax;
    if (TablePlainlyRight(analysis)) {
        return 0;
    }
    uint32_t problems = 0;
    bool ascending = true;  // fields listed in offset order need no sorting
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t field =
            ReadU32(check.records + i * IMAGE_SIZEOF_RELOCATION + Relocation::VirtualAddress);
        SortedFields[i] = field;
        ascending = ascending && (i == 0 || field >= SortedFields[i - 1]);
        if (length >= 4 && field <= length - 4) {
            // A field inside the image that holds an offset into the part of the section the
            // cut leaves out points at nothing once placed. An offset of the image's end itself
            // is an end pointer, and offsets outside the section may be meant (label - 8).
            const uint32_t target = LoadU32(ObjectImage + analysis.code.data + field);
            if (analysis.code.markerFound && target > length && target < analysis.code.rawSize) {
                if (++problems <= ReportLineLimit) {
                    PutFieldLine(file, analysis.flat, field);
                    Put("field holds ");
                    PutHex(target);
                    Put(", past the cut at ");
                    PutHex(length);
                    Put(": it points into data the image leaves out; keep what it points to "
                        "before the marker");
                    PutLine();
                }
            }
            continue;
        }
        if (++problems > ReportLineLimit) {
            continue;
        }
        PutFieldLine(file, analysis.flat, field);
        if (field >= length) {
            Put(analysis.code.markerFound ? "field at or after the cut at "
                                          : "field at or after the image's end at ");
            PutHex(length);
            Put(": a placer refuses the table; keep absolute references before the marker "
                "(data the compiler places after it, too)");
        } else {
            Put("field straddles the image's end at ");
            PutHex(length);
            Put(": a placer refuses the table; keep the whole field before the marker");
        }
        PutLine();
    }
    // Assemblers list the fields in offset order; only a table that is not needs sorting.
    if (!ascending) {
        SortFields(count);
    }
    for (uint32_t i = 1; i < count; ++i) {
        // Sorted, a field overlaps another exactly when it begins within the four bytes of the
        // field before it.
        if (SortedFields[i] - SortedFields[i - 1] >= 4) {
            continue;
        }
        if (++problems > ReportLineLimit) {
            continue;
        }
        PutFieldLine(file, analysis.flat, SortedFields[i]);
        if (SortedFields[i] == SortedFields[i - 1]) {
            Put("field listed twice: placing adds the address to it twice");
        } else {
            Put("field overlaps the field at ");
            PutHex(SortedFields[i - 1]);
            Put(": placing adds the address into both");
        }
        PutLine();
    }
    PutMore(ReportLineLimit, problems, "fields");
    return problems;
}

const char* StorageClassName(uint8_t storageClass) {
    switch (storageClass) {
    case IMAGE_SYM_CLASS_EXTERNAL:
        return "global";
    case IMAGE_SYM_CLASS_STATIC:
        return "static";
    case IMAGE_SYM_CLASS_LABEL:
        return "label";
    default:
        return "other";
    }
}

// The symbols defined in .flat, with their offsets, in table order.
void ReportSymbols(FlatSection flat) {
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    uint32_t shown = 0;
    for (uint32_t index = 0; index < count; ++index) {
        uint32_t symbol;
        if (!RecordInObject(table, index, IMAGE_SIZEOF_SYMBOL, &symbol)) {
            Put("  the symbol table goes on outside the file, from symbol ");
            PutDecimal(index);
            PutLine();
            break;
        }
        const int32_t section = static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber));
        if (section == static_cast<int32_t>(flat.number)) {
            Put("  symbol ");
            PutSymbolName(symbol);
            Put(" at .flat+");
            PutHex(ReadU32(symbol + Symbol::Value));
            Put(" (");
            Put(StorageClassName(ObjectImage[symbol + Symbol::StorageClass]));
            Put(")");
            PutLine();
            ++shown;
        }
        // Auxiliary records follow their symbol and are no symbols themselves. The index stays
        // far below 2^32: the record lies in the file.
        index += ObjectImage[symbol + Symbol::NumberOfAuxSymbols];
    }
    if (shown == 0) {
        Put("  no symbols of .flat");
        PutLine();
    }
}

// The report of an ELF32 i386 object: the converter's verdict, then what peltrax-fold makes of
// it, from the reader that the fold uses.
ExitStatus ReportElf(const char* file, const Target& target, bool symbols) {
    PutVerdict(file, MessageNotCoff, 2);
    Put("  ");
    PutObjectKind(IdentifyObject());
    PutLine();
    // The fold's own plan: what it would keep, resolve, drop and refuse, and whether it folds.
    const ElfFoldPlan plan = PlanElfFold(target);
    const ElfFlat& flat = plan.flat;
    if (flat.index != 0) {
        Put("  section ");
        PutDecimal(flat.index);
        Put(" '.flat': ");
        PutCount(flat.size, "byte", "bytes");
        if (flat.finding == ElfFindingNoData) {
            Put(", holds no data (SHT_NOBITS: no bytes in the file)");
        } else {
            Put(" of data at ");
            PutHex(flat.data);
        }
        if (flat.alignment <= 1) {
            Put(", no alignment asked for");
        } else {
            Put(", aligned to ");
            PutCount(flat.alignment, "byte", "bytes");
        }
        PutLine();
    }
    if (flat.finding != ElfFindingNone) {
        PutFileName(file);
        Put(": ");
        PutElfFinding(flat);
        PutLine();
        return ExitFatal;
    }
    const ImageCut& cut = plan.code;
    PutCut(cut);
    const uint32_t kept = plan.kept;
    const uint32_t resolved = plan.resolved;
    const uint32_t dropped = plan.dropped;
    const uint32_t refused = plan.refused;
    Put("  ");
    if (flat.relocationCount == 0) {
        Put("no relocations");
    } else {
        PutCount(flat.relocationCount, "relocation", "relocations");
        if (refused != 0) {
            Put(", ");
            PutDecimal(refused);
            Put(" refused by peltrax-fold");
        } else {
            Put(": peltrax-fold makes ");
            PutDecimal(kept);
            Put(" of them the form peltrax takes and resolves ");
            PutDecimal(resolved);
            if (dropped != 0) {
                // R_386_NONE asks for nothing: dropped, and no relative one.
                Put(", dropping ");
                PutDecimal(dropped);
                Put(" R_386_NONE");
            }
        }
    }
    PutLine();
    if (plan.refusal == ElfFoldRefusedCount) {
        Put("  ");
        Put(CheckFoldTooMany);
        PutLine();
    } else if (plan.refusal == ElfFoldRefusedTooLarge) {
        Put("  ");
        Put(CheckFoldRefuses);
        Put(FoldElfTooLargeText);
        PutLine();
    }
    uint32_t shown = 0;
    for (uint32_t i = 0; i < flat.relocationCount; ++i) {
        const ElfRelocationFacts facts = JudgeElfRelocation(target, flat, cut, i);
        if (facts.action == FoldNoFixUp && ++shown <= ReportLineLimit) {
            PutElfRefusedRelocation(file, target, flat, facts);
        } else if (facts.action == FoldOverMarker && ++shown <= ReportLineLimit) {
            PutFieldOverMarker(file, facts.fieldOffset, cut.length);
        }
    }
    PutMore(ReportLineLimit, refused, "refused relocations");
    if (symbols) {
        uint32_t listed = 0;
        for (uint32_t i = 0; i < flat.symbolCount; ++i) {
            uint32_t symbol;
            if (!ElfSymbolAt(flat, i, &symbol) || !ElfFlatSymbol(flat, symbol)) {
                continue;
            }
            Put("  symbol ");
            PutElfSymbolName(flat, symbol);
            Put(" at .flat+");
            PutHex(ReadElfSymbol(flat, i).value);
            Put(ElfSymbolGlobal(symbol) ? " (global)" : " (static)");
            PutLine();
            ++listed;
        }
        if (listed == 0) {
            Put("  no symbols of .flat");
            PutLine();
        }
    }
    return ExitFatal;
}

}  // namespace

ExitStatus ReportUnreadable(const char* file, const char* message) {
    PutVerdict(file, message, 2);
    return ExitFatal;
}

ExitStatus ReportObject(const char* file, bool symbols) {
    // The one dispatch on format and machine: any file but an ELF object of a served target is
    // read as COFF, by the converter's rules, which refuse what is no object of theirs.
    const ObjectKindFacts input = IdentifyObject();
    if (input.kind == KindElf32I386) {
        return ReportElf(file, *input.target, symbols);
    }
    const Analysis analysis = AnalyzeObject(TargetI386);
    // Which symbol indices are auxiliary records, for every line about a relocation below.
    MarkAuxiliaryRecords();
    // What the fold reads, for its judgement of each refused record.
    CoffFoldScope scope{};
    Damage foldDamage{};
    if (analysis.codeReady) {
        PlaceCoffFold(analysis, &scope, &foldDamage);
    }
    const bool converts = analysis.finding == FindingNone;
    ExitStatus status = ExitFatal;
    if (converts) {
        // An image the marker leaves empty while data follows it is no image anyone meant.
        const bool empty =
            analysis.code.markerFound && analysis.code.length == 0 && analysis.code.rawSize > 4;
        status = analysis.code.markerFound && !empty ? ExitSuccess : ExitNotice;
        PutVerdict(file, analysis.code.markerFound ? nullptr : MessageNoMarker,
                   analysis.code.markerFound ? ExitSuccess : ExitNotice);
    } else {
        PutVerdict(file, MessageOf(analysis.finding), status);
    }
    if (analysis.finding == FindingNotCoff) {
        // What the file is instead, and what to do with it.
        Put("  ");
        PutObjectKind(input);
        PutLine();
    }

    if (analysis.flat.number != 0) {
        PutSection(analysis);
    }
    // What the fold makes of an object whose relocations the converter refuses: a refusal of
    // the whole object, whatever the records, is told too.
    FoldPlan plan{};
    const bool planned = analysis.finding == FindingBadRelocation && RecordsReadable(analysis);
    if (planned) {
        plan = PlanFold(TargetI386);
    }
    if (analysis.codeReady) {
        PutCut(analysis.code);
        PutRelocations(analysis, scope, converts);
    }
    if (planned) {
        PutFoldObjectRefusal(plan);
    }
    if (analysis.finding == FindingNoFlatSection) {
        PutSections(file);
    }
    if (analysis.codeReady) {
        ReportCutProblems(file, analysis);
    }

    // A symbol outside the file is told by the line of the relocation that names it.
    if (analysis.finding == FindingDamaged && analysis.damage.record != DamagedSymbolIndex &&
        analysis.damage.record != DamagedSymbol) {
        PutDamage(file, analysis.damage);
    }
    if (analysis.codeReady && RecordsReadable(analysis)) {
        if (!converts) {
            ReportRefusedRelocations(file, analysis, scope);
            if (planned) {
                ReportFoldDamage(file, plan);
            }
        } else {
            // The table assemblers write has nothing to report, and is known in one pass;
            // otherwise both reports are made: each line is a finding of its own.
            if (!TablePlainlyRight(analysis)) {
                const uint32_t auxiliary = ReportAuxiliaryNamed(file, analysis);
                if (ReportPlacerFields(file, analysis) + auxiliary != 0) {
                    status = ExitNotice;
                }
            }
        }
    }
    if (symbols && analysis.flat.number != 0) {
        ReportSymbols(analysis.flat);
    }
    return status;
}

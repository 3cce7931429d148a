// SPDX-License-Identifier: MIT
#include "analysis/analysis.h"
#include "analysis/record_run.h"
#include "coff/coff.h"
#include "coff/names.h"
#include "flat/flat.h"
#include "object/object_image.h"

uint32_t SymbolRecordOffset(uint32_t index) {
    // Computed past 32 bits: wrapped, an offset past 4 GiB would name one inside the file.
    const uint64_t offset =
        uint64_t(ReadU32(FileHeader::PointerToSymbolTable)) + uint64_t(index) * IMAGE_SIZEOF_SYMBOL;
    return offset + IMAGE_SIZEOF_SYMBOL > 0x100000000ull ? SymbolPast4GiB
                                                         : static_cast<uint32_t>(offset);
}

bool RelocationTaken(FlatSection flat, const RelocationFacts& facts) {
    return facts.home == HomeFlatStart && facts.type == TargetOf(flat.target).coffAbsolute;
}

SymbolKind KindOfSymbol(uint32_t symbol) {
    if (!InObject(symbol, IMAGE_SIZEOF_SYMBOL)) {
        return SymbolPlain;
    }
    if (ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_WEAK_EXTERNAL) {
        return SymbolWeak;
    }
    // An undefined external symbol with a value is a common one: the value is its size.
    const bool undefined = ReadU16(symbol + Symbol::SectionNumber) == 0;
    if (undefined && ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_EXTERNAL &&
        ReadU32(symbol + Symbol::Value) != 0) {
        return SymbolCommon;
    }
    return SymbolPlain;
}

bool IsSectionSymbol(uint32_t symbol) {
    return InObject(symbol, IMAGE_SIZEOF_SYMBOL) &&
           ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_STATIC &&
           ObjectImage[symbol + Symbol::NumberOfAuxSymbols] != 0;
}

EnclosingSymbol FindEnclosingSymbol(FlatSection flat, uint32_t offset) {
    EnclosingSymbol best{false, false, 0, 0};
    if (flat.number == 0) {
        return best;
    }
    for (SymbolWalk walk = WalkSymbols(); NextSymbol(&walk);) {
        const uint32_t symbol = walk.record;
        const int32_t section = static_cast<int16_t>(ReadU16(symbol + Symbol::SectionNumber));
        const uint32_t value = ReadU32(symbol + Symbol::Value);
        // The first of equal values wins: compilers define a function before its labels. A
        // static symbol named with a leading dot, as sections are, names a section, not a
        // place in the code, whether or not it has its auxiliary record.
        const bool sectionName =
            NameBegins(SymbolName(symbol), ".") &&
            ObjectImage[symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_STATIC;
        if (section == static_cast<int32_t>(flat.number) && !IsSectionSymbol(symbol) &&
            !sectionName && value <= offset && (!best.found || value > best.value)) {
            const uint16_t derived =
                (ReadU16(symbol + Symbol::Type) & SymbolDerivedTypeMask) >> SymbolDerivedTypeShift;
            best = EnclosingSymbol{true, derived == IMAGE_SYM_DTYPE_FUNCTION, symbol, value};
        }
    }
    return best;
}

Finding RelocationFinding(FlatSection flat, const RelocationFacts& facts) {
    if (facts.home == HomeIndexPastTable || facts.home == HomeRecordOutside) {
        return FindingDamaged;
    }
    return RelocationTaken(flat, facts) ? FindingNone : FindingBadRelocation;
}

RelocationFacts JudgeRelocation(FlatSection flat, uint32_t index) {
    RelocationFacts facts{0, 0, 0, 0, HomeRecordOutside, 0, 0, 0};
    // The header is placed before any field of it is read. Its 40 bytes inside the file mean
    // that the file holds the 20 bytes of the file header too, whose fields are read below.
    if (flat.number == 0 || !InObject(flat.header, IMAGE_SIZEOF_SECTION_HEADER) ||
        !RecordInObject(ReadU32(flat.header + SectionHeader::PointerToRelocations), index,
                        IMAGE_SIZEOF_RELOCATION, &facts.record)) {
        return facts;
    }
    facts.fieldOffset = ReadU32(facts.record + Relocation::VirtualAddress);
    facts.symbolIndex = ReadU32(facts.record + Relocation::SymbolTableIndex);
    facts.type = ReadU16(facts.record + Relocation::Type);
    if (facts.symbolIndex >= ReadU32(FileHeader::NumberOfSymbols)) {
        facts.home = HomeIndexPastTable;
        return facts;
    }
    if (!RecordInObject(ReadU32(FileHeader::PointerToSymbolTable), facts.symbolIndex,
                        IMAGE_SIZEOF_SYMBOL, &facts.symbol)) {
        facts.home = HomeRecordOutside;
        return facts;
    }
    // SectionNumber is signed: 0 is an external symbol, -1 an absolute one, -2 a debug one.
    // None of them may pass for a section number, whatever n is.
    facts.sectionNumber = static_cast<int16_t>(ReadU16(facts.symbol + Symbol::SectionNumber));
    facts.value = ReadU32(facts.symbol + Symbol::Value);
    // The name and the storage class are not looked at: any symbol of the section at its
    // offset 0 (the section's own, or a label at its start) serves as its base.
    if (facts.sectionNumber == static_cast<int32_t>(flat.number)) {
        facts.home = facts.value == 0 ? HomeFlatStart : HomeFlatLabel;
    } else if (facts.sectionNumber == IMAGE_SYM_UNDEFINED) {
        facts.home = HomeExternal;
    } else if (facts.sectionNumber == IMAGE_SYM_ABSOLUTE) {
        facts.home = HomeAbsolute;
    } else if (facts.sectionNumber == IMAGE_SYM_DEBUG) {
        facts.home = HomeDebug;
    } else if (facts.sectionNumber > 0 &&
               facts.sectionNumber <= static_cast<int32_t>(ReadU16(FileHeader::NumberOfSections))) {
        facts.home = HomeOtherSection;
    } else {
        facts.home = HomeNoSection;
    }
    return facts;
}

namespace {

// One bit per symbol index that a record in the largest object read can have.
constexpr uint32_t SymbolCapacity = ObjectImageSize / IMAGE_SIZEOF_SYMBOL + 1;
unsigned char AuxiliaryBits[SymbolCapacity / 8 + 1];
// The indices below this are the marked object's: the bits from it on are left from an earlier
// object, or were never written, and are not read.
uint32_t AuxiliaryExtent;

}  // namespace

void MarkAuxiliaryRecords() {
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    // Only the bits of the records that lie in the file are cleared and marked: clearing the whole
    // area would cost more than the rest of a small object's report.
    // The last record's auxiliary records may run past the table's end, by 255 at the most.
    const uint32_t inFile = table < ObjectSize ? (ObjectSize - table) / IMAGE_SIZEOF_SYMBOL : 0;
    const uint32_t walked = count < inFile ? count : inFile;
    AuxiliaryExtent = walked + 256 < SymbolCapacity ? walked + 256 : SymbolCapacity;
    for (uint32_t b = 0; b <= AuxiliaryExtent / 8; ++b) {
        AuxiliaryBits[b] = 0;
    }
    for (SymbolWalk walk = WalkSymbols(); NextSymbol(&walk);) {
        // The index stays below the extent, and so within the area: the record lies in the file.
        for (uint32_t a = walk.index + 1; a < walk.next && a < AuxiliaryExtent; ++a) {
            AuxiliaryBits[a / 8] = static_cast<unsigned char>(AuxiliaryBits[a / 8] | 1u << a % 8);
        }
    }
}

bool IsAuxiliaryRecord(uint32_t index) {
    return index < AuxiliaryExtent && (AuxiliaryBits[index / 8] >> index % 8 & 1) != 0;
}

void TakeAsALinker(FlatSection flat, RelocationFacts* facts) {
    const bool inFlat = facts->home == HomeFlatStart || facts->home == HomeFlatLabel;
    if (inFlat && ObjectImage[facts->symbol + Symbol::StorageClass] == IMAGE_SYM_CLASS_SECTION) {
        facts->home = HomeFlatStart;
        facts->value = 0;
        return;
    }
    if (facts->home != HomeExternal || KindOfSymbol(facts->symbol) != SymbolWeak ||
        ObjectImage[facts->symbol + Symbol::NumberOfAuxSymbols] == 0) {
        return;
    }
    const uint32_t table = ReadU32(FileHeader::PointerToSymbolTable);
    const uint32_t count = ReadU32(FileHeader::NumberOfSymbols);
    uint32_t aux;
    uint32_t target;
    if (facts->symbolIndex + 1 >= count ||
        !RecordInObject(table, facts->symbolIndex + 1, IMAGE_SIZEOF_SYMBOL, &aux)) {
        return;
    }
    const uint32_t tag = ReadU32(aux + WeakExternal::TagIndex);
    if (tag >= count || IsAuxiliaryRecord(tag) ||
        !RecordInObject(table, tag, IMAGE_SIZEOF_SYMBOL, &target) ||
        static_cast<int16_t>(ReadU16(target + Symbol::SectionNumber)) !=
            static_cast<int32_t>(flat.number)) {
        return;
    }
    facts->value = ObjectImage[target + Symbol::StorageClass] == IMAGE_SYM_CLASS_SECTION
                       ? 0
                       : ReadU32(target + Symbol::Value);
    facts->home = facts->value == 0 ? HomeFlatStart : HomeFlatLabel;
}

namespace {

// Sets the finding of a refused relocation, and the damage when it is one.
void NoteRefusal(FlatSection flat, const RelocationFacts& facts, uint32_t index, Finding* finding,
                 Damage* damage) {
    *finding = RelocationFinding(flat, facts);
    if (facts.home == HomeIndexPastTable) {
        *damage = Damage{DamagedSymbolIndex,
                         0,
                         0,
                         index,
                         facts.symbolIndex,
                         ReadU32(FileHeader::NumberOfSymbols)};
    } else if (facts.home == HomeRecordOutside) {
        *damage = Damage{DamagedSymbol, SymbolRecordOffset(facts.symbolIndex), IMAGE_SIZEOF_SYMBOL,
                         index};
    }
}

// Whether the table can be built over the records as they are judged: nothing that the judgement
// of a later record or the run reads afterwards lies among them, as assemblers lay objects out:
// the records after the headers and the section's data, and before the symbol records. Every
// sum lies within the file, which ScanRelocations and CutCodeImage have required.
bool RecordsStandApart(FlatSection flat, uint32_t records, uint32_t count) {
    return records >= flat.header + IMAGE_SIZEOF_SECTION_HEADER &&
           records >= ReadU32(flat.header + SectionHeader::PointerToRawData) +
                          ReadU32(flat.header + SectionHeader::SizeOfRawData) &&
           records + count * IMAGE_SIZEOF_RELOCATION <= ReadU32(FileHeader::PointerToSymbolTable);
}

}  // namespace

RelocationScan ScanRelocations(FlatSection flat, Finding* finding, Damage* damage,
                               bool buildTable) {
    RelocationScan check{0, 0, 0, false, 0};
    if (flat.number == 0 || !InObject(flat.header, IMAGE_SIZEOF_SECTION_HEADER)) {
        *finding = FindingNoFlatSection;
        return check;
    }
    // The 16-bit count is used as it stands: the format's overflow form, for sections with more
    // relocations than it can count, is only reported, never applied.
    check.count = ReadU16(flat.header + SectionHeader::NumberOfRelocations);
    check.records = ReadU32(flat.header + SectionHeader::PointerToRelocations);
    check.firstRefused = check.count;
    if (check.count == 0) {
        return check;
    }
    if (!InObject(check.records, check.count * IMAGE_SIZEOF_RELOCATION)) {
        *finding = FindingDamaged;
        *damage =
            Damage{DamagedRelocations, check.records, check.count * IMAGE_SIZEOF_RELOCATION, 0};
        check.firstRefused = 0;
        return check;
    }
    check.overflowForm =
        check.count == RelocationCountOverflow &&
        (ReadU32(flat.header + SectionHeader::Characteristics) & IMAGE_SCN_LNK_NRELOC_OVFL) != 0;
    if (check.overflowForm) {
        check.overflowCount = ReadU32(check.records + Relocation::VirtualAddress);
    }

    // A relocation is judged by its type and its symbol alone, and nothing changes the object
    // while it is checked. Assemblers make nearly every relocation against the same symbol (the
    // section's own), so a record of the type taken that names the symbol of the last record
    // judged taken is taken without judging it again.
    //
    // Runs of such records are taken four a step (TakeRun); the last record goes the slow way.
    //
    // Building the table in the same pass, entry i goes to 4 * i as soon as record i is taken:
    // the records up to i have been read already, and a record not yet judged, from 10 * i on,
    // lies past every entry written. A refused record and those after it are left as they are.
    // Where anything read later lies among the records, the table is left to
    // BuildRelocationTable.
    buildTable = buildTable && RecordsStandApart(flat, check.records, check.count);
    const uint16_t absolute = static_cast<uint16_t>(TargetOf(flat.target).coffAbsolute);
    unsigned char* const area = ObjectImage + check.records;
    const unsigned char* const last = area + (check.count - 1) * IMAGE_SIZEOF_RELOCATION;
    uint64_t taken = 0;  // the SymbolTableIndex and Type a record must hold to be taken unjudged
    bool haveTaken = false;
    const unsigned char* record = area;
    unsigned char* entry = area;
    for (;;) {
        if (haveTaken && check.count > 4) {
            const unsigned char* const stop = last - 4 * IMAGE_SIZEOF_RELOCATION;
            if (buildTable) {
                TakeRun(&record, &entry, stop, taken, true);
            } else {
                TakeRun(&record, &entry, stop, taken, false);
            }
        }
        if (!haveTaken || LoadU32(record + Relocation::SymbolTableIndex) != uint32_t(taken) ||
            LoadU16(record + Relocation::Type) != absolute) {
            const uint32_t i = static_cast<uint32_t>(record - area) / IMAGE_SIZEOF_RELOCATION;
            const RelocationFacts facts = JudgeRelocation(flat, i);
            if (!RelocationTaken(flat, facts)) {
                NoteRefusal(flat, facts, i, finding, damage);
                check.firstRefused = i;
                return check;
            }
            // The records taken unjudged name the symbol of the last one judged, so only a judged
            // record can name another.
            check.oneSymbol =
                check.oneSymbol && (!haveTaken || facts.symbolIndex == uint32_t(taken));
            taken = TakenRecord(facts.symbolIndex, absolute);
            haveTaken = true;
        }
        if (buildTable) {
            StoreU32(entry, LoadU32(record));
        }
        if (record == last) {
            break;
        }
        record += IMAGE_SIZEOF_RELOCATION;
        entry += RelocationTableEntrySize;
    }
    check.tableBuilt = buildTable;
    return check;
}

TableArea BuildRelocationTable(const RelocationScan& check) {
    // Only a check that took every record of records that lie in the file, and at most as many
    // as the 16-bit count holds, gives a table: whatever else it is handed, nothing is written.
    if (check.count == 0 || check.count > RelocationCountFieldMax ||
        check.firstRefused != check.count ||
        !InObject(check.records, check.count * IMAGE_SIZEOF_RELOCATION)) {
        return TableArea{0, 0};
    }
    // Entry i goes to 4 * i, where the records up to i have been read already; the end value
    // at 4 * count still lies within the 10 * count bytes of the records. A scan that built the
    // entries as it went leaves only the end value to write.
    unsigned char* const area = ObjectImage + check.records;
    if (check.tableBuilt) {
        StoreU32(area + 4 * check.count, RelocationTableEnd);
        return TableArea{check.records, 4 * (check.count + 1)};
    }
    // Otherwise (a scan that built nothing, or records laid among what it reads), entry by
    // entry; nothing the loop stores is read again by it.
    static_assert(Relocation::VirtualAddress == 0);
    const unsigned char* const end = area + check.count * IMAGE_SIZEOF_RELOCATION;
    const unsigned char* from = area;
    unsigned char* to = area;
    for (; from != end; from += IMAGE_SIZEOF_RELOCATION, to += 4) {
        StoreU32(to, LoadU32(from));
    }
    StoreU32(to, RelocationTableEnd);
    return TableArea{check.records, 4 * (check.count + 1)};
}

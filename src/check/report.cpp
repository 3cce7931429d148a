#include "check/report.h"

#include "extract/analysis.h"
#include "extract/coff.h"
#include "extract/names.h"
#include "extract/object_image.h"
#include "report/diagnostic.h"
#include "report/text.h"
#include "run/messages.h"

namespace {

// The fields of the table in offset order, for the overlap test; at most one per relocation
// that a 16-bit count can hold.
uint32_t SortedFields[0xFFFF];

// A message of the converter as the report quotes it: without its line break.
void PutMessage(const char* message) {
    Put("\"");
    for (; *message != 0 && *message != '\r'; ++message) {
        const char text[2] = {*message, 0};
        Put(text);
    }
    Put("\"");
}

void PutPlural(uint32_t count, const char* one, const char* many) {
    PutDecimal(count);
    Put(" ");
    Put(count == 1 ? one : many);
}

void PutVerdict(const char* file, const char* message, unsigned status) {
    Put(file);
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
    const uint32_t size = ReadU32(header + SectionHeader::SizeOfRawData);
    PutPlural(size, "byte", "bytes");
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
        PutPlural(alignment, "byte", "bytes");
    }
    PutLine();
}

void PutCut(const CodeImage& code) {
    if (code.markerFound) {
        Put("  cut marker at ");
        PutHex(code.length);
        Put(": image of ");
    } else {
        Put("  no cut marker: the image is the whole section, ");
    }
    PutPlural(code.length, "byte", "bytes");
    PutLine();
}

// How many relocations the converter refuses; it stops at the first, the report counts them all.
uint32_t CountRefused(const Analysis& analysis) {
    const RelocationCheck& check = analysis.relocations;
    uint32_t refused = 0;
    for (uint32_t i = check.firstRefused; i < check.count; ++i) {
        refused += RelocationTaken(JudgeRelocation(analysis.flat, i)) ? 0 : 1;
    }
    return refused;
}

// Every relocation the converter refuses, in record order, one line each up to the limit.
uint32_t ReportRefusedRelocations(const char* file, const Analysis& analysis) {
    const RelocationCheck& check = analysis.relocations;
    uint32_t refused = 0;
    for (uint32_t i = check.firstRefused; i < check.count; ++i) {
        const RelocationFacts facts = JudgeRelocation(analysis.flat, i);
        if (RelocationTaken(facts)) {
            continue;
        }
        if (++refused <= ReportLineLimit) {
            PutRefusedRelocation(file, facts, check.overflowForm && i == 0);
        }
    }
    return refused;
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

void PutFieldLine(const char* file, uint32_t field) {
    Put(file);
    Put(":(.flat+");
    PutHex(field);
    Put("): ");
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

// The fields of a table the converter writes that a placer refuses or gets wrong: every field
// must lie wholly inside the image, and no two may share a byte, or the address is added twice.
uint32_t ReportPlacerFields(const char* file, const Analysis& analysis) {
    const RelocationCheck& check = analysis.relocations;
    const uint32_t length = analysis.code.length;
    uint32_t problems = 0;
    for (uint32_t i = 0; i < check.count && i < 0xFFFF; ++i) {
        const uint32_t field =
            ReadU32(check.records + i * IMAGE_SIZEOF_RELOCATION + Relocation::VirtualAddress);
        SortedFields[i] = field;
        if (length >= 4 && field <= length - 4) {
            continue;
        }
        if (++problems > ReportLineLimit) {
            continue;
        }
        PutFieldLine(file, field);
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
    const uint32_t count = check.count < 0xFFFF ? check.count : 0xFFFF;
    SortFields(count);
    for (uint32_t i = 1; i < count; ++i) {
        // Sorted, a field overlaps another exactly when it begins within the four bytes of the
        // field before it.
        if (SortedFields[i] - SortedFields[i - 1] >= 4) {
            continue;
        }
        if (++problems > ReportLineLimit) {
            continue;
        }
        PutFieldLine(file, SortedFields[i]);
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
        // Auxiliary records follow their symbol and are no symbols themselves.
        index += ObjectImage[symbol + Symbol::NumberOfAuxSymbols];
    }
    if (shown == 0) {
        Put("  no symbols of .flat");
        PutLine();
    }
}

}  // namespace

CheckStatus ReportUnreadable(const char* file, const char* message) {
    PutVerdict(file, message, 2);
    return CheckRefused;
}

CheckStatus ReportObject(const char* file, bool symbols) {
    const Analysis analysis = AnalyzeObject();
    const bool converts = analysis.finding == FindingNone;
    PutVerdict(file, converts ? (analysis.code.markerFound ? nullptr : MessageNoMarker)
                              : MessageOf(analysis.finding),
               converts ? (analysis.code.markerFound ? 0 : 1) : 2);
    CheckStatus status = converts ? (analysis.code.markerFound ? CheckConverts : CheckWarns)
                                  : CheckRefused;
    if (analysis.finding == FindingDamaged) {
        PutDamage(file, analysis.damage);
    }
    if (analysis.flat.number == 0) {
        return status;
    }
    PutSection(analysis);
    if (!analysis.codeReady) {
        if (symbols) {
            ReportSymbols(analysis.flat);
        }
        return status;
    }
    PutCut(analysis.code);

    const RelocationCheck& check = analysis.relocations;
    if (check.count == 0) {
        Put("  no relocations: an empty table file");
        PutLine();
    } else if (analysis.damage.record == DamagedRelocations) {
        Put("  ");
        PutPlural(check.count, "relocation", "relocations");
        Put(", their records outside the file");
        PutLine();
    } else {
        Put("  ");
        PutPlural(check.count, "relocation", "relocations");
        if (converts) {
            Put(": table of ");
            PutPlural(4 * (check.count + 1), "byte", "bytes");
        } else {
            Put(", ");
            PutDecimal(CountRefused(analysis));
            Put(" of them refused");
        }
        PutLine();
        if (check.overflowForm) {
            Put("  the overflow form: ");
            PutDecimal(check.overflowCount);
            Put(" relocations counted in the first record, which the converter reads as one");
            PutLine();
        }
        if (converts) {
            if (ReportPlacerFields(file, analysis) != 0) {
                status = CheckWarns;
            }
        } else {
            const uint32_t refused = ReportRefusedRelocations(file, analysis);
            PutMore(ReportLineLimit, refused, "refused relocations");
        }
    }
    if (symbols) {
        ReportSymbols(analysis.flat);
    }
    return status;
}

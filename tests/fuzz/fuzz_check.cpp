// SPDX-License-Identifier: MIT
// Fuzz target: peltrax-check's report against the converter's run and the fold's, on the same
// object bytes.
//
// The three programs run whole over the in-memory platform: the converter (its status, its
// message and the two files it leaves), the checker (its status and its report) and the fold (its
// status and the object it writes). The report must say what the converter did: its verdict line
// quotes the converter's message and status exactly; its facts give the image's and the table's
// sizes as the converter wrote them; its status is the converter's, or for a converted object 0
// exactly when the reference placer takes the table and no two fields overlap; and a converted
// object's diagnostics are, line for line, the ones a plain model of the section, the table and
// the symbol table gives, so that the report's one-pass shortcuts (the table judged plain in one
// pass, the records walked a run of one symbol at a time) answer as the long way does. What the
// report says of the fold, the fold does. A difference is a finding, as is any crash or sanitizer
// report.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "fake_kernel.h"
#include "finding.h"
#include "json_valid.h"
#include "peltrax_place.h"
#include "side_sections_model.h"
#include "symbol_walk.h"

namespace {

constexpr std::uint32_t CutMarker = 0x54554332;  // "2CUT", read as a little-endian word
// The most lines the report shows of one group of diagnostics before it says how many more.
constexpr std::uint32_t LineLimit = 20;

// The width of the fields of the input's table: 8 for an AMD64 COFF object, which peltrax64
// converts and the checker judges as peltrax64 does, and 4 for any other file, which peltrax reads.
std::uint32_t Width = 4;
// Whether the input is an ELF64 object, whose fold the report tells in the x86-64 target's texts.
bool ElfWide = false;

// A field of the table's width, at `at` of the bytes.
std::uint64_t FieldValue(const Bytes& bytes, std::uint32_t at) {
    return Width == 8
               ? std::uint64_t(GetU32(bytes, at)) | std::uint64_t(GetU32(bytes, at + 4)) << 32
               : GetU32(bytes, at);
}

// The verdict line the report must begin with, from what the converter printed and its status.
std::string Verdict(unsigned status, std::string message) {
    if (message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0) {
        message.resize(message.size() - 2);
    }
    if (status == 0) {
        return "in.obj: converts";
    }
    if (status == 1) {
        return "in.obj: converts with the warning \"" + message + "\" (status 1)";
    }
    return "in.obj: refused with \"" + message + "\" (status 2)";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    Require(at == text.size(), "the report ends inside a line");
    return lines;
}

bool StartsWith(const std::string& line, const std::string& start) {
    return line.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& line, const std::string& end) {
    return line.size() >= end.size() &&
           line.compare(line.size() - end.size(), end.size(), end) == 0;
}

// Moves `at` past `text` when the line holds it there; otherwise leaves `at` where it was.
bool ReadText(const std::string& line, std::size_t* at, const std::string& text) {
    if (line.compare(*at, text.size(), text) != 0) {
        return false;
    }
    *at += text.size();
    return true;
}

// Reads the decimal number at `at` and moves past it; false when no digit stands there.
bool ReadNumber(const std::string& line, std::size_t* at, std::uint32_t* value) {
    std::uint64_t number = 0;
    const std::size_t start = *at;
    for (; *at < line.size() && line[*at] >= '0' && line[*at] <= '9' && *at - start < 10; ++*at) {
        number = 10 * number + static_cast<unsigned>(line[*at] - '0');
    }
    *value = static_cast<std::uint32_t>(number);
    return *at != start && number <= 0xFFFFFFFF;
}

// The number that a fact line ends with, before " byte" or " bytes".
std::uint64_t TrailingBytes(const std::string& line) {
    const std::size_t word = line.rfind(' ');
    const std::size_t number = line.rfind(' ', word - 1);
    Require(word != std::string::npos && number != std::string::npos, "a fact without a size");
    return std::stoull(line.substr(number + 1, word - number - 1));
}

// Whether the reference placer takes the table for the image, and no two fields share a byte.
// rawSize: the section's size before the cut; a field inside the image that holds an offset past
// the cut and inside the section points into data the image leaves out.
bool PlacesCleanly(Bytes code, const Bytes& table, bool markerFound, std::uint32_t rawSize) {
    const Bytes unplaced = code;
    if ((Width == 8 ? peltrax_place64(code.data(), code.size(), table.data(), table.size(),
                                      0x00007fff00000000ull)
                    : peltrax_place(code.data(), code.size(), table.data(), table.size(),
                                    0x00400000)) != PELTRAX_PLACED) {
        return false;
    }
    for (std::size_t at = 0; at + 4 < table.size(); at += 4) {
        const std::uint64_t target = FieldValue(unplaced, peltrax_read32(table.data() + at));
        // At the cut or into the marker's four bytes is the image's end: no data left out.
        if (markerFound && target >= code.size() + 4 && target < rawSize) {
            return false;
        }
    }
    std::vector<std::uint32_t> fields;
    for (std::size_t at = 0; at + 4 < table.size(); at += 4) {
        fields.push_back(peltrax_read32(table.data() + at));
    }
    std::sort(fields.begin(), fields.end());
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] - fields[i - 1] < Width) {
            return false;
        }
    }
    return true;
}

// The section the converter cut, read from the object's bytes by this target's own reading of
// the format, apart from the analysis it checks: the first section named ".flat", its size,
// and whether an aligned marker stands in its data. Only asked of an object the converter took,
// whose section lies in the file.
struct ModelCut {
    bool markerFound;
    std::uint32_t rawSize;
    std::uint32_t data;     // PointerToRawData
    std::uint32_t records;  // PointerToRelocations
    std::uint32_t count;    // NumberOfRelocations
};

ModelCut CutOf(const Bytes& object) {
    const std::uint32_t sections = GetU16(object, 2);
    const std::uint32_t table = 20 + GetU16(object, 16);
    for (std::uint32_t n = 0; n < sections; ++n) {
        const std::uint32_t header = table + 40 * n;
        static const char FlatName[8] = {'.', 'f', 'l', 'a', 't', 0, 0, 0};
        if (!std::equal(FlatName, FlatName + 8, object.begin() + header)) {
            continue;
        }
        const std::uint32_t rawSize = GetU32(object, header + 16);
        const std::uint32_t data = GetU32(object, header + 20);
        const std::uint32_t records = GetU32(object, header + 24);
        const std::uint32_t count = GetU16(object, header + 32);
        for (std::uint32_t at = 0; at + 4 <= rawSize; at += 4) {
            if (GetU32(object, data + at) == CutMarker) {
                return ModelCut{true, rawSize, data, records, count};
            }
        }
        return ModelCut{false, rawSize, data, records, count};
    }
    Require(false, "a converted object without a .flat section");
    return ModelCut{false, 0, 0, 0, 0};
}

// The symbol index that relocation `i` of the section names.
std::uint32_t SymbolNamed(const Bytes& object, const ModelCut& cut, std::uint32_t i) {
    return GetU32(object, cut.records + 10 * i + 4);
}

// Whether a relocation of the section the converter took names an auxiliary record: the checker
// warns of each. The converter took every record, so each lies in the file.
bool NamesAuxiliaryRecord(const Bytes& object, const ModelCut& cut) {
    const std::vector<bool> auxiliary = AuxiliaryRecords(object);
    for (std::uint32_t r = 0; r < cut.count; ++r) {
        const std::uint32_t index = SymbolNamed(object, cut, r);
        if (IsAuxiliary(auxiliary, index)) {
            return true;
        }
    }
    return false;
}

// A diagnostic line the report must hold. A placed one begins with "in.obj:(.flat+0xOFFSET): ",
// may then name the symbol the offset stands in (which this model leaves to the report), and ends
// with its text; any other is its text exactly.
struct ExpectedLine {
    bool placed;
    std::uint32_t offset;
    std::string text;
    // A line that names a section, which this model leaves to the report as it does a symbol:
    // the line begins with `start` and ends with `text`.
    std::string start = std::string();
};

std::string PlaceOf(std::uint32_t offset) {
    return "in.obj:(.flat+" + Hex(offset) + "): ";
}

bool Matches(const ExpectedLine& want, const std::string& line) {
    if (!want.start.empty()) {
        return line.size() > want.start.size() + want.text.size() && StartsWith(line, want.start) &&
               EndsWith(line, want.text);
    }
    if (!want.placed) {
        return line == want.text;
    }
    const std::string place = PlaceOf(want.offset);
    if (line.size() < place.size() + want.text.size() || !StartsWith(line, place) ||
        !EndsWith(line, want.text)) {
        return false;
    }
    // The symbol the offset stands in, if any: "in function NAME: " or "at NAME+0xN: ", the
    // name quoted, or told as outside the file.
    const std::string between =
        line.substr(place.size(), line.size() - place.size() - want.text.size());
    return between.empty() ||
           ((StartsWith(between, "in function ") || StartsWith(between, "at ")) &&
            EndsWith(between, ": "));
}

// The diagnostics of a converted object's report, as a plain model gives them from the object's
// bytes and the table the converter wrote, one record and one field at a time, in the report's
// order: a marker the cut does not take, or an image that the marker at the section's start
// leaves empty; every relocation that names an auxiliary record; then every field a placer
// refuses or gets wrong, first each field by itself in table order, then, in offset order, each
// one that shares a byte with the field before it. The relocations and the fields show 20 lines
// each at most, then how many more there are.
std::vector<ExpectedLine> ConvertedDiagnostics(const Bytes& object, const ModelCut& cut,
                                               std::uint32_t length, const Bytes& table) {
    std::vector<ExpectedLine> lines;
    if (!cut.markerFound) {
        for (std::uint64_t at = 1; at + 4 <= cut.rawSize; ++at) {
            if (at % 4 != 0 &&
                GetU32(object, static_cast<std::uint32_t>(cut.data + at)) == CutMarker) {
                lines.push_back(
                    {true, static_cast<std::uint32_t>(at),
                     "the cut marker '2CUT' stands at " + Hex(at) +
                         ", not at a multiple of 4, and the cut takes no other: the image holds it "
                         "and all that follows it; put align 4 (GNU as: .balign 4) before it"});
                break;
            }
        }
    } else if (length == 0 && cut.rawSize > 4) {
        lines.push_back({false, 0,
                         "in.obj:(.flat+0x0): the cut marker stands at the section's start: the "
                         "image is empty and leaves out what follows the marker (" +
                             Count(cut.rawSize - 4, "byte", "bytes") +
                             "); put the code before it (a linker script must place input .flat "
                             "sections before the marker, as flat.ld does)"});
    }

    // The table's entries are the records' fields, in record order, then the end value.
    const std::uint32_t count =
        table.empty() ? 0 : static_cast<std::uint32_t>(table.size() / 4 - 1);
    const std::vector<bool> auxiliary = AuxiliaryRecords(object);
    std::uint32_t named = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t symbol = SymbolNamed(object, cut, i);
        if (IsAuxiliary(auxiliary, symbol) && ++named <= LineLimit) {
            lines.push_back({false, 0,
                             "in.obj: relocation " + std::to_string(i) + " names symbol " +
                                 std::to_string(symbol) +
                                 ", an auxiliary record of the symbol before it, not a symbol: the "
                                 "object is damaged"});
        }
    }
    if (named > LineLimit) {
        lines.push_back({false, 0,
                         "  ... and " + std::to_string(named - LineLimit) +
                             " more relocations that name an auxiliary record"});
    }

    std::vector<std::uint32_t> fields;
    for (std::uint32_t i = 0; i < count; ++i) {
        fields.push_back(GetU32(table, 4 * i));
    }
    std::uint32_t problems = 0;
    auto problem = [&](std::uint32_t field, const std::string& text) {
        if (++problems <= LineLimit) {
            lines.push_back({true, field, text});
        }
    };
    const std::string end = Hex(length);
    for (const std::uint32_t field : fields) {
        if (std::uint64_t(field) + Width <= length) {
            // An offset of the image's end is an end pointer, and one outside the section may be
            // meant (label - 8): only one into the part the cut leaves out points at nothing.
            const std::uint64_t target = FieldValue(object, cut.data + field);
            if (cut.markerFound && target >= length + 4 && target < cut.rawSize) {
                problem(field, "field holds " + Hex(target) + ", past the cut at " + end +
                                   ": it points into data the image leaves out; keep what it "
                                   "points to before the marker");
            }
        } else if (field >= length) {
            problem(field, std::string(cut.markerFound ? "field at or after the cut at "
                                                       : "field at or after the image's end at ") +
                               end +
                               ": a placer refuses the table; keep absolute references before the "
                               "marker (data the compiler places after it, too)");
        } else {
            problem(field,
                    "field straddles the image's end at " + end +
                        ": a placer refuses the table; keep the whole field before the marker");
        }
    }
    std::vector<std::uint32_t> sorted = fields;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] == sorted[i - 1]) {
            problem(sorted[i], "field listed twice: placing adds the address to it twice");
        } else if (sorted[i] - sorted[i - 1] < Width) {
            problem(sorted[i], "field overlaps the field at " + Hex(sorted[i - 1]) +
                                   ": placing adds the address into both");
        }
    }
    if (problems > LineLimit) {
        lines.push_back(
            {false, 0, "  ... and " + std::to_string(problems - LineLimit) + " more fields"});
    }
    return lines;
}

// The report's diagnostics: every line after the verdict and the facts. The facts are indented;
// so is the line that says how many more lines a group holds, which is a diagnostic.
std::vector<std::string> Diagnostics(const std::vector<std::string>& lines) {
    std::size_t first = 1;
    while (first < lines.size() && StartsWith(lines[first], "  ") &&
           !StartsWith(lines[first], "  ... and ")) {
        ++first;
    }
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                    lines.end());
}

// Requires the report's diagnostics to be the model's, line for line; a difference prints both,
// so that a finding says which line the report got wrong.
void RequireDiagnostics(const std::vector<ExpectedLine>& want,
                        const std::vector<std::string>& got) {
    bool same = want.size() == got.size();
    for (std::size_t i = 0; same && i < want.size(); ++i) {
        same = Matches(want[i], got[i]);
    }
    if (!same) {
        std::fprintf(stderr, "the model's diagnostics:\n");
        for (const ExpectedLine& line : want) {
            std::fprintf(stderr, "  %s%s%s%s\n", line.placed ? PlaceOf(line.offset).c_str() : "",
                         line.start.c_str(),
                         line.placed          ? "[SYMBOL: ]"
                         : line.start.empty() ? ""
                                              : "[SECTION]",
                         line.text.c_str());
        }
        std::fprintf(stderr, "the report's diagnostics:\n");
        for (const std::string& line : got) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
    }
    Require(same, "a converted object's diagnostics are not the model's");
}

// The count line of a COFF object whose relocations the converter refuses:
// "  N relocation(s), R refused (F resolved by peltrax-fold, X that no load-address fix-up
// serves[, M over the cut marker]): the table file stays empty".
struct RefusedCount {
    bool found;
    std::uint32_t refused;
    std::uint32_t folded;
    std::uint32_t unserved;
    std::uint32_t overMarker;
};

RefusedCount ReadRefusedCount(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::size_t at = 0;
        std::uint32_t total;
        RefusedCount count{true, 0, 0, 0, 0};
        if (!ReadText(line, &at, "  ") || !ReadNumber(line, &at, &total) ||
            !(ReadText(line, &at, " relocations, ") || ReadText(line, &at, " relocation, ")) ||
            !ReadNumber(line, &at, &count.refused) || !ReadText(line, &at, " refused (")) {
            continue;
        }
        Require(ReadNumber(line, &at, &count.folded) &&
                    ReadText(line, &at, " resolved by peltrax-fold, ") &&
                    ReadNumber(line, &at, &count.unserved) &&
                    ReadText(line, &at, " that no load-address fix-up serves"),
                "a count of refused relocations that does not say what the fold does");
        if (ReadText(line, &at, ", ")) {
            Require(ReadNumber(line, &at, &count.overMarker) && count.overMarker != 0 &&
                        ReadText(line, &at, " over the cut marker"),
                    "a count of refused relocations with a part that is none");
        }
        Require(ReadText(line, &at, "): the table file stays empty") && at == line.size(),
                "a count of refused relocations that ends otherwise");
        Require(count.folded + count.unserved + count.overMarker == count.refused &&
                    count.refused <= total,
                "a count of refused relocations whose parts do not add up");
        return count;
    }
    return RefusedCount{false, 0, 0, 0, 0};
}

// The relocation line of an ELF object's report: "  no relocations", "  N relocation(s), K
// refused by peltrax-fold" or "  N relocation(s): peltrax-fold makes K of them the form peltrax
// takes and resolves R[, dropping D R_386_NONE]". None stands in a report of an ELF object
// refused as a whole.
struct ElfCount {
    enum { None, Refused, Folds } kind;
    std::uint32_t total;
    std::uint32_t kept;
    std::uint32_t resolved;
    std::uint32_t dropped;
};

ElfCount ReadElfCount(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line == "  no relocations") {
            return ElfCount{ElfCount::Folds, 0, 0, 0, 0};
        }
        std::size_t at = 0;
        ElfCount count{ElfCount::None, 0, 0, 0, 0};
        std::uint32_t refused;
        if (!ReadText(line, &at, "  ") || !ReadNumber(line, &at, &count.total) ||
            !(ReadText(line, &at, " relocations") || ReadText(line, &at, " relocation"))) {
            continue;
        }
        if (ReadText(line, &at, ", ") && ReadNumber(line, &at, &refused) &&
            ReadText(line, &at, " refused by peltrax-fold") && at == line.size()) {
            Require(refused != 0 && refused <= count.total, "a count of ELF refusals that is none");
            count.kind = ElfCount::Refused;
            return count;
        }
        if (ReadText(line, &at, ": peltrax-fold makes ") && ReadNumber(line, &at, &count.kept) &&
            ReadText(line, &at,
                     ElfWide ? " of them the form peltrax64 takes and resolves "
                             : " of them the form peltrax takes and resolves ") &&
            ReadNumber(line, &at, &count.resolved)) {
            if (ReadText(line, &at, ", dropping ")) {
                Require(ReadNumber(line, &at, &count.dropped) && count.dropped != 0 &&
                            ReadText(line, &at, ElfWide ? " R_X86_64_NONE" : " R_386_NONE"),
                        "an ELF count with a part that is none");
            }
            Require(at == line.size() && count.kept + count.resolved + count.dropped == count.total,
                    "an ELF count whose parts do not add up");
            count.kind = ElfCount::Folds;
            return count;
        }
    }
    return ElfCount{ElfCount::None, 0, 0, 0, 0};
}

// The beginning of the fold's line for an ELF object it folds, as far as the checker's relocation
// line gives it: the counts, up to the symbols.
std::string ElfFoldedLine(const ElfCount& count) {
    std::string line = std::string(ElfWide ? "in.obj: folded an ELF64 x86-64 object into COFF: "
                                           : "in.obj: folded an ELF32 i386 object into COFF: ") +
                       std::to_string(count.total) +
                       (count.total == 1 ? " relocation into " : " relocations into ") +
                       std::to_string(count.kept) + " (" + std::to_string(count.resolved) +
                       (count.resolved == 1 ? " relative one resolved" : " relative ones resolved");
    if (count.dropped != 0) {
        line += ", " + std::to_string(count.dropped) +
                (ElfWide ? " R_X86_64_NONE dropped" : " R_386_NONE dropped");
    }
    return line + "), ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const Bytes input(bytes, bytes + size);
    const bool elf = input.size() >= 4 && input[0] == 0x7F && input[1] == 'E' && input[2] == 'L' &&
                     input[3] == 'F';
    Width = !elf && input.size() >= 2 && GetU16(input, 0) == 0x8664 ? 8 : 4;
    ElfWide = elf && input.size() > 4 && input[4] == 2;
    fake::Reset();
    fake::files["in.obj"] = input;
    const fake::Result converted = Width == 8 ? fake::Run64("peltrax64 in.obj out.bin out.rel")
                                              : fake::Run("peltrax in.obj out.bin out.rel");
    const Bytes code = fake::files["out.bin"];
    const Bytes table = fake::files["out.rel"];
    Require(converted.exited && converted.status <= 2, "the converter's end");

    fake::Reset();
    fake::files["in.obj"] = input;
    const fake::Result checked = fake::RunCheck("peltrax-check in.obj");
    Require(checked.exited, "the checker returned");
    Require(fake::standardError.empty(), "the checker wrote to standard error");
    Require(fake::files["in.obj"] == input, "the checker changed the input");
    RequireText(checked.output);
    const std::vector<std::string> lines = Lines(checked.output);
    // The same report as data: one JSON document, whatever the object, with the text's status.
    for (const char* command :
         {"peltrax-check --format=json --table in.obj", "peltrax-check --format=sarif in.obj"}) {
        fake::Reset();
        fake::files["in.obj"] = input;
        const fake::Result data = fake::RunCheck(command);
        Require(data.exited && data.status == checked.status,
                "the report as data has another status than the text");
        Require(fake::standardError.empty(), "the report as data wrote to standard error");
        RequireJson(data.output, "the report as data is no JSON document");
    }
    Require(!lines.empty() && lines[0] == Verdict(converted.status, converted.output),
            "the verdict is not the converter's message and status");

    // The fold on the same bytes, and the converter on what it writes.
    fake::Reset();
    fake::files["in.obj"] = input;
    const fake::Result folded = fake::RunFold("peltrax-fold in.obj out.obj");
    Require(folded.exited && (folded.status == 0 || folded.status == 2), "the fold's end");
    const std::string foldReport = folded.output;
    fake::Result foldConverted{true, 2, ""};
    Bytes foldCode;
    if (folded.status == 0) {
        const Bytes output = fake::files["out.obj"];
        fake::Reset();
        fake::files["in.obj"] = output;
        // The fold writes an object of the input's machine, which one converter takes.
        foldConverted = output.size() >= 2 && GetU16(output, 0) == 0x8664
                            ? fake::Run64("peltrax64 in.obj out.bin out.rel")
                            : fake::Run("peltrax in.obj out.bin out.rel");
        foldCode = fake::files["out.bin"];
    }

    // A converted object's diagnostics, line for line. They are held before the status, which
    // follows from them: a fast path that misses a line shows here which line it missed.
    // The sections beside .flat: bytecode in place of code, which only the report's line names,
    // and constructors, told after the other diagnostics.
    const bool readAsCoff = !elf && converted.output != "Source file is not COFF.\r\n";
    const ModelSides sides = readAsCoff ? SidesOf(input) : ModelSides{};
    const ExpectedLine ltoLine{false, 0, LtoLineEnd(sides), LtoLineStart};
    if (converted.status != 2 && sides.lto != 0) {
        RequireDiagnostics({ltoLine}, Diagnostics(lines));
    } else if (converted.status != 2) {
        const ModelCut cut = CutOf(input);
        std::vector<ExpectedLine> want =
            ConvertedDiagnostics(input, cut, static_cast<std::uint32_t>(code.size()), table);
        if (sides.constructors) {
            want.push_back({false, 0, ConstructorsLineEnd(sides), ConstructorsLineStart});
        }
        RequireDiagnostics(want, Diagnostics(lines));
    }
    // An object of bytecode is refused by the fold, and by the checker, whatever the converter
    // does.
    if (sides.lto != 0) {
        Require(checked.status == 2, "an object of LTO bytecode is not refused");
        Require(folded.status == 2, "the fold took an object of LTO bytecode");
        bool named = false;
        for (const std::string& line : lines) {
            named = named || Matches(ltoLine, line);
        }
        Require(named, "the report does not name the LTO bytecode");
    }
    // The status: the converter's, but 1 for a converted object whose table a placer refuses, or
    // whose image the marker at the section's start leaves empty while data follows it.
    if (converted.status == 0 && sides.lto == 0) {
        const ModelCut cut = CutOf(input);
        const bool emptied = cut.markerFound && code.empty() && cut.rawSize > 4;
        Require(checked.status ==
                    (PlacesCleanly(code, table, cut.markerFound, cut.rawSize) && !emptied &&
                             !NamesAuxiliaryRecord(input, cut) && !sides.constructors
                         ? 0u
                         : 1u),
                "status 0 or 1 against the placer's answer, the image's size and the auxiliary "
                "records named");
    } else if (sides.lto == 0) {
        Require(checked.status == converted.status, "the status is not the converter's");
    }

    // What the report says of the fold: the lines that say the fold refuses the object as a
    // whole, or that it is damaged, which the fold refuses too.
    bool foldRefusalShown = false;
    bool damageShown = false;
    bool fixedAddressShown = false;
    bool findingShown = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        foldRefusalShown = foldRefusalShown ||
                           StartsWith(lines[i], "  peltrax-fold refuses the object: ") ||
                           StartsWith(lines[i], "  more than the 65,535 relocations");
        damageShown = damageShown || lines[i].find("the object is damaged") != std::string::npos;
        fixedAddressShown = fixedAddressShown ||
                            lines[i].find(
                                " against an absolute address (symbol index 0xffffffff, as GNU as "
                                "writes one): ") != std::string::npos;
        findingShown = findingShown || StartsWith(lines[i], "in.obj:");
    }
    if (!elf && sides.lto == 0 && converted.output == "No relocations found.\r\n") {
        const RefusedCount count = ReadRefusedCount(lines);
        Require(count.found, "refused relocations, and no count of them");
        // Every refused relocation is one the fold resolves, and nothing else stands in its way.
        if (count.folded == count.refused && !foldRefusalShown && !damageShown) {
            Require(folded.status == 0,
                    "the report says the fold resolves every refused relocation, and the fold "
                    "refuses the object");
            Require(foldConverted.status <= 1, "the converter refused the object the fold wrote");
        }
        // A relocation that no fix-up serves, or whose field lies over the marker, the fold
        // cannot resolve.
        if (count.unserved != 0 || count.overMarker != 0) {
            Require(folded.status == 2,
                    "the report names a relocation the fold cannot serve, and the fold took the "
                    "object");
        }
    }
    if (elf) {
        const ElfCount count = ReadElfCount(lines);
        if (count.kind == ElfCount::Refused || count.kind == ElfCount::None) {
            // Refused by relocation, or as a whole (the report names the finding, or reads the
            // file as COFF, being no ELF32 i386 object).
            Require(folded.status == 2,
                    "the report says the fold refuses the ELF object, and the fold took it");
        } else if (!foldRefusalShown && !damageShown && !findingShown) {
            Require(folded.status == 0,
                    "the report says the fold takes the ELF object, and the fold refused it");
            Require(StartsWith(foldReport, ElfFoldedLine(count)) &&
                        EndsWith(foldReport, " of .flat: out.obj\n"),
                    "the fold's counts of an ELF object are not the report's");
            Require(foldConverted.status <= 1, "the converter refused the object the fold wrote");
        }
    }

    // The facts: the image and the table as the converter wrote them; for an ELF object, the
    // image the converter writes from the COFF object the fold makes of it.
    bool cutShown = false;
    bool tableShown = false;
    std::size_t diagnostics = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        Require(!line.empty(), "an empty line");
        if (StartsWith(line, "  cut marker at ") || StartsWith(line, "  no cut marker: ")) {
            cutShown = true;
            Require(elf ? folded.status != 0 || TrailingBytes(line) == foldCode.size()
                        : TrailingBytes(line) == code.size(),
                    "the image size is not the code file's");
        } else if (line == "  no relocations: an empty table file") {
            tableShown = true;
            Require(table.empty(), "no relocations, but a table was written");
        } else if (StartsWith(line, "  ") &&
                   // A section's line holds its name, whose bytes the object chose.
                   !StartsWith(line, "  section ") &&
                   (line.find(" relocation: table of ") != std::string::npos ||
                    line.find(" relocations: table of ") != std::string::npos)) {
            tableShown = true;
            Require(TrailingBytes(line) == table.size(), "the table size is not the table file's");
        } else if (StartsWith(line, "in.obj:")) {
            ++diagnostics;
        }
    }
    // Of an object of bytecode, the report gives the section alone.
    Require(cutShown || code.empty() || sides.lto != 0,
            "an image was written, and the report gives no size");
    Require(converted.status == 2 || tableShown || sides.lto != 0,
            "a converted object's report gives no table");
    Require(diagnostics <= 1 + 2 * LineLimit, "more diagnostic lines than the limits allow");
    // A relative reference against GNU as's index -1 is a call to a fixed address to the report,
    // and damage to the converter, which reads no symbol there.
    if (converted.output == "Source file is damaged.\r\n" && sides.lto == 0) {
        Require(damageShown || fixedAddressShown,
                "a damaged object's report does not say what is damaged");
    }
    if (converted.output == "No relocations found.\r\n") {
        Require(diagnostics != 0, "a refused relocation is not named");
    }
    return 0;
}

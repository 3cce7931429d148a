// SPDX-License-Identifier: MIT
// Fuzz target: peltrax-check's report against the converter's run, on the same object bytes.
//
// Both programs run whole over the in-memory platform: the converter (its status, its message and
// the two files it leaves) and the checker (its status and its report). The report must say what
// the converter did: its verdict line quotes the converter's message and status exactly; its
// facts give the image's and the table's sizes as the converter wrote them; its status is the
// converter's, or for a converted object 0 exactly when the reference placer takes the table and
// no two fields overlap. A difference is a finding, as is any crash or sanitizer report.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "fake_kernel.h"
#include "finding.h"
#include "peltrax_place.h"

namespace {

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
    if (peltrax_place(code.data(), code.size(), table.data(), table.size(), 0x00400000) !=
        PELTRAX_PLACED) {
        return false;
    }
    for (std::size_t at = 0; at + 4 < table.size(); at += 4) {
        const std::uint32_t target =
            peltrax_read32(unplaced.data() + peltrax_read32(table.data() + at));
        if (markerFound && target > code.size() && target < rawSize) {
            return false;
        }
    }
    std::vector<std::uint32_t> fields;
    for (std::size_t at = 0; at + 4 < table.size(); at += 4) {
        fields.push_back(peltrax_read32(table.data() + at));
    }
    std::sort(fields.begin(), fields.end());
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] - fields[i - 1] < 4) {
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
            if (GetU32(object, data + at) == 0x54554332) {  // "2CUT"
                return ModelCut{true, rawSize, records, count};
            }
        }
        return ModelCut{false, rawSize, records, count};
    }
    Require(false, "a converted object without a .flat section");
    return ModelCut{false, 0, 0, 0};
}

// Whether a relocation of the section the converter took names an auxiliary record, walking the
// symbol table from its first record as the records lie: the checker warns of each. The
// converter took every record, so each lies in the file.
bool NamesAuxiliaryRecord(const Bytes& object, const ModelCut& cut) {
    const std::uint64_t table = GetU32(object, 8);
    const std::uint64_t count = GetU32(object, 12);
    std::vector<bool> auxiliary;
    for (std::uint64_t i = 0; i < count && table + 18 * (i + 1) <= object.size();) {
        const unsigned aux = object[table + 18 * i + 17];
        auxiliary.resize(i + 1 + aux, false);
        for (unsigned a = 1; a <= aux; ++a) {
            auxiliary[i + a] = true;
        }
        i += 1 + aux;
    }
    for (std::uint32_t r = 0; r < cut.count; ++r) {
        const std::uint32_t index = GetU32(object, cut.records + 10 * r + 4);
        if (index < auxiliary.size() && auxiliary[index]) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const Bytes input(bytes, bytes + size);
    fake::Reset();
    fake::files["in.obj"] = input;
    const fake::Result converted = fake::Run("peltrax in.obj out.bin out.rel");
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
    Require(!lines.empty() && lines[0] == Verdict(converted.status, converted.output),
            "the verdict is not the converter's message and status");

    // The status: the converter's, but 1 for a converted object whose table a placer refuses, or
    // whose image the marker at the section's start leaves empty while data follows it.
    if (converted.status == 0) {
        const ModelCut cut = CutOf(input);
        const bool emptied = cut.markerFound && code.empty() && cut.rawSize > 4;
        Require(checked.status == (PlacesCleanly(code, table, cut.markerFound, cut.rawSize) &&
                                           !emptied && !NamesAuxiliaryRecord(input, cut)
                                       ? 0u
                                       : 1u),
                "status 0 or 1 against the placer's answer, the image's size and the auxiliary "
                "records named");
    } else {
        Require(checked.status == converted.status, "the status is not the converter's");
    }

    // An ELF object's facts are those of the COFF object the fold makes of it: its image is
    // the one the converter writes from that.
    const bool elf = input.size() >= 4 && input[0] == 0x7F && input[1] == 'E' && input[2] == 'L' &&
                     input[3] == 'F';
    bool elfFolded = false;
    Bytes elfCode;
    if (elf) {
        fake::Reset();
        fake::files["in.obj"] = input;
        elfFolded = fake::RunFold("peltrax-fold in.obj out.obj").status == 0;
        if (elfFolded) {
            const Bytes folded = fake::files["out.obj"];
            fake::Reset();
            fake::files["in.obj"] = folded;
            fake::Run("peltrax in.obj out.bin out.rel");
            elfCode = fake::files["out.bin"];
        }
    }

    // The facts: the image and the table as the converter wrote them.
    bool cutShown = false;
    bool tableShown = false;
    bool damageShown = false;
    std::size_t diagnostics = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        Require(!line.empty(), "an empty line");
        if (StartsWith(line, "  cut marker at ") || StartsWith(line, "  no cut marker: ")) {
            cutShown = true;
            Require(elf ? !elfFolded || TrailingBytes(line) == elfCode.size()
                        : TrailingBytes(line) == code.size(),
                    "the image size is not the code file's");
        } else if (line == "  no relocations: an empty table file") {
            tableShown = true;
            Require(table.empty(), "no relocations, but a table was written");
        } else if (StartsWith(line, "  ") &&
                   (line.find(" relocation: table of ") != std::string::npos ||
                    line.find(" relocations: table of ") != std::string::npos)) {
            tableShown = true;
            Require(TrailingBytes(line) == table.size(), "the table size is not the table file's");
        } else if (StartsWith(line, "in.obj:")) {
            ++diagnostics;
        }
        damageShown = damageShown || line.find("the object is damaged") != std::string::npos;
    }
    Require(cutShown || code.empty(), "an image was written, and the report gives no size");
    Require(converted.status == 2 || tableShown, "a converted object's report gives no table");
    Require(diagnostics <= 1 + 2 * 20, "more diagnostic lines than the limits allow");
    if (converted.output == "Source file is damaged.\r\n") {
        Require(damageShown, "a damaged object's report does not say what is damaged");
    }
    if (converted.output == "No relocations found.\r\n") {
        Require(diagnostics != 0, "a refused relocation is not named");
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// Fuzz target: the fold on object bytes held in memory, COFF and ELF. Whatever the bytes, the
// fold ends with status 0 or 2, never reads past the bytes read (under AddressSanitizer the rest
// of the area is poisoned), changes nothing on a refusal and leaves no file behind; what it
// writes, the converter takes with status 0 or 1, and folding it again changes nothing. For a COFF
// object, what it does with each relocation is held against a plain model that judges the
// records one at a time: the fold's own walk goes over the records the converter took four at a
// step, and must still keep each of them as it stands, retarget or resolve the others by their
// type, say so in its line, and refuse the object when any record names an auxiliary record.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "fake_kernel.h"
#include "finding.h"
#include "json_valid.h"
#include "object/object_image.h"
#include "side_sections_model.h"
#include "symbol_walk.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FOLD_FUZZ_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FOLD_FUZZ_POISON 1
#endif
#ifdef FOLD_FUZZ_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Runs a routine of the tool on one input file; under AddressSanitizer the area beyond the
// file's bytes is poisoned from the moment the tool could have read them.
fake::Result RunOn(const Bytes& input, bool fold) {
#ifdef FOLD_FUZZ_POISON
    ASAN_UNPOISON_MEMORY_REGION(ObjectImage, sizeof ObjectImage);
#endif
    fake::Reset();
    fake::files["in.obj"] = input;
#ifdef FOLD_FUZZ_POISON
    const std::size_t size = input.size() < ObjectImageSize ? input.size() : ObjectImageSize;
    ASAN_POISON_MEMORY_REGION(ObjectImage + size, sizeof ObjectImage - size);
#endif
    // The converter of the object's machine: peltrax64 for an AMD64 one, peltrax for any other.
    const bool amd64 = input.size() >= 2 && (input[0] | input[1] << 8) == 0x8664;
    const fake::Result result = fold    ? fake::RunFold("peltrax-fold in.obj out.obj")
                                : amd64 ? fake::Run64("peltrax64 in.obj out.bin out.rel")
                                        : fake::Run("peltrax in.obj out.bin out.rel");
#ifdef FOLD_FUZZ_POISON
    ASAN_UNPOISON_MEMORY_REGION(ObjectImage, sizeof ObjectImage);
#endif
    return result;
}

// What the fold must do with one relocation record of .flat, as far as the record and the symbol
// it names tell, without the tool's code.
enum class Fate {
    Keep,      // the absolute type (IMAGE_REL_I386_DIR32, IMAGE_REL_AMD64_ADDR64) against a
               // symbol of .flat at value 0: the converter takes it
    Retarget,  // any other of that type: pointed at the section's start, if the fold serves it
    Resolve,   // IMAGE_REL_I386_REL32; IMAGE_REL_AMD64_REL32 to REL32_5 and ADDR32NB: resolved,
               // if the fold serves it at all
    Refuse,    // any other type, or a symbol that is an auxiliary record: refused
};

// The fold's work on a COFF object, by this target's own reading of the format: the first
// section named ".flat", the records the fold judges (in the overflow form, all but the first,
// which holds their count) and each one's fate, judged one at a time.
struct FoldModel {
    bool read = false;  // the section and the records lie in the file: the model applies
    bool overflowForm = false;
    std::uint32_t header = 0;   // the section header's offset
    std::uint32_t records = 0;  // PointerToRelocations
    std::uint32_t first = 0;    // the records judged, from first to end
    std::uint32_t end = 0;
    std::vector<Fate> fates;  // from first on
    std::uint32_t kept = 0, retargeted = 0, resolved = 0, refused = 0;
    bool namesAuxiliary = false;
    std::uint32_t absolute = 6;  // the absolute type of the object's machine
    std::uint32_t base = 0;      // the symbol that retargeted records must name
    bool baseAdded = false;  // it is added at the table's end: the object has no symbol of .flat
                             // at value 0
};

FoldModel ModelFold(const Bytes& in) {
    FoldModel model;
    const std::uint64_t n = in.size();
    if (n < 20 || n > ObjectImageSize || (GetU16(in, 0) != 0x014C && GetU16(in, 0) != 0x8664)) {
        return model;
    }
    const bool amd64 = GetU16(in, 0) == 0x8664;
    model.absolute = amd64 ? 1 : 6;
    const std::uint32_t sections = GetU16(in, 2);
    const std::uint64_t sectionTable = 20 + GetU16(in, 16);
    std::uint32_t number = 0;
    for (std::uint32_t k = 1; k <= sections && number == 0; ++k) {
        const std::uint64_t at = sectionTable + 40 * (k - 1);
        if (at + 40 > n) {
            return model;
        }
        if (std::memcmp(in.data() + at, ".flat\0\0\0", 8) == 0) {
            model.header = static_cast<std::uint32_t>(at);
            number = k;
        }
    }
    if (number == 0) {
        return model;
    }
    const std::uint32_t count = GetU16(in, model.header + 32);
    model.records = GetU32(in, model.header + 24);
    model.overflowForm = count == 0xFFFF && (GetU32(in, model.header + 36) & 0x01000000) != 0;
    model.first = model.overflowForm ? 1 : 0;
    model.end = count;
    if (model.overflowForm) {
        if (std::uint64_t(model.records) + 10 > n) {
            return model;
        }
        model.end = GetU32(in, model.records);
    }
    if (model.end < model.first || std::uint64_t(model.records) + 10ull * model.end > n) {
        return model;
    }
    model.read = true;

    const std::uint64_t symbols = GetU32(in, 8);
    const std::uint64_t symbolCount = GetU32(in, 12);
    const std::vector<bool> auxiliary = AuxiliaryRecords(in);
    // A symbol of .flat: SectionNumber is signed, and no negative one names a section.
    auto ofFlat = [&](std::uint64_t symbol) {
        return static_cast<std::int16_t>(GetU16(in, static_cast<std::uint32_t>(symbol + 12))) ==
               static_cast<std::int32_t>(number);
    };
    for (std::uint32_t i = model.first; i < model.end; ++i) {
        const std::uint32_t record = model.records + 10 * i;
        const std::uint32_t index = GetU32(in, record + 4);
        const std::uint32_t type = GetU16(in, record + 8);
        const std::uint64_t symbol = symbols + 18ull * index;
        const bool inFile = index < symbolCount && symbol + 18 <= n;
        Fate fate = Fate::Refuse;
        if (inFile && IsAuxiliary(auxiliary, index)) {
            model.namesAuxiliary = true;
        } else if (inFile && type == model.absolute && ofFlat(symbol) &&
                   GetU32(in, static_cast<std::uint32_t>(symbol + 8)) == 0) {
            fate = Fate::Keep;
        } else if (type == model.absolute) {
            fate = Fate::Retarget;
        } else if (amd64 ? type >= 3 && type <= 9 : type == 20) {
            fate = Fate::Resolve;
        }
        model.fates.push_back(fate);
        model.kept += fate == Fate::Keep;
        model.retargeted += fate == Fate::Retarget;
        model.resolved += fate == Fate::Resolve;
        model.refused += fate == Fate::Refuse;
    }

    // The first symbol of .flat at value 0, walking the table as its records lie; without one,
    // the fold adds one after the last.
    model.base = static_cast<std::uint32_t>(symbolCount);
    model.baseAdded = true;
    for (std::uint64_t i = 0; i < symbolCount && symbols + 18 * (i + 1) <= n;
         i += 1 + in.at(symbols + 18 * i + 17)) {
        if (ofFlat(symbols + 18 * i) &&
            GetU32(in, static_cast<std::uint32_t>(symbols + 18 * i + 8)) == 0) {
            model.base = static_cast<std::uint32_t>(i);
            model.baseAdded = false;
            break;
        }
    }
    model.baseAdded = model.baseAdded && model.retargeted != 0;
    return model;
}

// The line the fold prints for a COFF object it takes, by the model.
std::string FoldLine(const FoldModel& model) {
    const std::uint32_t total = model.end - model.first;
    if (model.retargeted == 0 && model.resolved == 0 && !model.overflowForm) {
        return "in.obj: nothing to fold: " + Count(total, "relocation", "relocations") +
               (model.absolute == 1 ? " in the form peltrax64 takes: out.obj\n"
                                    : " in the form peltrax takes: out.obj\n");
    }
    return "in.obj: folded " + std::to_string(total) +
           (total == 1 ? " relocation into " : " relocations into ") +
           std::to_string(model.kept + model.retargeted) + " (" + std::to_string(model.resolved) +
           (model.resolved == 1 ? " relative one resolved, " : " relative ones resolved, ") +
           std::to_string(model.retargeted) + " against labels pointed at the section's start)" +
           (model.baseAdded ? ", 1 symbol added" : "") +
           (model.overflowForm ? ", the count's overflow form made plain" : "") + ": out.obj\n";
}

// The relocation records of the object the fold wrote, against the model: in record order, each
// record kept as it stood, each retargeted one at its field against the base symbol, each
// resolved one gone; the count is theirs, and what follows them of the records' old place is
// cleared.
void RequireFoldedRecords(const Bytes& in, const Bytes& out, const FoldModel& model) {
    const std::uint32_t count = model.kept + model.retargeted;
    Require(GetU16(out, model.header + 32) == count, "the folded count is not the model's");
    Require(count != 0 || GetU32(out, model.header + 24) == 0,
            "a folded section without records still points at them");
    Require(!model.overflowForm || (GetU32(out, model.header + 36) & 0x01000000) == 0,
            "the overflow form's flag was left");
    std::uint32_t written = 0;
    for (std::uint32_t i = model.first; i < model.end; ++i) {
        const Fate fate = model.fates[i - model.first];
        const std::uint32_t from = model.records + 10 * i;
        const std::uint32_t to = model.records + 10 * written;
        if (fate == Fate::Keep) {
            Require(std::equal(in.begin() + from, in.begin() + from + 10, out.begin() + to),
                    "a record the converter takes was not kept as it stood");
        } else if (fate == Fate::Retarget) {
            Require(GetU32(out, to) == GetU32(in, from) && GetU32(out, to + 4) == model.base &&
                        GetU16(out, to + 8) == model.absolute,
                    "a retargeted record does not name the base symbol at its field");
        } else {
            continue;
        }
        ++written;
    }
    for (std::uint32_t at = model.records + 10 * count; at < model.records + 10 * model.end; ++at) {
        Require(out.at(at) == 0, "a record no longer counted was left in place");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const Bytes input(bytes, bytes + size);
    const bool elf = input.size() >= 4 && input[0] == 0x7F && input[1] == 'E' && input[2] == 'L' &&
                     input[3] == 'F';
    const FoldModel model = elf ? FoldModel{} : ModelFold(input);
    // Whether the converter takes the object as it stands, asked before the fold runs, so that
    // the files the fold leaves are the ones looked at below.
    const bool converts = model.read && RunOn(input, false).status != 2;

    // The fold's lines as one JSON document, whatever the object, run before the one whose files
    // are looked at below.
    fake::Reset();
    fake::files["in.obj"] = input;
    const fake::Result data = fake::RunFold("peltrax-fold --format=json in.obj out.obj");
    RequireJson(data.output, "the fold's document is no JSON document");

    const fake::Result folded = RunOn(input, true);
    Require(folded.exited && (folded.status == 0 || folded.status == 2), "fold status");
    Require(data.status == folded.status, "the fold's document has another status");
    Require(fake::files["in.obj"] == input, "the input was changed");
    Require(fake::standardError.empty(), "the fold wrote to standard error");
    // A record that names an auxiliary record names no symbol: the fold refuses the object,
    // wherever the record stands among the ones the converter took.
    Require(!model.namesAuxiliary || folded.status == 2,
            "a relocation names an auxiliary record, and the fold took the object");
    // An object of GCC's LTO bytecode holds no code, whatever the converter makes of .flat.
    const ModelSides sides = elf || !model.read ? ModelSides{} : SidesOf(input);
    Require(sides.lto == 0 || folded.status == 2, "the fold took an object of LTO bytecode");
    if (converts && !model.overflowForm && !model.namesAuxiliary && sides.lto == 0) {
        // An object the converter takes as it stands is folded into itself.
        Require(model.kept == model.end, "the converter took a record the model does not keep");
        Require(folded.status == 0, "the fold refused an object the converter takes");
    }
    if (folded.status == 2) {
        Require(fake::files.size() == 1, "a refusal left a file behind");
        return 0;
    }
    Require(fake::files.size() == 2 && fake::files.count("out.obj") == 1,
            "the fold left a file other than its output");
    const Bytes output = fake::files["out.obj"];
    const std::string report = folded.output;
    // An ELF object becomes a COFF object of its own size; a COFF object keeps its records.
    Require(elf || output.size() == input.size() || output.size() == input.size() + 18,
            "the output is neither the input's size nor one symbol more");
    Require(output.size() <= ObjectImageSize, "the output is larger than the converter reads");

    // What the fold did with each COFF relocation: every record it judges is kept, retargeted or
    // resolved by its type and symbol alone, or the fold would have refused the object.
    if (!elf && model.read) {
        Require(!model.namesAuxiliary && model.refused == 0,
                "the fold took a relocation of a type it does not serve, or one that names an "
                "auxiliary record");
        // Constructors that nothing runs are told after the line, naming their section.
        const std::string line = FoldLine(model);
        const std::string start = line + ConstructorsLineStart;
        const std::string end = ConstructorsLineEnd(sides) + "\n";
        Require(sides.constructors
                    ? report.size() > start.size() + end.size() &&
                          report.compare(0, start.size(), start) == 0 &&
                          report.compare(report.size() - end.size(), end.size(), end) == 0
                    : report == line,
                "the fold's line is not the model's");
        Require(output.size() == input.size() + (model.baseAdded ? 18 : 0),
                "the folded object's size is not the model's");
        if (model.retargeted == 0 && model.resolved == 0 && !model.overflowForm) {
            Require(output == input, "an object with nothing to fold was changed");
        } else {
            RequireFoldedRecords(input, output, model);
        }
    }

    const fake::Result converted = RunOn(output, false);
    Require(converted.status == 0 || converted.status == 1,
            "the converter refused a folded object");

    const fake::Result again = RunOn(output, true);
    Require(again.status == 0, "a folded object was refused");
    Require(fake::files["out.obj"] == output, "folding a folded object changed it");
    return 0;
}

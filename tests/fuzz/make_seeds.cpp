// SPDX-License-Identifier: MIT
// Writes the seed objects of the object targets (fuzz_extract, fuzz_check): the minimal object and
// one variant for each path through the run and through peltrax-check's report, so that the
// fuzzer starts from every branch; with "fold", the fold target's: one for each thing the fold
// does to a relocation; with "elf", the ELF target's: the minimal ELF object and one for each
// kind of relocation and each thing that keeps an ELF object from being folded.
//   fuzz_make_seeds FOLDER [fold|elf]
#include <fstream>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "elf_fixture.h"

namespace {

void Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void WriteFoldSeeds(const std::string& folder) {
    // A label at 8 ("two") that DIR32 and REL32 records name, beside the section's own symbol.
    FixtureObject labels;
    labels.sections.push_back(FixtureSection{
        ".flat",
        Concat({Le32(0), Le32(0xFFFFFFFC), Le32(0), Text("2CUT")}),
        {FixtureRelocation{0, 1, 6}, FixtureRelocation{4, 1, 20}, FixtureRelocation{8, 0, 6}}});
    labels.symbols = {FixtureSymbol{".flat"}, FixtureSymbol{"two", 8}};
    Write(folder, "labels", BuildObject(labels));

    FixtureObject noBase = labels;
    noBase.symbols = {FixtureSymbol{"one", 4}, FixtureSymbol{"two", 8}};
    Write(folder, "no-base-symbol", BuildObject(noBase));

    FixtureObject refused = labels;
    refused.sections.push_back(FixtureSection{".data", Text("data"), {}});
    refused.symbols.push_back(FixtureSymbol{".data", 0, 2});
    refused.symbols.push_back(FixtureSymbol{"_puts", 0, 0, 2});
    refused.sections[0].relocations.push_back({0, 2, 6});
    refused.sections[0].relocations.push_back({4, 3, 20});
    refused.sections[0].relocations.push_back({8, 1, 7});
    Write(folder, "refused", BuildObject(refused));

    // The overflow form: 0xFFFF in the count, the real count with itself in the first record.
    FixtureObject overflow = labels;
    overflow.sections[0].relocations.insert(overflow.sections[0].relocations.begin(), {4, 0, 0});
    Bytes bytes = BuildObject(overflow);
    PutU16(bytes, 20 + Fixture::NumberOfRelocations, 0xFFFF);
    bytes.at(20 + 39) |= 0x01;  // IMAGE_SCN_LNK_NRELOC_OVFL, in the characteristics' top byte
    Write(folder, "overflow-form", bytes);

    // The machine field alone: the file header is cut short, and nothing past it may be read.
    Write(folder, "machine-only", Bytes{0x4C, 0x01});
}

void WriteElfSeeds(const std::string& folder) {
    Write(folder, "minimal", BuildElf(MinimalElf()));
    // Every kind of relocation the reader judges, against each kind of symbol.
    ElfFixture kinds = MinimalElf();
    kinds.sections[0].data = Bytes(64, 0);
    kinds.sections.push_back(ElfFixtureSection{".data", 1, 3, 4, Le32(0)});
    kinds.symbols.push_back(ElfFixtureSymbol{"label", 0x20, 1, 0});
    kinds.symbols.push_back(ElfFixtureSymbol{"puts", 0, 0, 0x10});
    kinds.symbols.push_back(ElfFixtureSymbol{"data", 0, 2, 0x11});
    kinds.symbols.push_back(ElfFixtureSymbol{"common", 4, 0xFFF2, 0x11});
    const unsigned char types[] = {1, 2, 4, 0, 9, 10, 20, 22, 37, 8, 200};
    for (unsigned i = 0; i < sizeof types; ++i) {
        kinds.relocations.push_back(ElfFixtureRelocation{4 * i, 1 + i % 6, types[i]});
    }
    Write(folder, "kinds", BuildElf(kinds));
    ElfFixture nobits = MinimalElf();
    nobits.sections[0].type = 8;
    nobits.sections[0].size = 32;
    Write(folder, "nobits", BuildElf(nobits));
    ElfFixture rela = MinimalElf();
    rela.relocationType = 4;
    Write(folder, "rela", BuildElf(rela));
    ElfFixture group = MinimalElf();
    group.sections[0].flags |= 0x200;
    Write(folder, "group", BuildElf(group));
    ElfFixture noFlat = MinimalElf();
    noFlat.sections[0].name = ".text";
    Write(folder, "no-flat", BuildElf(noFlat));
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[2]) == "fold") {
        WriteFoldSeeds(argv[1]);
        return 0;
    }
    if (argc == 3 && std::string(argv[2]) == "elf") {
        WriteElfSeeds(argv[1]);
        return 0;
    }
    if (argc != 2) {
        return 2;
    }
    const std::string folder = argv[1];
    Write(folder, "minimal", BuildObject(MinimalObject()));

    FixtureObject third = MinimalObject();
    third.optionalHeaderSize = 28;
    third.sections.insert(third.sections.begin(), {FixtureSection{".text", Bytes(8, 0x90), {}},
                                                   FixtureSection{".data", Text("data"), {}}});
    third.symbols[0].sectionNumber = 3;
    third.symbols.push_back(FixtureSymbol{"label", 0, 3, 2});
    third.sections[2].relocations.push_back({12, 1});
    Write(folder, "third-section", BuildObject(third));

    // The minimal object as an AMD64 one, its field an ADDR64 of 8 bytes: peltrax64 converts it;
    // with a REL32 it refuses it.
    FixtureObject amd64 = MinimalObject();
    amd64.machine = 0x8664;
    amd64.sections[0].data = Concat({Bytes{0xAA, 0xBB, 0xCC, 0xDD}, Words({0, 0}), Text("2CUT")});
    amd64.sections[0].relocations = {FixtureRelocation{4, 0, 1}};
    Write(folder, "amd64", BuildObject(amd64));
    amd64.sections[0].relocations.push_back({0, 0, 4});
    Write(folder, "amd64-relative", BuildObject(amd64));

    FixtureObject noMarker = MinimalObject();
    noMarker.sections[0].data = Text("abcdef2CUTxyz");
    Write(folder, "no-marker", BuildObject(noMarker));

    FixtureObject relative = MinimalObject();
    relative.sections[0].relocations.push_back({8, 0, 0x14});
    Write(folder, "relative-relocation", BuildObject(relative));

    FixtureObject many = MinimalObject();
    many.sections[0].data = Bytes(64, 0);
    for (std::uint32_t at = 0; at < 64; at += 4) {
        many.sections[0].relocations.push_back({at});
    }
    Write(folder, "many-relocations", BuildObject(many));

    FixtureObject none = MinimalObject();
    none.sections[0].relocations.clear();
    none.symbols.clear();
    Write(folder, "no-relocations", BuildObject(none));

    // The paths of peltrax-check's report: what a placer refuses, each kind of refused target,
    // long names, a section symbol as ld -r leaves it, and damage.
    FixtureObject fields = MinimalObject();
    fields.sections[0].relocations = {{4}, {5}, {8}, {2}, {4}};
    Write(folder, "placer-fields", BuildObject(fields));

    // Fields that share bytes though each lies inside the image and all name one symbol: only
    // the report's test of each field against the one before it finds them.
    FixtureObject overlapping = MinimalObject();
    overlapping.sections[0].relocations = {{0}, {2}, {4}, {4}};
    Write(folder, "overlapping-fields", BuildObject(overlapping));

    // Runs of records naming one symbol, as the fast paths take them four at a step: a REL32
    // record inside the first step, which the converter must refuse; and a record past a run of
    // eight, naming an auxiliary record whose bytes read as a symbol of .flat at value 0 (the
    // converter takes it; the checker and the fold must not).
    FixtureObject inRun;
    inRun.sections.push_back(FixtureSection{".flat", Concat({Bytes(32, 0), Text("2CUT")}), {}});
    for (std::uint32_t at = 0; at < 32; at += 4) {
        inRun.sections[0].relocations.push_back(
            {at, 0, static_cast<std::uint16_t>(at == 8 ? 0x14 : 6)});
    }
    inRun.symbols = {FixtureSymbol{".flat"}};
    Write(folder, "relative-in-run", BuildObject(inRun));

    FixtureObject afterRun;
    afterRun.sections.push_back(FixtureSection{".flat", Concat({Bytes(40, 0), Text("2CUT")}), {}});
    for (std::uint32_t at = 0; at <= 32; at += 4) {
        afterRun.sections[0].relocations.push_back({at, at < 32 ? 2u : 1u});
    }
    afterRun.symbols = {FixtureSymbol{".flat"}, FixtureSymbol{"aux"}, FixtureSymbol{"base"}};
    FixtureLayout runLayout;
    Bytes auxiliary = BuildObject(afterRun, &runLayout);
    auxiliary[runLayout.symbolTable + 17] = 1;  // symbol 1 becomes the auxiliary record of symbol 0
    Write(folder, "auxiliary-after-run", auxiliary);

    // A record the converter takes that names an auxiliary record, before and after a REL32 the
    // fold resolves: the converter refuses the object for the REL32, the fold for the auxiliary
    // record, and the checker must tell both.
    FixtureObject beside;
    beside.sections.push_back(FixtureSection{".flat", Concat({Bytes(8, 0), Text("2CUT")}), {}});
    beside.symbols = {FixtureSymbol{".flat"}, FixtureSymbol{"aux"}};
    const std::vector<FixtureRelocation> orders[] = {{{0, 1, 6}, {4, 0, 0x14}},
                                                     {{4, 0, 0x14}, {0, 1, 6}}};
    const char* const orderNames[] = {"auxiliary-before-refused", "auxiliary-after-refused"};
    for (int order = 0; order < 2; ++order) {
        beside.sections[0].relocations = orders[order];
        FixtureLayout besideLayout;
        Bytes named = BuildObject(beside, &besideLayout);
        named[besideLayout.symbolTable + 17] = 1;
        Write(folder, orderNames[order], named);
    }

    FixtureObject targets = MinimalObject();
    targets.sections.push_back(FixtureSection{".rdata", Text("data"), {}});
    targets.symbols = {FixtureSymbol{".flat"},          FixtureSymbol{"", 0, 0, 2},
                       FixtureSymbol{"label", 4, 1, 6}, FixtureSymbol{"_x", 0, 2, 3},
                       FixtureSymbol{".data", 8, 1, 3}, FixtureSymbol{"aux", 0, 0, 0},
                       FixtureSymbol{"abs", 7, -1, 2},  FixtureSymbol{"dbg", 0, -2, 103}};
    targets.sections[0].relocations = {{0, 1, 0x14}, {4, 2},       {8, 3},    {12, 4},     {4, 6},
                                       {0, 7},       {4, 2, 0x14}, {4, 0, 7}, {4, 0, 0x99}};
    FixtureLayout layout;
    Bytes named = BuildObject(targets, &layout);
    // Symbol 1's name is "___chkstk_ms" in the string table; symbol 4 has one auxiliary record
    // (symbol 5), as a section's own symbol has.
    PutU32(named, layout.symbolTable + 18 + 4, 4);
    named[layout.symbolTable + 4 * 18 + 17] = 1;
    named.resize(named.size() - 4);
    const Bytes strings = Concat({Text("___chkstk_ms"), Bytes{0}});
    const Bytes size = Le32(static_cast<std::uint32_t>(strings.size() + 4));
    named.insert(named.end(), size.begin(), size.end());
    named.insert(named.end(), strings.begin(), strings.end());
    Write(folder, "refused-targets", named);

    Bytes pastTable = BuildObject(MinimalObject(), &layout);
    PutU32(pastTable, layout.relocations[0] + 4, 7);
    Write(folder, "damaged-symbol-index", pastTable);

    Bytes records = BuildObject(MinimalObject(), &layout);
    PutU32(records, layout.sectionTable + Fixture::PointerToRelocations, 0xFFFFFFF6);
    Write(folder, "damaged-relocations", records);

    // The overflow form's flag and count over records that the file does not hold.
    Bytes overflow = BuildObject(MinimalObject(), &layout);
    PutU16(overflow, layout.sectionTable + Fixture::NumberOfRelocations, 0xFFFF);
    PutU32(overflow, layout.sectionTable + 36, 0x61500020);
    Write(folder, "overflow-form", overflow);

    Bytes uninitialized = BuildObject(MinimalObject(), &layout);
    PutU32(uninitialized, layout.sectionTable + Fixture::PointerToRawData, 0);
    Write(folder, "no-data", uninitialized);
    return 0;
}

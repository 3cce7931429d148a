// SPDX-License-Identifier: MIT
// Writes the extraction target's seed objects: the minimal object and one variant for each path
// through the run, so that the fuzzer starts from every branch; with "fold", the fold target's:
// one for each thing the fold does to a relocation.
//   fuzz_make_seeds FOLDER [fold]
#include <fstream>
#include <string>

#include "coff_fixture.h"

namespace {

void Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void WriteFoldSeeds(const std::string& folder) {
    // A label at 8 ("two") that DIR32 and REL32 records name, beside the section's own symbol.
    FixtureObject labels;
    labels.sections.push_back(FixtureSection{
        ".flat", Concat({Le32(0), Le32(0xFFFFFFFC), Le32(0), Text("2CUT")}),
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
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[2]) == "fold") {
        WriteFoldSeeds(argv[1]);
        return 0;
    }
    if (argc != 2) {
        return 2;
    }
    const std::string folder = argv[1];
    Write(folder, "minimal", BuildObject(MinimalObject()));

    FixtureObject third = MinimalObject();
    third.optionalHeaderSize = 28;
    third.sections.insert(third.sections.begin(),
                          {FixtureSection{".text", Bytes(8, 0x90), {}},
                           FixtureSection{".data", Text("data"), {}}});
    third.symbols[0].sectionNumber = 3;
    third.symbols.push_back(FixtureSymbol{"label", 0, 3, 2});
    third.sections[2].relocations.push_back({12, 1});
    Write(folder, "third-section", BuildObject(third));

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
    return 0;
}

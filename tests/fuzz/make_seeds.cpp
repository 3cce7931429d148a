// Writes the extraction target's seed objects: the minimal object and one variant for each path
// through the run, so that the fuzzer starts from every branch.
//   fuzz_make_seeds FOLDER
#include <fstream>
#include <string>

#include "coff_fixture.h"

namespace {

void Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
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

// SPDX-License-Identifier: MIT
// Writes the benchmark's objects: a ".flat" section with `relocations` DIR32 fields spread over
// it and the cut marker in its last aligned word, the whole object exactly `size` bytes (or the
// small one: the minimal object of the tests). With amd64, the same object for peltrax64: the
// machine IMAGE_FILE_MACHINE_AMD64 and ADDR64 fields, so that both converters are measured on
// the same bytes.
//   bench_make_input OUT SIZE RELOCATIONS [amd64] | bench_make_input OUT small [amd64]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "coff_fixture.h"

int main(int argc, char** argv) {
    const bool amd64 = argc > 3 && std::string(argv[argc - 1]) == "amd64";
    const int words = amd64 ? argc - 1 : argc;
    const bool small = words == 3 && std::string(argv[2]) == "small";
    if (words != 4 && !small) {
        std::fprintf(stderr,
                     "usage: bench_make_input OUT SIZE RELOCATIONS [amd64] | OUT small [amd64]\n");
        return 2;
    }
    Bytes object;
    if (small) {
        object = BuildObject(MinimalObject());
    } else {
        const std::uint32_t size = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
        const std::uint32_t count = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0));
        // Header, one section header, the relocations, one symbol and the string table's size.
        const std::uint32_t overhead = 20 + 40 + 10 * count + 18 + 4;
        const std::uint32_t data = (size - overhead) & ~3u;
        if (size < overhead + 8 || count > 65535) {
            std::fprintf(stderr, "no room for that many relocations\n");
            return 2;
        }
        FixtureObject flat;
        flat.sections.push_back(FixtureSection{".flat", Bytes(data, 0x90), {}});
        Bytes& bytes = flat.sections[0].data;
        // Fields at a fixed stride, each holding an offset into the section, as code does.
        const std::uint32_t stride = ((data - 8) / (count == 0 ? 1 : count)) & ~3u;
        for (std::uint32_t i = 0; i < count; ++i) {
            PutU32(bytes, i * stride, (i * 7919u) % data);
            flat.sections[0].relocations.push_back({i * stride});
        }
        PutU32(bytes, data - 4, 0x54554332);  // "2CUT"
        flat.symbols.push_back(FixtureSymbol{".flat"});
        object = BuildObject(flat);
        object.resize(size, 0);  // the rounding of the data to whole words, as padding
    }
    if (amd64) {
        // The machine, and each relocation's type: the records follow the section's data.
        PutU16(object, 0, 0x8664);
        const std::uint32_t records = GetU32(object, 20 + 24);
        const std::uint32_t count = GetU16(object, 20 + 32);
        for (std::uint32_t i = 0; i < count; ++i) {
            PutU16(object, records + 10 * i + 8, 1);  // IMAGE_REL_AMD64_ADDR64
        }
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(object.data()),
              static_cast<std::streamsize>(object.size()));
    return out ? 0 : 1;
}

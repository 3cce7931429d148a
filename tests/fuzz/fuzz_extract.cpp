// SPDX-License-Identifier: MIT
// Fuzz target: the whole run on object bytes held in memory, checked against a model, for both
// converters: peltrax (i386 objects, DIR32 fields) and peltrax64 (AMD64 objects, ADDR64 fields).
//
// The tool's own routines run over the in-memory platform, and what they leave (status, console
// output, both files) is compared with what a plain model of the format, written without any of
// the tool's code and reading through bounds-checked vectors, says they must leave. A difference
// is a finding, as is any crash or sanitizer report.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coff_fixture.h"
#include "expected_messages.h"
#include "fake_kernel.h"
#include "finding.h"
#include "object/object_image.h"

namespace {

// For a refusal, code and table hold what the run has already written by then, so an early refusal
// leaves both empty and a late one may still carry the code image.
struct Expected {
    unsigned status;
    std::string output;
    Bytes code;
    Bytes table;
};

using namespace expected;

// What a converter takes: its objects' machine and the one relocation type it lists.
struct ModelTarget {
    std::uint32_t machine;
    std::uint32_t absolute;
};
constexpr ModelTarget I386{0x014C, 6};
constexpr ModelTarget Amd64{0x8664, 1};

Expected Model(const Bytes& in, ModelTarget target) {
    const std::uint64_t n = in.size();
    auto inside = [&](std::uint64_t offset, std::uint64_t length) {
        return length == 0 || offset + length <= n;
    };
    auto u8 = [&](std::uint64_t offset) -> std::uint32_t {
        return in.at(offset);
    };
    auto u16 = [&](std::uint64_t offset) {
        return u8(offset) | u8(offset + 1) << 8;
    };
    auto u32 = [&](std::uint64_t offset) {
        return u16(offset) | u16(offset + 2) << 16;
    };

    if (n > 2000000) {
        return {2, TooLarge, {}, {}};
    }
    const std::uint32_t machine = (n > 0 ? in[0] : 0) | (n > 1 ? in[1] << 8 : 0);
    if (machine != target.machine) {
        return {2, NotCoff, {}, {}};
    }
    if (n < 20) {
        return {2, Damaged, {}, {}};
    }
    const std::uint32_t sections = u16(2);
    const std::uint64_t tableStart = 20 + u16(16);
    std::uint64_t header = 0;
    std::uint32_t number = 0;
    for (std::uint32_t k = 1; k <= sections && number == 0; ++k) {
        const std::uint64_t at = tableStart + 40 * (k - 1);
        if (!inside(at, 40)) {
            return {2, Damaged, {}, {}};
        }
        if (std::memcmp(in.data() + at, ".flat\0\0\0", 8) == 0) {
            header = at;
            number = k;
        }
    }
    if (number == 0) {
        return {2, NoFlat, {}, {}};
    }
    const std::uint64_t size = u32(header + 16), data = u32(header + 20);
    if (size != 0 && data == 0) {
        return {2, NoData, {}, {}};
    }
    if (!inside(data, size)) {
        return {2, Damaged, {}, {}};
    }
    std::uint64_t length = size;
    bool missing = true;
    for (std::uint64_t at = 0; at + 4 <= size; at += 4) {
        if (u32(data + at) == 0x54554332) {
            length = at;
            missing = false;
            break;
        }
    }
    Expected result{
        missing ? 1u : 0u,
        missing ? NoMarker : "",
        Bytes(in.begin() + static_cast<std::ptrdiff_t>(length == 0 ? 0 : data),
              in.begin() + static_cast<std::ptrdiff_t>(length == 0 ? 0 : data + length)),
        {}};
    const std::uint32_t count = u16(header + 32);
    if (count == 0) {
        return result;
    }
    const std::uint64_t records = u32(header + 24);
    if (!inside(records, 10ull * count)) {
        return {2, Damaged, result.code, {}};
    }
    const std::uint64_t symbols = u32(8), symbolCount = u32(12);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t record = records + 10ull * i;
        const std::uint64_t index = u32(record + 4);
        const std::uint64_t symbol = symbols + 18 * index;
        if (index >= symbolCount || !inside(symbol, 18)) {
            return {2, Damaged, result.code, {}};
        }
        const auto section = static_cast<std::int16_t>(u16(symbol + 12));
        if (section != static_cast<std::int32_t>(number) || u32(symbol + 8) != 0 ||
            u16(record + 8) != target.absolute) {
            return {2, BadRelocation, result.code, {}};
        }
        result.table.push_back(in[record]);
        result.table.push_back(in[record + 1]);
        result.table.push_back(in[record + 2]);
        result.table.push_back(in[record + 3]);
    }
    result.table.insert(result.table.end(), 4, 0xFF);
    return result;
}

// Runs one converter on the input and holds what it leaves to the model.
void RequireConversion(const Bytes& input, bool wide) {
    fake::Reset();
    fake::files["in.obj"] = input;
    const fake::Result got = wide ? fake::Run64("peltrax64 in.obj out.bin out.rel")
                                  : fake::Run("peltrax in.obj out.bin out.rel");
    const Expected want = Model(input, wide ? Amd64 : I386);
    Require(got.status == want.status, "exit status");
    Require(got.output == want.output, "console output");
    Require(fake::files["out.bin"] == want.code, "code image");
    Require(fake::files["out.rel"] == want.table, "relocation table");
    Require(fake::files["in.obj"] == input, "the input was changed");
    // Nothing may be written into the area beyond the bytes read.
    const std::size_t end = input.size() < ObjectImageSize ? input.size() : ObjectImageSize;
    for (std::size_t at = end; at < end + 4096 && at < ObjectImageSize; ++at) {
        Require(ObjectImage[at] == 0, "a write beyond the bytes read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const Bytes input(bytes, bytes + size);
    RequireConversion(input, false);
    RequireConversion(input, true);
    return 0;
}

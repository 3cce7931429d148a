// SPDX-License-Identifier: MIT
// Fuzz target: the command-line splitter on raw bytes, checked against a model of its rules.
//
// The model splits with std::string and no limits; the splitter must then either store exactly
// the model's entries, packed as the list's format says, or, exactly when they exceed a limit,
// refuse the line as too long. AddressSanitizer guards the area's bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/arguments.h"
#include "expected_messages.h"
#include "fake_kernel.h"
#include "finding.h"

namespace {

std::vector<std::string> Model(const std::string& raw) {
    std::vector<std::string> entries;
    std::size_t at = raw.find_first_not_of(' ');
    if (at == std::string::npos) {
        return entries;
    }
    const char nameEnd = raw[at] == '"' ? '"' : ' ';
    at = raw.find(nameEnd, raw[at] == '"' ? at + 1 : at);
    if (at == std::string::npos) {
        return entries;
    }
    ++at;
    for (;;) {
        while (at < raw.size() && raw[at] == ' ') {
            ++at;
        }
        if (at == raw.size() || raw[at] == '\r') {
            return entries;
        }
        const bool quoted = raw[at] == '"';
        const std::size_t first = quoted ? at + 1 : at;
        std::size_t end = raw.find(quoted ? '"' : ' ', first);
        if (end == std::string::npos) {
            end = raw.size();
        }
        entries.push_back(raw.substr(first, end - first));
        at = quoted && end < raw.size() ? end + 1 : end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // The platform gives a NUL-terminated text: it ends at the first NUL.
    std::string raw(reinterpret_cast<const char*>(bytes), size);
    raw = raw.substr(0, raw.find('\0'));
    const std::vector<std::string> want = Model(raw);
    std::size_t needed = 1;
    bool fits = true;
    for (const std::string& entry : want) {
        needed += entry.size() + 2;
        fits = fits && entry.size() <= MaxArgumentLength;
    }
    fits = fits && needed <= ArgumentListSize;

    fake::Reset();
    fake::commandLine = raw;
    const bool refused = !SplitCommandLine(fake::commandLine.c_str());
    if (refused) {
        Require(ArgumentEntry(1) == nullptr, "an empty list after a refusal");
        Require(fake::standardOutput.empty() && fake::standardError.empty(),
                "nothing printed by the splitter");
    }
    Require(refused == !fits, "refused exactly the lines beyond a limit");
    if (fits) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < want.size(); ++i) {
            Require(ArgumentList[at] == want[i].size() + 1, "length byte");
            Require(std::string(ArgumentEntry(static_cast<unsigned>(i + 1))) == want[i], "entry");
            Require(ArgumentList[at + want[i].size() + 1] == 0, "NUL after an entry");
            at += want[i].size() + 2;
        }
        Require(ArgumentList[at] == 0, "closing zero byte");
        Require(ArgumentEntry(static_cast<unsigned>(want.size() + 1)) == nullptr, "entry count");
    }
    return 0;
}

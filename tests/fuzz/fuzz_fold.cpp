// SPDX-License-Identifier: MIT
// Fuzz target: the fold on object bytes held in memory, COFF and ELF. Whatever the bytes, the
// fold ends with status 0 or 2, never reads past the bytes read (under AddressSanitizer the rest
// of the area is poisoned), changes nothing on a refusal and leaves no file behind; what it
// writes, the converter takes with status 0 or 1, and folding it again changes nothing.
#include <cstdint>
#include <string>

#include "coff_fixture.h"
#include "fake_kernel.h"
#include "finding.h"
#include "object/object_image.h"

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
    const fake::Result result = fold ? fake::RunFold("peltrax-fold in.obj out.obj")
                                     : fake::Run("peltrax in.obj out.bin out.rel");
#ifdef FOLD_FUZZ_POISON
    ASAN_UNPOISON_MEMORY_REGION(ObjectImage, sizeof ObjectImage);
#endif
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const Bytes input(bytes, bytes + size);
    const fake::Result folded = RunOn(input, true);
    Require(folded.exited && (folded.status == 0 || folded.status == 2), "fold status");
    Require(fake::files["in.obj"] == input, "the input was changed");
    Require(fake::standardError.empty(), "the fold wrote to standard error");
    if (folded.status == 2) {
        Require(fake::files.size() == 1, "a refusal left a file behind");
        return 0;
    }
    Require(fake::files.size() == 2 && fake::files.count("out.obj") == 1,
            "the fold left a file other than its output");
    const Bytes output = fake::files["out.obj"];
    // An ELF object becomes a COFF object of its own size; a COFF object keeps its records.
    const bool elf = input.size() >= 4 && input[0] == 0x7F && input[1] == 'E' && input[2] == 'L' &&
                     input[3] == 'F';
    Require(elf || output.size() == input.size() || output.size() == input.size() + 18,
            "the output is neither the input's size nor one symbol more");
    Require(output.size() <= ObjectImageSize, "the output is larger than the converter reads");

    const fake::Result converted = RunOn(output, false);
    Require(converted.status == 0 || converted.status == 1,
            "the converter refused a folded object");

    const fake::Result again = RunOn(output, true);
    Require(again.status == 0, "a folded object was refused");
    Require(fake::files["out.obj"] == output, "folding a folded object changed it");
    return 0;
}

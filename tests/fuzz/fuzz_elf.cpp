// SPDX-License-Identifier: MIT
// Fuzz target: the ELF reader, through the fold and the checker, on bytes held in memory that
// are made to begin as an object of a served target (the magic number, the class, the byte order
// and the machine set): ELF64 x86-64 where the input says ELF64, ELF32 i386 otherwise, so that
// every run reaches the reader in one class or the other. Whatever the rest, the fold ends with
// status 0 or 2 and never reads past the bytes read (under AddressSanitizer the rest of the area
// is poisoned); on a refusal it leaves no file; what it writes, the converter takes with status
// 0 or 1, and folding that again changes nothing. The checker gives the converter's verdict and
// status 2, in text.
#include <cstdint>
#include <string>

#include "coff_fixture.h"
#include "fake_kernel.h"
#include "finding.h"
#include "json_valid.h"
#include "object/object_image.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ELF_FUZZ_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ELF_FUZZ_POISON 1
#endif
#ifdef ELF_FUZZ_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

enum class Program { Fold, Convert, Check };

fake::Result RunOn(const Bytes& input, Program program) {
#ifdef ELF_FUZZ_POISON
    ASAN_UNPOISON_MEMORY_REGION(ObjectImage, sizeof ObjectImage);
#endif
    fake::Reset();
    fake::files["in.obj"] = input;
#ifdef ELF_FUZZ_POISON
    const std::size_t size = input.size() < ObjectImageSize ? input.size() : ObjectImageSize;
    ASAN_POISON_MEMORY_REGION(ObjectImage + size, sizeof ObjectImage - size);
#endif
    const fake::Result result =
        program == Program::Fold      ? fake::RunFold("peltrax-fold in.obj out.obj")
        : program == Program::Convert ? (input.size() >= 2 && (input[0] | input[1] << 8) == 0x8664
                                             ? fake::Run64("peltrax64 in.obj out.bin out.rel")
                                             : fake::Run("peltrax in.obj out.bin out.rel"))
                                      : fake::RunCheck("peltrax-check --symbols in.obj");
#ifdef ELF_FUZZ_POISON
    ASAN_UNPOISON_MEMORY_REGION(ObjectImage, sizeof ObjectImage);
#endif
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Bytes input(bytes, bytes + size);
    const bool wide = input.size() > 4 && input[4] == 2;  // ELFCLASS64
    if (input.size() < (wide ? 64u : 52u)) {
        input.resize(wide ? 64 : 52, 0);
    }
    input[0] = 0x7F;
    input[1] = 'E';
    input[2] = 'L';
    input[3] = 'F';
    input[4] = wide ? 2 : 1;    // ELFCLASS64, ELFCLASS32
    input[5] = 1;               // ELFDATA2LSB
    input[18] = wide ? 62 : 3;  // EM_X86_64, EM_386
    input[19] = 0;

    const fake::Result checked = RunOn(input, Program::Check);
    Require(checked.exited && checked.status == 2, "the checker's status for an ELF object");
    Require(checked.output.rfind("in.obj: refused with \"Source file is not COFF.\" (status 2)\n",
                                 0) == 0,
            "the checker's verdict is not the converter's");
    RequireText(checked.output);
    Require(fake::standardError.empty(), "the checker wrote to standard error");
    for (const char* command :
         {"peltrax-check --format=json --table in.obj", "peltrax-check --format=sarif in.obj"}) {
        fake::Reset();
        fake::files["in.obj"] = input;
        const fake::Result data = fake::RunCheck(command);
        Require(data.exited && data.status == 2, "the ELF object's report as data, its status");
        RequireJson(data.output, "the ELF object's report as data is no JSON document");
    }

    const fake::Result folded = RunOn(input, Program::Fold);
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
    Require(output.size() <= ObjectImageSize, "the output is larger than the converter reads");

    const fake::Result converted = RunOn(output, Program::Convert);
    Require(converted.status == 0 || converted.status == 1,
            "the converter refused a folded object");

    const fake::Result again = RunOn(output, Program::Fold);
    Require(again.status == 0, "a folded object was refused");
    Require(fake::files["out.obj"] == output, "folding a folded object changed it");
    return 0;
}

// SPDX-License-Identifier: MIT
// Replacing an output file whole: the new contents written aside, beside the file the output
// names, and moved over it in one step, so that the output is never partly there; a break of the
// run deletes what was written aside. Kept apart from what is written, as a linker keeps its
// output file's temp-and-rename apart from its passes. The routine returns what happened and
// prints nothing: the program says it in its own words.
#pragma once

#include <stdint.h>

// What became of the output.
enum ReplaceResult : unsigned char {
    Replaced,               // the new contents are in place
    OutputIsAFolder,        // nothing was written: the output names a folder,
    OutputIsADevice,        // a device, FIFO or socket,
    OutputIsReadOnly,       // a read-only file,
    OutputIsInUse,          // a file that cannot be opened (in use, or not readable),
    OutputNotFound,         // or one whose place cannot be told (its path is too long)
    TemporariesInTheWay,    // every name to write aside to is taken
    CannotCreateTemporary,  // the output's folder takes no new file
    CannotWriteTemporary,   // the write aside failed; what was written is deleted
    CannotMoveIntoPlace,    // the move over the output failed; what was written is deleted
};

// One part of the new contents: `size` bytes at `bytes`.
struct ReplacePart {
    const unsigned char* bytes;
    uint32_t size;
};

// The longest path of the file replaced, its links followed, that is taken.
inline constexpr unsigned ReplacePathCapacity = 4097;

// The names written aside, in the folder of the file replaced: the prefix, a number of two
// digits, and the suffix, for up to ReplaceTries names; prefix and suffix take at most
// ReplaceAffixCapacity bytes together.
inline constexpr unsigned ReplaceTries = 100;
static_assert(ReplaceTries <= 100, "two digits");
inline constexpr unsigned ReplaceAffixCapacity = 32;

// Whether a file stands at `output` for a refusal to say it is left as it was: a device, FIFO or
// socket is there without being opened (a FIFO would wait for a writer); a file that cannot be
// opened for reading is told as not there. Either way, nothing was written.
bool OutputIsThere(const char* output);

// Replaces the file `output` names (its symbolic links followed, the links staying) with the
// parts in order, writing aside to PREFIXnn.SUFFIX. An output that names no file yet is created
// by its name.
ReplaceResult ReplaceOutput(const char* output, const ReplacePart* parts, uint32_t partCount,
                            const char* prefix, const char* suffix);

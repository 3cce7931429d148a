// SPDX-License-Identifier: MIT
// Text for people: a report put together in a fixed buffer and written in as few writes as it
// takes. The companion programs print through it; the converter's own messages do not, as each
// of them is one fixed text. Nothing here knows the object formats.
#pragma once

#include <stdint.h>

#include "common/status.h"
#include "kernel.h"

// Where the text goes: standard output (reports, diagnostics) or standard error (usage errors).
enum TextStream : unsigned char { TextToOutput, TextToError };

// Appends a NUL-terminated text.
void Put(const char* text);

// Appends length bytes as they are, printable ASCII and the valid UTF-8 of printable characters
// past it, so that a name in any script reads as it is; every other byte (controls, C1 controls
// included, and bytes of no valid sequence) appears as \xHH, so that a name read from an object
// can neither break a line nor send control codes. A backslash stays itself: Windows paths are
// full of them.
void PutEscaped(const unsigned char* bytes, uint32_t length);

// Appends a NUL-terminated file name, escaped as PutEscaped does.
void PutFileName(const char* name);

// Appends one of the converter's messages as a report quotes it: its text without the line
// break, escaped as PutEscaped does.
void PutMessageText(const char* message);

// The length of a NUL-terminated text, and whether two are the same.
uint32_t TextLength(const char* text);
bool SameText(const char* a, const char* b);

// Writes a usage error to standard error in the style of a Unix tool: "PROGRAM: WHAT 'ARGUMENT'"
// (without the argument when it is nullptr), the usage line, and where to find help.
void PutUsageError(const char* program, const char* what, const char* argument, const char* usage);

// Appends a number in decimal, and in hexadecimal with 0x and lower-case digits. Offsets and
// values of any width are shown in hexadecimal; the decimal numbers are counts, of 32 bits, which
// need no 64-bit division on a 32-bit target, but for a file's size, of 64 (PutDecimal64).
void PutDecimal(uint32_t value);
void PutDecimal64(uint64_t value);
void PutHex(uint64_t value);

// Appends a count and the word for it: "1 byte", "2 bytes".
void PutCount(uint32_t count, const char* one, const char* many);

// Ends the line with a line feed.
void PutLine();

// Writes what has been put to the stream and empties the buffer. Returns false when a write
// failed or fell short; the text is dropped either way.
bool FlushText(TextStream stream);

// Whether a write of this stream failed since the start of the run.
bool TextFailed(TextStream stream);

// The one way a companion finishes: writes what is left to standard output, and gives the status
// to end with, which is ExitFatal when any write to standard output failed in the run (a report
// or a help text that was lost is no success, for a build or a script).
ExitStatus FinishText(ExitStatus status);

// Gives the buffer the state it has when a program starts: empty, standard output selected, no
// write failed. A program starts so; a host that runs entry routines more than once in one
// process (the in-process tests) calls it between them.
void ResetText();

// JSON, for the companions' reports as data (RFC 8259). Between BeginJsonString and
// EndJsonString, everything put (Put, PutEscaped, the numbers) is escaped into one JSON string,
// the quotation marks around it included, and PutLine puts nothing: a line printed so is its
// text. The text put there is what the text report prints, names escaped as PutEscaped does.
void BeginJsonString();
void EndJsonString();
// The same for text of several lines: each line's end is kept in the string, escaped. Ended by
// EndJsonString.
void BeginJsonText();
void PutJsonString(const char* text);

// A number, or null when it is not known.
void PutJsonNumber(bool known, uint64_t value);

// Puts "key": for an object's member; the key is ASCII that needs no escape.
void PutJsonKey(const char* key);

// Between BeginJsonLines and EndJsonLines, everything put becomes a JSON array of strings, one
// a line that PutLine ends, each escaped as between BeginJsonString and EndJsonString.
void BeginJsonLines();
void EndJsonLines();

// A name read from an object, or a file's name, as a JSON object whose every byte can be had
// back: {"text": T} when every byte is printable ASCII; otherwise {"text": T, "bytes": H}, where
// T holds the name's valid UTF-8 as it stands (controls escaped) and U+FFFD for each byte of no
// valid sequence, and H is every byte of the name in two lower-case hexadecimal digits. With a
// second piece, the name is the two joined by a slash (a folder and a file in it).
void PutJsonName(const unsigned char* bytes, uint32_t length, const unsigned char* second = nullptr,
                 uint32_t secondLength = 0);
void PutJsonFileName(const char* name);

// Selects the stream the buffer is flushed to when it fills up before FlushText.
void SelectStream(TextStream stream);

// SPDX-License-Identifier: MIT
#include "common/text.h"

namespace {

// Gathers report text in one fixed buffer of 16384 bytes and writes it to standard output or
// standard error. The Put functions reach the buffer through PutChar, which flushes to the
// selected stream when the buffer is full, so a text may be longer than the buffer. SelectStream
// sends pending text to the old stream before it switches. A failed write is remembered for its
// stream until ResetText, and FinishText turns lost standard output into ExitFatal.
const uint32_t TextCapacity = 16384;
char TextBuffer[TextCapacity];
uint32_t TextCount;
TextStream Selected = TextToOutput;
// Indexed by TextStream, so the enumerators must stay 0 and 1.
bool Failed[2];

// What becomes of the text put: itself; escaped into a JSON string, with its line ends left out
// (TextJsonString) or kept (TextJsonText); or escaped into the strings of a JSON array, one a
// line.
enum TextMode : unsigned char { TextPlain, TextJsonString, TextJsonText, TextJsonLines };
TextMode Mode = TextPlain;
bool LineOpen;  // in TextJsonLines: a line's string is open
bool AnyLine;   // in TextJsonLines: a line was put, so the next one follows a comma

const char HexDigits[] = "0123456789abcdef";

void PutRaw(char c) {
    if (TextCount == TextCapacity) {
        FlushText(Selected);
    }
    TextBuffer[TextCount++] = c;
}

// One character of a JSON string, escaped as JSON asks: the quotation mark, the backslash and
// the controls below 0x20. Every other byte stands as it is: the text put is ASCII or the valid
// UTF-8 that PutEscaped lets through.
void PutJsonChar(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
        PutRaw('\\');
        PutRaw(c);
    } else if (byte == '\n') {
        PutRaw('\\');
        PutRaw('n');
    } else if (byte == '\t') {
        PutRaw('\\');
        PutRaw('t');
    } else if (byte < 0x20) {
        PutRaw('\\');
        PutRaw('u');
        PutRaw('0');
        PutRaw('0');
        PutRaw(HexDigits[byte >> 4]);
        PutRaw(HexDigits[byte & 15]);
    } else {
        PutRaw(c);
    }
}

void OpenLine() {
    if (AnyLine) {
        PutRaw(',');
    }
    PutRaw('"');
    LineOpen = true;
    AnyLine = true;
}

void PutChar(char c) {
    if (Mode == TextPlain) {
        PutRaw(c);
        return;
    }
    if (Mode == TextJsonLines && !LineOpen) {
        OpenLine();
    }
    PutJsonChar(c);
}

}  // namespace

void Put(const char* text) {
    for (; *text != 0; ++text) {
        PutChar(*text);
    }
}

namespace {

// The length of the valid UTF-8 sequence of a character past ASCII that begins at bytes[at], or
// 0: no overlong form, no surrogate, nothing past U+10FFFF, and with `printable` no C1 control
// (U+0080 to U+009F), which a terminal would act on as on any other control.
uint32_t Utf8Sequence(const unsigned char* bytes, uint32_t at, uint32_t length, bool printable) {
    const unsigned char lead = bytes[at];
    uint32_t size = 0;
    unsigned char low = 0x80;  // the bounds of the second byte, which rule out the forms above
    unsigned char high = 0xBF;
    if (lead == 0xC2) {
        size = 2;
        low = printable ? 0xA0 : 0x80;
    } else if (lead > 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (size == 0 || length - at < size || bytes[at + 1] < low || bytes[at + 1] > high) {
        return 0;
    }
    for (uint32_t i = 2; i < size; ++i) {
        if (bytes[at + i] < 0x80 || bytes[at + i] > 0xBF) {
            return 0;
        }
    }
    return size;
}

}  // namespace

void PutEscaped(const unsigned char* bytes, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        if (c >= 0x20 && c < 0x7F) {
            PutChar(static_cast<char>(c));
        } else if (const uint32_t size = c >= 0x80 ? Utf8Sequence(bytes, i, length, true) : 0) {
            // Valid UTF-8 stands as it is: a name in any script stays readable.
            for (uint32_t b = 0; b < size; ++b) {
                PutChar(static_cast<char>(bytes[i + b]));
            }
            i += size - 1;
        } else {
            PutChar('\\');
            PutChar('x');
            PutChar(HexDigits[c >> 4]);
            PutChar(HexDigits[c & 15]);
        }
    }
}

void PutFileName(const char* name) {
    PutEscaped(reinterpret_cast<const unsigned char*>(name), TextLength(name));
}

void PutMessageText(const char* message) {
    uint32_t length = 0;
    while (message[length] != 0 && message[length] != '\r') {
        ++length;
    }
    PutEscaped(reinterpret_cast<const unsigned char*>(message), length);
}

uint32_t TextLength(const char* text) {
    uint32_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

bool SameText(const char* a, const char* b) {
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

void PutUsageError(const char* program, const char* what, const char* argument, const char* usage) {
    // Selecting the stream first sends any pending report to standard output, apart from the
    // error.
    SelectStream(TextToError);
    Put(program);
    Put(": ");
    Put(what);
    if (argument != nullptr) {
        Put(" '");
        PutFileName(argument);
        Put("'");
    }
    PutLine();
    Put(usage);
    Put("Try '");
    Put(program);
    Put(" --help' for more information.\n");
    FlushText(TextToError);
}

void PutDecimal(uint32_t value) {
    // Ten digits hold 4294967295, the largest value. They come out lowest first and are put in
    // reverse; the do loop gives 0 its one digit.
    char digits[10];
    unsigned count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count != 0) {
        PutChar(digits[--count]);
    }
}

void PutDecimal64(uint64_t value) {
    // Divided by 10 a 16-bit piece at a time, from the top: the 32-bit Windows programs link no
    // library that divides 64-bit values.
    char digits[20];
    unsigned count = 0;
    do {
        uint32_t remainder = 0;
        uint64_t quotient = 0;
        for (int shift = 48; shift >= 0; shift -= 16) {
            const uint32_t piece = remainder << 16 | static_cast<uint32_t>(value >> shift & 0xFFFF);
            quotient |= uint64_t(piece / 10) << shift;
            remainder = piece % 10;
        }
        digits[count++] = static_cast<char>('0' + remainder);
        value = quotient;
    } while (value != 0);
    while (count != 0) {
        PutChar(digits[--count]);
    }
}

void PutHex(uint64_t value) {
    PutChar('0');
    PutChar('x');
    int shift = 60;
    while (shift > 0 && (value >> shift & 15) == 0) {
        shift -= 4;
    }
    for (; shift >= 0; shift -= 4) {
        PutChar(HexDigits[value >> shift & 15]);
    }
}

void PutCount(uint32_t count, const char* one, const char* many) {
    PutDecimal(count);
    PutChar(' ');
    Put(count == 1 ? one : many);
}

void PutLine() {
    if (Mode == TextJsonString) {
        return;
    }
    if (Mode == TextJsonLines) {
        if (!LineOpen) {
            OpenLine();
        }
        PutRaw('"');
        LineOpen = false;
        return;
    }
    PutChar('\n');
}

void BeginJsonString() {
    PutRaw('"');
    Mode = TextJsonString;
}

void BeginJsonText() {
    PutRaw('"');
    Mode = TextJsonText;
}

void EndJsonString() {
    Mode = TextPlain;
    PutRaw('"');
}

void PutJsonString(const char* text) {
    BeginJsonString();
    Put(text);
    EndJsonString();
}

void PutJsonNumber(bool known, uint64_t value) {
    if (known) {
        PutDecimal64(value);
    } else {
        Put("null");
    }
}

void PutJsonKey(const char* key) {
    PutRaw('"');
    for (; *key != 0; ++key) {
        PutRaw(*key);
    }
    PutRaw('"');
    PutRaw(':');
}

void BeginJsonLines() {
    PutRaw('[');
    Mode = TextJsonLines;
    LineOpen = false;
    AnyLine = false;
}

void EndJsonLines() {
    if (LineOpen) {
        PutRaw('"');
    }
    Mode = TextPlain;
    LineOpen = false;
    PutRaw(']');
}

namespace {

// The text of a name's bytes into an open JSON string; false when a byte is not printable ASCII.
bool PutNameText(const unsigned char* bytes, uint32_t length) {
    bool plain = true;
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        plain = plain && c >= 0x20 && c < 0x7F;
        if (c < 0x80) {
            PutJsonChar(static_cast<char>(c));
        } else if (const uint32_t size = Utf8Sequence(bytes, i, length, false)) {
            for (uint32_t b = 0; b < size; ++b) {
                PutRaw(static_cast<char>(bytes[i + b]));
            }
            i += size - 1;
        } else {
            // U+FFFD, the replacement character: the bytes member keeps the byte itself.
            PutRaw(static_cast<char>(0xEF));
            PutRaw(static_cast<char>(0xBF));
            PutRaw(static_cast<char>(0xBD));
        }
    }
    return plain;
}

void PutNameBytes(const unsigned char* bytes, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        PutRaw(HexDigits[bytes[i] >> 4]);
        PutRaw(HexDigits[bytes[i] & 15]);
    }
}

}  // namespace

void PutJsonName(const unsigned char* bytes, uint32_t length, const unsigned char* second,
                 uint32_t secondLength) {
    static const unsigned char slash = '/';
    const TextMode mode = Mode;
    Mode = TextPlain;
    PutRaw('{');
    PutJsonKey("text");
    PutRaw('"');
    // A UTF-8 sequence never spans the two pieces: the slash between them is a character of its
    // own.
    bool plain = PutNameText(bytes, length);
    if (second != nullptr) {
        PutNameText(&slash, 1);
        plain = PutNameText(second, secondLength) && plain;
    }
    PutRaw('"');
    if (!plain) {
        PutRaw(',');
        PutJsonKey("bytes");
        PutRaw('"');
        PutNameBytes(bytes, length);
        if (second != nullptr) {
            PutNameBytes(&slash, 1);
            PutNameBytes(second, secondLength);
        }
        PutRaw('"');
    }
    PutRaw('}');
    Mode = mode;
}

void PutJsonFileName(const char* name) {
    PutJsonName(reinterpret_cast<const unsigned char*>(name), TextLength(name));
}

bool FlushText(TextStream stream) {
    const DWORD count = TextCount;
    TextCount = 0;
    if (count == 0) {
        return true;
    }
    DWORD written = 0;
    const HANDLE handle =
        GetStdHandle(stream == TextToOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!WriteFile(handle, TextBuffer, count, &written, nullptr) || written != count) {
        Failed[stream] = true;
        return false;
    }
    return true;
}

bool TextFailed(TextStream stream) {
    return Failed[stream];
}

void ResetText() {
    TextCount = 0;
    Selected = TextToOutput;
    Mode = TextPlain;
    LineOpen = false;
    AnyLine = false;
    Failed[TextToOutput] = false;
    Failed[TextToError] = false;
}

void SelectStream(TextStream stream) {
    if (stream != Selected) {
        FlushText(Selected);
        Selected = stream;
    }
}

ExitStatus FinishText(ExitStatus status) {
    // The flush result alone would miss a write that failed earlier, when the buffer filled up;
    // TextFailed covers both.
    FlushText(TextToOutput);
    return TextFailed(TextToOutput) ? ExitFatal : status;
}

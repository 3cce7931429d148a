// SPDX-License-Identifier: MIT
// Whether a report as data is one JSON text as RFC 8259 has it, and UTF-8 (its section 8.1):
// one value and a line break after it, strings with no raw control byte and only the escapes
// JSON has, numbers in its form, and every byte past ASCII within a valid UTF-8 sequence (no
// overlong form, no surrogate, nothing past U+10FFFF). A fuzz target requires it of every
// document the companions print, whatever the object.
#pragma once

#include <cstddef>
#include <string>

#include "finding.h"

namespace json_valid {

struct Reader {
    const std::string& text;
    std::size_t at = 0;
    int depth = 0;
};

inline bool More(const Reader& r) {
    return r.at < r.text.size();
}

inline unsigned char Peek(const Reader& r) {
    return More(r) ? static_cast<unsigned char>(r.text[r.at]) : 0;
}

inline void Space(Reader& r) {
    while (Peek(r) == ' ' || Peek(r) == '\t' || Peek(r) == '\n' || Peek(r) == '\r') {
        ++r.at;
    }
}

inline bool Literal(Reader& r, const char* word) {
    const std::string w(word);
    if (r.text.compare(r.at, w.size(), w) != 0) {
        return false;
    }
    r.at += w.size();
    return true;
}

inline bool Hex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One UTF-8 sequence of a character past ASCII at r.at, which it moves past.
inline bool Utf8(Reader& r) {
    const unsigned char lead = Peek(r);
    std::size_t size = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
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
    if (size == 0 || r.text.size() - r.at < size) {
        return false;
    }
    const unsigned char second = static_cast<unsigned char>(r.text[r.at + 1]);
    if (second < low || second > high) {
        return false;
    }
    for (std::size_t i = 2; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(r.text[r.at + i]);
        if (c < 0x80 || c > 0xBF) {
            return false;
        }
    }
    r.at += size;
    return true;
}

inline bool String(Reader& r) {
    if (Peek(r) != '"') {
        return false;
    }
    ++r.at;
    while (More(r)) {
        const unsigned char c = Peek(r);
        if (c == '"') {
            ++r.at;
            return true;
        }
        if (c < 0x20) {
            return false;
        }
        if (c == '\\') {
            ++r.at;
            const unsigned char e = Peek(r);
            ++r.at;
            if (e == 'u') {
                for (int i = 0; i < 4; ++i, ++r.at) {
                    if (!Hex(Peek(r))) {
                        return false;
                    }
                }
            } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' &&
                       e != 'r' && e != 't') {
                return false;
            }
        } else if (c >= 0x80) {
            if (!Utf8(r)) {
                return false;
            }
        } else {
            ++r.at;
        }
    }
    return false;
}

inline bool Digits(Reader& r) {
    const std::size_t start = r.at;
    while (Peek(r) >= '0' && Peek(r) <= '9') {
        ++r.at;
    }
    return r.at != start;
}

inline bool Number(Reader& r) {
    if (Peek(r) == '-') {
        ++r.at;
    }
    if (Peek(r) == '0') {
        ++r.at;
    } else if (!Digits(r)) {
        return false;
    }
    if (Peek(r) == '.') {
        ++r.at;
        if (!Digits(r)) {
            return false;
        }
    }
    if (Peek(r) == 'e' || Peek(r) == 'E') {
        ++r.at;
        if (Peek(r) == '+' || Peek(r) == '-') {
            ++r.at;
        }
        if (!Digits(r)) {
            return false;
        }
    }
    return true;
}

inline bool Value(Reader& r);

// The members of an object or the elements of an array, after its opening bracket.
inline bool Items(Reader& r, unsigned char close, bool members) {
    if (++r.depth > 64) {
        return false;
    }
    Space(r);
    if (Peek(r) == close) {
        ++r.at;
        --r.depth;
        return true;
    }
    for (;;) {
        Space(r);
        if (members) {
            if (!String(r)) {
                return false;
            }
            Space(r);
            if (Peek(r) != ':') {
                return false;
            }
            ++r.at;
        }
        if (!Value(r)) {
            return false;
        }
        Space(r);
        if (Peek(r) == close) {
            ++r.at;
            --r.depth;
            return true;
        }
        if (Peek(r) != ',') {
            return false;
        }
        ++r.at;
    }
}

inline bool Value(Reader& r) {
    Space(r);
    const unsigned char c = Peek(r);
    if (c == '{' || c == '[') {
        ++r.at;
        return Items(r, c == '{' ? '}' : ']', c == '{');
    }
    if (c == '"') {
        return String(r);
    }
    if (c == 't') {
        return Literal(r, "true");
    }
    if (c == 'f') {
        return Literal(r, "false");
    }
    if (c == 'n') {
        return Literal(r, "null");
    }
    return Number(r);
}

}  // namespace json_valid

// Whether `text` is one JSON object and its line break, and nothing else.
inline bool IsJsonDocument(const std::string& text) {
    json_valid::Reader r{text};
    json_valid::Space(r);
    if (json_valid::Peek(r) != '{' || !json_valid::Value(r)) {
        return false;
    }
    return r.at + 1 == text.size() && text[r.at] == '\n';
}

// A finding unless `text` is one JSON document.
inline void RequireJson(const std::string& text, const char* what) {
    Require(IsJsonDocument(text), what);
}

// SPDX-License-Identifier: MIT
#include "common/arguments.h"

#include "common/text.h"

unsigned char ArgumentList[ArgumentListSize];

namespace {

const char Space = ' ';
const char Quote = '"';
const char CarriageReturn = '\r';

// Skips the program's own name, which stands first and is not stored. Returns where the
// argument scan starts, or nullptr when the text ends inside the name.
const char* SkipProgramName(const char* text) {
    while (*text == Space) {
        ++text;
    }
    // A quoted name ends at the next quotation mark, and the first argument may follow it with
    // no space between; an unquoted one ends at the next space.
    const char end = *text == Quote ? Quote : Space;
    if (end == Quote) {
        ++text;
    }
    while (*text != 0 && *text != end) {
        ++text;
    }
    return *text == 0 ? nullptr : text + 1;
}

}  // namespace

bool SplitCommandLine(const char* raw) {
    unsigned next = 0;  // where the next length byte, or the closing zero byte, goes
    const char* text = SkipProgramName(raw);
    while (text != nullptr) {
        while (*text == Space) {
            ++text;
        }
        // A carriage return counts as an end only here, where an argument would begin.
        if (*text == 0 || *text == CarriageReturn) {
            break;
        }
        const bool quoted = *text == Quote;
        if (quoted) {
            ++text;
        }
        const char end = quoted ? Quote : Space;
        const unsigned first = next + 1;
        unsigned length = 0;
        while (*text != 0 && *text != end) {
            // Room for this character, the NUL after it and the closing zero byte.
            if (length == MaxArgumentLength || first + length + 2 >= ArgumentListSize) {
                ArgumentList[0] = 0;
                return false;
            }
            ArgumentList[first + length] = static_cast<unsigned char>(*text);
            ++length;
            ++text;
        }
        // An empty entry still needs its NUL and the closing zero byte.
        if (first + length + 1 >= ArgumentListSize) {
            ArgumentList[0] = 0;
            return false;
        }
        if (quoted && *text == Quote) {
            ++text;  // the closing mark; the next argument may begin right after it
        }
        ArgumentList[first + length] = 0;
        ArgumentList[next] = static_cast<unsigned char>(length + 1);
        next = first + length + 1;
    }
    ArgumentList[next] = 0;
    return true;
}

const char* ArgumentEntry(unsigned position) {
    unsigned at = 0;
    for (;;) {
        const unsigned length = ArgumentList[at];
        if (length == 0) {
            return nullptr;
        }
        if (--position == 0) {
            return reinterpret_cast<const char*>(ArgumentList + at + 1);
        }
        at += length + 1;
    }
}

bool AsksForHelp(const char* option) {
    return SameText(option, "--help") || SameText(option, "/?");
}

ArgumentKind NextArgument(ArgumentWalk* walk, const char** argument) {
    for (;;) {
        const char* entry = ArgumentEntry(walk->position);
        if (entry == nullptr) {
            return ArgumentsEnd;
        }
        ++walk->position;
        *argument = entry;
        // "/?" is an option too, as the Windows convention asks, wherever it stands.
        if (walk->options && entry[0] == '/' && entry[1] == '?' && entry[2] == 0) {
            return ArgumentOption;
        }
        if (!walk->options || entry[0] != '-' || entry[1] == 0) {
            return ArgumentOperand;
        }
        if (entry[1] == '-' && entry[2] == 0) {
            walk->options = false;
            continue;
        }
        return ArgumentOption;
    }
}

// SPDX-License-Identifier: MIT
// The split command line, the same for every program.
//
// ArgumentList holds the arguments after the program's name as packed entries: a length byte L,
// the argument's characters and a NUL, where L counts the characters and the NUL. A zero length
// byte ends the list. Both limits are stated rules, checked while splitting: an argument holds at
// most MaxArgumentLength characters (L must fit its byte), and every entry with the closing zero
// byte must fit the area.
#pragma once

inline constexpr unsigned ArgumentListSize = 4096;
inline constexpr unsigned MaxArgumentLength = 254;

extern unsigned char ArgumentList[ArgumentListSize];

// Splits a raw NUL-terminated command line into ArgumentList. Only the space separates, a
// quotation mark groups up to the next one, there is no escape character, and a carriage return
// where an argument would begin ends the list. Returns false for input beyond either limit, and
// leaves the list empty then: each program says so in its own convention.
bool SplitCommandLine(const char* raw);

// The characters of entry `position` (1 for the first), or nullptr when the list is shorter.
const char* ArgumentEntry(unsigned position);

// The companions' arguments in order, after the program's name: an argument that begins with '-'
// and is not "-" alone is an option, wherever it stands, until "--", which is no argument itself;
// every other argument is an operand (a file).
enum ArgumentKind : unsigned char { ArgumentsEnd, ArgumentOption, ArgumentOperand };
struct ArgumentWalk {
    unsigned position = 1;
    bool options = true;
};

// The next argument and its kind; ArgumentsEnd after the last.
ArgumentKind NextArgument(ArgumentWalk* walk, const char** argument);

// Whether an option asks for the help: --help, or /? as Windows programs take it.
bool AsksForHelp(const char* option);

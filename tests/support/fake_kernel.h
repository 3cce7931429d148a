// SPDX-License-Identifier: MIT
// An in-memory stand-in for the platform functions, so that the tool's routines run inside the
// test process: files are byte vectors by name, standard output is a string, and ExitProcess
// returns to the Call that started the routine instead of ending the process (with longjmp: the
// tool's code is built without exceptions, and none of its frames has anything to destroy).
// Faults are injected by name.
#pragma once

#include <map>
#include <string>

#include "coff_fixture.h"

namespace fake {

struct Faults {
    std::string failCreateOf;    // CREATE_ALWAYS of this path fails
    std::string failWriteTo;     // a write to this path fails
    std::string shortWriteTo;    // a write to this path stores one byte less and says so
    std::string failCloseOf;     // closing this path reports a failure
    bool failMove = false;       // MoveFileExA fails
    bool failCreateNew = false;  // every CREATE_NEW fails
    bool failRead = false;       // the input's read fails
    bool shortRead = false;      // the input's read delivers one byte less
    bool overrideSize = false;   // GetFileSize reports sizeLow and sizeHigh instead
    unsigned sizeLow = 0;
    unsigned sizeHigh = 0;
};

extern std::map<std::string, Bytes> files;
// Symbolic links: the path that GetFinalPathNameByHandleA gives for a file opened by this name.
extern std::map<std::string, std::string> links;
extern std::string standardOutput;
extern std::string standardError;
extern std::string commandLine;
extern Faults faults;
extern int reads;                          // ReadFile calls made
extern std::map<std::string, int> writes;  // WriteFile calls made, by path

// Forgets every file, fault and output, and gives the tool's static storage the state it has
// when a program starts.
void Reset();

struct Result {
    bool exited;  // whether the routine ended the process, rather than returning
    unsigned status;
    std::string output;
};

// Runs a routine of the tool until it returns or ends the process.
Result Call(void (*routine)());

// Runs the tool's entry routine on the raw command line.
Result Run(const std::string& rawCommandLine);
// The same, for peltrax64.
Result Run64(const std::string& rawCommandLine);

// Runs peltrax-check's entry routine on the raw command line.
Result RunCheck(const std::string& rawCommandLine);
// Runs the fold's entry routine on the raw command line.
Result RunFold(const std::string& rawCommandLine);

// What the converter made of an object.
struct Converted {
    unsigned status;
    std::string output;
    Bytes code;
    Bytes table;
    bool inputUnchanged;  // whether in.obj holds after the run what it held before
};

// Converts the object from a fresh state: "peltrax in.obj out.bin out.rel".
Converted Convert(const Bytes& object);

}  // namespace fake

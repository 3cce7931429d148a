// SPDX-License-Identifier: MIT
// Every text the converter prints, byte for byte, its refusal of an argument that the POSIX layer
// cannot carry included. Each is written with no line break added, so each carries its own; the
// missing-section message has none, which callers' logs may rely on. The companions quote them
// in their verdicts, so they are shared by every program.
#pragma once

#include "analysis/analysis.h"

// The usage text of a converter, which names it: one text for both (peltrax64's is
// convert/messages.h's).
#define PELTRAX_CONVERTER_USAGE(name) \
    "flat COFF extractor\r\nusage: " name " input_coff output_code output_reloc\r\n"
inline constexpr char MessageUsage[] = PELTRAX_CONVERTER_USAGE("PELTRAX");
inline constexpr char MessageSourceNotFound[] = "source file not found\r\n";
inline constexpr char MessageNotCoff[] = "Source file is not COFF.\r\n";
inline constexpr char MessageNoFlatSection[] = "Source file doesn't contain .flat section.";
inline constexpr char MessageBadRelocation[] = "No relocations found.\r\n";
inline constexpr char MessageNoMarker[] = "Warning no 2CUT found\r\n";
inline constexpr char MessageCannotCreate[] = "Cannot create output file.\r\n";
inline constexpr char MessageCannotWrite[] = "Cannot write output file.\r\n";
inline constexpr char MessageCannotRead[] = "Cannot read source file.\r\n";
inline constexpr char MessageTooLarge[] = "Source file is too large.\r\n";
inline constexpr char MessageDamaged[] = "Source file is damaged.\r\n";
inline constexpr char MessageNoData[] = "Source file's .flat section holds no data.\r\n";
inline constexpr char MessageCommandLineTooLong[] = "Command line is too long.\r\n";
// Handed to the POSIX layer (convert/posix_program.cpp), which prints it before the run begins.
inline constexpr char MessageUnquotable[] =
    "Argument cannot be passed: it holds a quotation mark and needs quoting.\r\n";

// What the converter prints for each refusal of the analysis; every one ends the run with
// ExitFatal.
inline constexpr const char* MessageOf(Finding finding) {
    switch (finding) {
    case FindingNotCoff:
        return MessageNotCoff;
    case FindingNoFlatSection:
        return MessageNoFlatSection;
    case FindingNoData:
        return MessageNoData;
    case FindingDamaged:
        return MessageDamaged;
    case FindingBadRelocation:
        return MessageBadRelocation;
    case FindingNone:
        break;
    }
    return nullptr;
}

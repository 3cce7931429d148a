// SPDX-License-Identifier: MIT
// The tool's messages as the tests expect them, written out here on their own rather than taken
// from the tool's sources, so that a changed message fails the tests instead of changing them.
#pragma once

namespace expected {

inline constexpr char Usage[] =
    "flat COFF extractor\r\nusage: PELTRAX input_coff output_code output_reloc\r\n";
inline constexpr char Usage64[] =
    "flat COFF extractor\r\nusage: PELTRAX64 input_coff output_code output_reloc\r\n";
inline constexpr char NotFound[] = "source file not found\r\n";
inline constexpr char NotCoff[] = "Source file is not COFF.\r\n";
inline constexpr char NoFlat[] = "Source file doesn't contain .flat section.";
inline constexpr char BadRelocation[] = "No relocations found.\r\n";
inline constexpr char NoMarker[] = "Warning no 2CUT found\r\n";
inline constexpr char CannotCreate[] = "Cannot create output file.\r\n";
inline constexpr char CannotWrite[] = "Cannot write output file.\r\n";
inline constexpr char CannotRead[] = "Cannot read source file.\r\n";
inline constexpr char TooLarge[] = "Source file is too large.\r\n";
inline constexpr char Damaged[] = "Source file is damaged.\r\n";
inline constexpr char NoData[] = "Source file's .flat section holds no data.\r\n";
inline constexpr char TooLong[] = "Command line is too long.\r\n";
inline constexpr char Unquotable[] =
    "Argument cannot be passed: it holds a quotation mark and needs quoting.\r\n";

}  // namespace expected

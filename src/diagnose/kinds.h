// SPDX-License-Identifier: MIT
// The stable identifier of each kind of diagnostic line, one for each reason a relocation is
// refused and for each other finding, as the reports as data name them (the JSON record's
// "kind", the SARIF rule's id), with the text that helps with it: the hint its line ends with,
// or its whole text where the line is one. Identifiers are never renamed or reused: a build or a
// code-scanning service keys on them.
#pragma once

#include "diagnose/messages.h"

// The version of the reports' shape as data (schema/peltrax-check.schema.json), in both
// companions' documents: raised when a member is renamed or removed, or changes its meaning;
// members are added without raising it.
inline constexpr unsigned ReportSchemaVersion = 1;

enum RecordKind : unsigned char {
    RecordNarrowAbsolute,
    RecordDamagedSymbol,
    RecordFixedAddress,
    RecordAbsoluteSymbol,
    RecordDebugSymbol,
    RecordNoSuchSection,
    RecordStackProbe,
    RecordStackProtector,
    RecordWideArithmetic,
    RecordMemoryFunction,
    RecordDllImport,
    RecordFloatConstant,
    RecordOtherSection,
    RecordSibling,
    RecordUnderscore,
    RecordCommon,
    RecordWeakDefault,
    RecordWeak,
    RecordExternal,
    RecordRelative,
    RecordImageRelative,
    RecordNarrowRelative,
    RecordNotAbsolute,
    RecordMergedSection,
    RecordLabel,
    RecordCountRecord,
    RecordElfUndefined,
    RecordElfOtherSection,
    RecordElfCommon,
    RecordElfNoSection,
    RecordElfPic,
    RecordElfTls,
    RecordElfNarrow,
    RecordElfLinked,
    RecordElfUnknownType,
    RecordElfFieldOutside,
    RecordElfIfunc,
    RecordElfGroupMember,
    RecordAuxiliaryNamed,
    RecordFieldOverMarker,
    RecordFieldDamaged,
    RecordDamagedLayout,
    RecordDamagedData,
    RecordDamage,
    RecordMisplacedMarker,
    RecordMarkerAtStart,
    RecordPointsPastCut,
    RecordFieldAfterCut,
    RecordFieldStraddles,
    RecordFieldTwice,
    RecordFieldOverlaps,
    RecordFieldSharesBytes,
    // The verdict of an object with no line of its own: refused, or converted with a notice.
    RecordObjectRefused,
    RecordObjectNotice,
    RecordKindCount,
};

// Where a refused relocation's symbol is, as the record's "home" names it: by SymbolHome for a
// COFF object, by ElfHome for an ELF one (analysis/analysis.h, analysis/elf_rules.h).
inline constexpr const char* CoffHomeIds[] = {
    "flat-start", "flat-label", "other-section",    "external",       "absolute",
    "debug",      "no-section", "index-past-table", "record-outside",
};
inline constexpr const char* ElfHomeIds[] = {
    "flat", "undefined", "other-section", "absolute", "common", "no-section", "index-past-table",
};

struct RecordKindText {
    const char* id;
    const char* help;
};

inline constexpr char ObjectRefusedHelp[] =
    "the object is refused, by the converter (the verdict's message says why) or because it "
    "holds no machine code (GCC's LTO bytecode): the report's lines say what to change";
inline constexpr char ObjectNoticeHelp[] =
    "the object converts, but the report has a notice about it as a whole (constructors that "
    "nothing runs, say): its lines say what to look at";

// By RecordKind.
inline constexpr RecordKindText RecordKindTexts[RecordKindCount] = {
    {"relocation-narrow-absolute", ElfNarrowText},
    {"relocation-damaged-symbol", DamagedSymbolText},
    {"relocation-fixed-address", FixedAddressText},
    {"relocation-absolute-symbol", AbsoluteSymbolText},
    {"relocation-debug-symbol", CoffDebugSymbolText},
    {"relocation-no-such-section", CoffNoSuchSectionText},
    {"relocation-stack-probe", HelperStackProbeText},
    {"relocation-stack-protector", HelperStackProtectorText},
    {"relocation-wide-arithmetic", HelperDivisionText},
    {"relocation-memory-function", HelperMemoryText},
    {"relocation-dll-import", CoffDllImportText},
    {"relocation-float-constant", CoffFloatConstantText},
    {"relocation-other-section", CoffOtherSectionText},
    {"relocation-sibling-symbol", CoffSiblingText},
    {"relocation-underscore-spelling", CoffUnderscoreHint},
    {"relocation-common-symbol", CoffCommonText},
    {"relocation-weak-default", CoffWeakDefaultText},
    {"relocation-weak-symbol", CoffWeakText},
    {"relocation-external-symbol", CoffExternalText},
    {"relocation-relative", CoffRelativeText},
    {"relocation-image-relative", CoffImageRelativeText},
    {"relocation-narrow-relative", CoffNarrowRelativeText},
    {"relocation-not-absolute", CoffNotAbsoluteText},
    {"relocation-merged-section", CoffMergedSectionText},
    {"relocation-label", CoffLabelText},
    {"relocation-count-record", CoffCountRecordText},
    {"elf-relocation-undefined", ElfUndefinedText},
    {"elf-relocation-other-section", ElfOtherSectionText},
    {"elf-relocation-common-symbol", ElfCommonText},
    {"elf-relocation-no-such-section", ElfNoSectionText},
    {"elf-relocation-pic", ElfPicText},
    {"elf-relocation-tls", ElfTlsText},
    {"elf-relocation-narrow", ElfNarrowText},
    {"elf-relocation-linked", ElfLinkedText},
    {"elf-relocation-unknown-type", ElfUnknownTypeText},
    {"elf-relocation-field-outside", ElfFieldOutsideText},
    {"elf-relocation-ifunc", ElfIfuncText},
    {"elf-relocation-group-member", ElfGroupMemberText},
    {"auxiliary-record-named", DamageAuxiliaryText},
    {"field-over-marker", FieldOverMarkerHint},
    {"field-damaged", DamageFieldNotData},
    {"damaged-layout", DamageLayoutText},
    {"damaged-data", DamageDataText},
    {"damaged-object", DamageEnd},
    {"misplaced-marker", MisplacedMarkerHint},
    {"marker-at-start", MarkerAtStartHint},
    {"field-points-past-cut", FieldPastCutHint},
    {"field-after-cut", FieldAfterCutHint},
    {"field-straddles-end", FieldStraddlesHint},
    {"field-listed-twice", FieldTwiceText},
    {"field-overlaps", FieldOverlapsHint},
    {"field-shares-bytes", FieldSharesBytesText},
    {"object-refused", ObjectRefusedHelp},
    {"object-notice", ObjectNoticeHelp},
};

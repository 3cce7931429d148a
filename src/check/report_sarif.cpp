// SPDX-License-Identifier: MIT
// The report as a SARIF 2.1.0 log, for code-scanning services: one run, a rule for each kind of
// line with its help text, and a result for each line, at the source line where the object
// says, at the object otherwise; an object refused or noticed with no line of its own has one
// result for its verdict. Prints the findings of check/findings.h and judges nothing.
#include "check/findings.h"
#include "check/messages.h"
#include "check/report.h"
#include "common/text.h"
#include "diagnose/diagnostic.h"
#include "diagnose/record.h"
#include "flat/flat.h"
#include "object/object_image.h"
#include "peltrax_version.h"

namespace {

CheckReport Report;

// Whether a result was printed before: the next one follows a comma.
bool AnyResult;

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Whether a byte of a path separates its folders: a slash, and on Windows a backslash too.
bool Separator(unsigned char c) {
    return c == '/' || (PLATFORM_BACKSLASH_SEPARATES && c == '\\');
}

// The bytes of a path as a piece of a URI: unreserved characters as they are, a separator as a
// slash, every other byte as %HH (a POSIX name's backslash among them).
void PutUriBytes(const unsigned char* bytes, uint32_t length) {
    static const char digits[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        if (Unreserved(c)) {
            const char text[2] = {static_cast<char>(c), 0};
            Put(text);
        } else if (Separator(c)) {
            Put("/");
        } else {
            const char text[4] = {'%', digits[c >> 4], digits[c & 15], 0};
            Put(text);
        }
    }
}

// A path as a URI: an absolute one as a file URI (a drive's letter and colon kept), a relative
// one as a relative reference.
void PutUri(const unsigned char* bytes, uint32_t length, const unsigned char* second,
            uint32_t secondLength) {
    BeginJsonString();
    // A drive's letter and colon make a path absolute only before a separator: "c:x.o" is a
    // name, or a drive's own folder, and stays a relative reference.
    const bool drive =
        length >= 3 && bytes[1] == ':' && (bytes[2] == '/' || bytes[2] == '\\') &&
        ((bytes[0] >= 'A' && bytes[0] <= 'Z') || (bytes[0] >= 'a' && bytes[0] <= 'z'));
    if (drive) {
        Put("file:///");
        const char letter[3] = {static_cast<char>(bytes[0]), ':', 0};
        Put(letter);
        bytes += 2;
        length -= 2;
    } else if (length != 0 && Separator(bytes[0])) {
        Put("file://");
    }
    PutUriBytes(bytes, length);
    if (second != nullptr) {
        Put("/");
        PutUriBytes(second, secondLength);
    }
    EndJsonString();
}

void PutFileUri(const char* file) {
    PutUri(reinterpret_cast<const unsigned char*>(file), TextLength(file), nullptr, 0);
}

// Where in the object a result is, for one that has no source line: the bytes of its field, or
// the whole file. A region of no bytes is left out.
struct ObjectRegion {
    uint64_t offset;
    uint64_t length;
};

// The location of a result: its source line where found, else the object, at `region`.
void PutLocation(const char* file, const SourceLine& source, ObjectRegion region) {
    Put("[{");
    PutJsonKey("physicalLocation");
    Put("{");
    PutJsonKey("artifactLocation");
    Put("{");
    PutJsonKey("uri");
    const NameRange& name = source.file;
    const NameRange& folder = source.directory;
    const bool found = source.found && name.found && InObject(name.offset, name.length) &&
                       name.length != 0 && source.line != 0;
    if (!found) {
        PutFileUri(file);
        Put("}");
        if (region.length != 0) {
            Put(",");
            PutJsonKey("region");
            Put("{");
            PutJsonKey("byteOffset");
            PutDecimal64(region.offset);
            Put(",");
            PutJsonKey("byteLength");
            PutDecimal64(region.length);
            Put("}");
        }
        Put("}}]");
        return;
    }
    const unsigned char first = ObjectImage[name.offset];
    const bool absolute =
        first == '/' || first == '\\' || (name.length >= 2 && ObjectImage[name.offset + 1] == ':');
    if (folder.found && folder.length != 0 && InObject(folder.offset, folder.length) && !absolute) {
        PutUri(ObjectImage + folder.offset, folder.length, ObjectImage + name.offset, name.length);
    } else {
        PutUri(ObjectImage + name.offset, name.length, nullptr, 0);
    }
    Put("},");
    PutJsonKey("region");
    Put("{");
    PutJsonKey("startLine");
    PutDecimal(source.line);
    Put("}}}]");
}

// The bytes of the file a line is about: its field's, for a line about a place in .flat whose
// data lies in the file, else the whole object.
ObjectRegion RegionOf(const CheckReport& report, const Diagnostic& diagnostic) {
    const ObjectRegion whole{0, ObjectSize};
    uint64_t data = 0;
    uint64_t size = 0;
    const Target* target = nullptr;
    if (report.elf && report.elfPlan.target != nullptr) {
        data = report.elfPlan.flat.data;
        size = report.elfPlan.flat.size;
        target = report.elfPlan.target;
    } else if (report.codeReady) {
        data = report.cut.data;
        size = report.cut.rawSize;
        target = &TargetOf(report.flat.target);
    }
    if (target == nullptr || !RecordHasPlace(diagnostic)) {
        return whole;
    }
    // The bytes the line is about: a relocation's field by its type, the marker's four, a field
    // of the table by the table's width.
    uint32_t width = target->fieldSize;
    switch (diagnostic.kind) {
    case DiagnosticElfRefused:
        width = FieldBytesOf(target->elfTypes, diagnostic.elf.type);
        break;
    case DiagnosticRefused:
    case DiagnosticFieldOverMarker:
    case DiagnosticFieldDamaged:
    case DiagnosticFieldSharesBytes:
        width = report.elf ? FieldBytesOf(target->elfTypes, diagnostic.elf.type)
                           : FieldBytesOf(target->coffTypes, diagnostic.coff.type);
        break;
    case DiagnosticMisplacedMarker:
    case DiagnosticMarkerAtStart:
        width = CutMarkerSize;
        break;
    default:
        break;
    }
    if (width == 0 || size < width || diagnostic.offset > size - width) {
        return whole;
    }
    return ObjectRegion{data + diagnostic.offset, width};
}

void BeginResult(RecordKind kind, ExitStatus status) {
    if (AnyResult) {
        Put(",");
    }
    AnyResult = true;
    Put("{");
    PutJsonKey("ruleId");
    PutJsonString(RecordKindTexts[kind].id);
    Put(",");
    PutJsonKey("ruleIndex");
    PutDecimal(kind);
    Put(",");
    PutJsonKey("level");
    PutJsonString(SarifLevels[status <= ExitFatal ? status : ExitFatal]);
    Put(",");
    PutJsonKey("message");
    Put("{");
    PutJsonKey("text");
}

// A result for the verdict of an object that has no line of its own, at the object: its
// message is the object's text report.
void PutVerdictResult(const char* file, const CheckReport* report, const char* message,
                      ExitStatus status) {
    BeginResult(status == ExitFatal ? RecordObjectRefused : RecordObjectNotice, status);
    BeginJsonText();
    if (report == nullptr) {
        PutUnreadableReport(file, message);
    } else {
        PutObjectReport(file, *report, false);
    }
    EndJsonString();
    Put("},");
    PutJsonKey("locations");
    PutLocation(file, SourceLine{}, ObjectRegion{0, report != nullptr ? ObjectSize : 0});
    Put("}");
}

}  // namespace

void BeginSarifReport() {
    AnyResult = false;
    Put("{");
    PutJsonKey("$schema");
    PutJsonString(SarifSchemaUri);
    Put(",");
    PutJsonKey("version");
    PutJsonString(SarifVersion);
    Put(",");
    PutJsonKey("runs");
    Put("[{");
    PutJsonKey("results");
    Put("[");
}

void EndSarifReport() {
    Put("],");
    PutJsonKey("tool");
    Put("{");
    PutJsonKey("driver");
    Put("{");
    PutJsonKey("name");
    PutJsonString(CheckProgramName);
    Put(",");
    PutJsonKey("version");
    PutJsonString(PELTRAX_VERSION);
    Put(",");
    PutJsonKey("rules");
    Put("[");
    for (uint32_t kind = 0; kind < RecordKindCount; ++kind) {
        if (kind != 0) {
            Put(",");
        }
        const char* const help = RecordHelp(static_cast<RecordKind>(kind));
        Put("{");
        PutJsonKey("id");
        PutJsonString(RecordKindTexts[kind].id);
        Put(",");
        PutJsonKey("shortDescription");
        Put("{");
        PutJsonKey("text");
        PutJsonString(RecordKindTexts[kind].id);
        Put("},");
        PutJsonKey("help");
        Put("{");
        PutJsonKey("text");
        PutJsonString(help);
        Put("}}");
    }
    Put("]}}}]}");
    PutLine();
}

ExitStatus SarifUnreadable(const char* file, const char* message) {
    PutVerdictResult(file, nullptr, message, ExitFatal);
    return ExitFatal;
}

ExitStatus SarifTooLarge(const char* file, uint64_t fileSize) {
    CheckReport& report = Report;
    JudgeTooLarge(fileSize, &report);
    BeginResult(RecordObjectRefused, report.status);
    BeginJsonText();
    PutTooLargeReport(file, report);
    EndJsonString();
    Put("},");
    PutJsonKey("locations");
    PutLocation(file, SourceLine{}, ObjectRegion{0, 0});
    Put("}");
    return report.status;
}

ExitStatus SarifObject(const char* file, const Target* converter) {
    CheckReport& report = Report;
    JudgeObject(file, converter, &report);
    bool any = false;
    for (uint32_t i = 0; i < report.lineCount; ++i) {
        const ReportLine& line = report.lines[i];
        if (line.more) {
            continue;
        }
        any = true;
        BeginResult(RecordKindOf(line.diagnostic), report.status);
        BeginJsonString();
        PutDiagnostic(file, line.diagnostic);
        EndJsonString();
        Put("},");
        PutJsonKey("locations");
        PutLocation(file, line.diagnostic.source, RegionOf(report, line.diagnostic));
        Put("}");
    }
    // The verdict stands at the object where no line tells it, and so does a finding about the
    // whole object that no line of the results holds (constructors, bytecode, no .flat).
    if ((!any && report.status != ExitSuccess) || HasObjectFinding(report)) {
        PutVerdictResult(file, &report, report.message,
                         report.status != ExitSuccess ? report.status : ExitNotice);
    }
    return report.status;
}

// SPDX-License-Identifier: MIT
// The checker's judgement of the table the converter writes, for --table: each field, the value
// it holds once any fold is applied, the symbol that value falls in and the one the field stands
// in, as values for the printers.
#include "analysis/field_edits.h"
#include "analysis/source_lines.h"
#include "check/findings.h"
#include "coff/coff.h"
#include "object/object_image.h"

namespace {

// The field of `width` bytes (4 or 8) at `offset` of the `size` bytes at `bytes`; false when it
// does not lie within them.
bool ReadField(const unsigned char* bytes, uint32_t size, uint64_t offset, uint32_t width,
               uint64_t* value) {
    if (bytes == nullptr || size < width || offset > size - width) {
        return false;
    }
    const unsigned char* const at = bytes + offset;
    *value = width == 8 ? LoadU64(at) : LoadU32(at);
    return true;
}

// The offset of the field of COFF relocation record `index`, which lies in the file.
uint32_t CoffFieldOffset(uint32_t records, uint32_t index) {
    return ReadU32(records + index * IMAGE_SIZEOF_RELOCATION + Relocation::VirtualAddress);
}

// A value falls in a symbol of .flat only when it is an offset of the section, its end
// included (the end of an array, indexed back from there): past it, no symbol of .flat holds
// what it points at.

// Whether the fold writes the field of a record of this action into its table.
bool WrittenField(FoldAction action) {
    return action == FoldKeep || action == FoldRetarget;
}

}  // namespace

void JudgeTable(CheckReport* report) {
    TableFacts& table = report->table;
    table = TableFacts{};
    if (report->elf) {
        const ElfFoldPlan& plan = report->elfPlan;
        if (plan.flat.finding != ElfFindingNone || plan.target == nullptr) {
            return;
        }
        table.form = plan.refusal == ElfFoldRefusedNothing ? TableFold : TableFoldRefused;
        table.width = plan.target->fieldSize;
        table.first = 0;
        table.end = plan.flat.relocationCount;
        table.fields = plan.kept;
        // The plan's edits stand for this object: it was the last planned.
        table.bytes = EditedBytes(plan.flat.data, plan.flat.size);
        table.size = plan.flat.size;
        return;
    }
    table.width = TargetOf(report->flat.target).fieldSize;
    if (report->converts && !report->planned) {
        const RelocationSummary& relocations = report->relocations;
        table.form = TableConverter;
        table.records = report->recordsAt;
        table.first = 0;
        table.end = relocations.form == RelocationsTable ? relocations.count : 0;
        table.fields = table.end;
        // An empty section's data may lie anywhere: it holds no field to read.
        table.bytes = report->cut.rawSize != 0 && InObject(report->cut.data, report->cut.rawSize)
                          ? ObjectImage + report->cut.data
                          : nullptr;
        table.size = report->cut.rawSize;
        return;
    }
    // A plan that judged the records: the fold's own reading of them.
    if (!report->planned || report->planRefusal == FoldRefusedObject ||
        report->planRefusal == FoldRefusedLto) {
        return;
    }
    const CoffFoldScope& scope = report->foldScope;
    table.form = report->planRefusal == FoldRefusedNothing ? TableFold : TableFoldRefused;
    table.records = scope.records;
    table.first = scope.first;
    table.end = scope.end;
    for (uint32_t i = scope.first; i < scope.end; ++i) {
        table.fields += WrittenField(PlannedAction(i)) ? 1 : 0;
    }
    table.bytes = EditedBytes(scope.code.data, scope.code.rawSize);
    table.size = scope.code.rawSize;
}

bool NextTableField(const CheckReport& report, TableWalk* walk, TableField* field) {
    const TableFacts& table = report.table;
    if (table.form == TableNone) {
        return false;
    }
    for (uint32_t i = walk->next < table.first ? table.first : walk->next; i < table.end; ++i) {
        *field = TableField{};
        field->relocation = i;
        if (report.elf) {
            const ElfFoldPlan& plan = report.elfPlan;
            const ElfRelocationFacts facts =
                JudgeElfRelocation(*plan.target, plan.flat, plan.code, i);
            if (ElfPlannedAction(i, facts) != FoldRetarget) {
                continue;
            }
            field->offset = facts.fieldOffset;
            field->valueKnown =
                ReadField(table.bytes, table.size, field->offset, table.width, &field->value);
            field->enclosing = FindElfEnclosingSymbol(plan.flat, field->offset);
            field->source = ElfSourceLine(*plan.target, plan.flat, field->offset);
            if (field->valueKnown && field->value <= table.size) {
                field->target = FindElfEnclosingSymbol(plan.flat, field->value);
            }
        } else {
            if (table.form != TableConverter && !WrittenField(PlannedAction(i))) {
                continue;
            }
            field->offset = CoffFieldOffset(table.records, i);
            field->valueKnown =
                ReadField(table.bytes, table.size, field->offset, table.width, &field->value);
            field->enclosing =
                FindEnclosingSymbol(report.flat, static_cast<uint32_t>(field->offset));
            field->source = CoffSourceLine(report.flat, field->offset);
            if (field->valueKnown && field->value <= table.size) {
                field->target =
                    FindEnclosingSymbol(report.flat, static_cast<uint32_t>(field->value));
            }
        }
        walk->next = i + 1;
        return true;
    }
    walk->next = table.end;
    return false;
}

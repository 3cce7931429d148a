// SPDX-License-Identifier: MIT
#include "analysis/analysis.h"

Analysis AnalyzeObject(TargetId target, bool buildTable) {
    Analysis result{};
    result.finding = FindingNone;
    result.flat = FindFlatSection(target, &result.finding, &result.damage);
    if (result.finding != FindingNone) {
        return result;
    }
    result.code = CutCodeImage(result.flat, &result.finding, &result.damage);
    if (result.finding != FindingNone) {
        return result;
    }
    // From here on the code image stands whatever the relocations are: the converter writes it
    // before it refuses one.
    result.codeReady = true;
    result.relocations = ScanRelocations(result.flat, &result.finding, &result.damage, buildTable);
    return result;
}

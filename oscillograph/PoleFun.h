#pragma once
// The display of synthesised signals (source format 5): its curves are copies of the results of
// the signals' last evaluation, not read from a file.

#include <string>

#include "graphlib/record/PoleGraph.h"
#include "oscillograph/FileHeadFun.h"

inline constexpr int32_t kSynthesisSourceFormat = 5;

class TPoleFun : public TPoleGraph {
public:
    /// A display of kind 1, subkind 1 holding a copy of the program's list (FileHeadFun).
    explicit TPoleFun(IPoleGraphHost* host = nullptr);

    TFileHeadFun& FunHead() const { return static_cast<TFileHeadFun&>(*Head); }

    /// One curve per signal shown, in the sub-window its channel was given; when the curves
    /// do not share one time array the time axis gets no divisions at the sample points.
    void LoadData() override;
    /// "  1. formula  2. formula": the formulas of the signals shown, numbered from 1.
    std::string GetFormulaList() const;
};

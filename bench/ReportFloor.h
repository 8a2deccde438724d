#pragma once
// The floor of laying a report out on sheets: every operation of the laid-out sheets made once
// in fresh memory and every text of them measured once in its font, which any layout of those
// texts must do; what it leaves out is deciding where each goes.

#include <benchmark/benchmark.h>

#include "testsys/shell/report/ReportLayout.h"

namespace floors {

inline void LayoutFloor(const TPreparedReport& laidOut) {
    TPreparedReport copy;
    copy.Pages.resize(laidOut.Pages.size());
    double width = 0;
    for (size_t p = 0; p < laidOut.Pages.size(); ++p) {
        copy.Pages[p].Ops.reserve(laidOut.Pages[p].Ops.size());
        for (const TPreparedOp& op : laidOut.Pages[p].Ops) {
            if (op.kind == TPreparedOp::OpText) width += ReportTextWidth(op.Font, op.Text);
            copy.Pages[p].Ops.push_back(op);
        }
    }
    benchmark::DoNotOptimize(width);
    benchmark::DoNotOptimize(copy.Pages.data());
}

}  // namespace floors

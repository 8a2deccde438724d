#pragma once
// The protocol page of the AC ramp (TFormReportGenAC): the start coordinates with their
// picture, the coordinates reached (after a run) with theirs, the speeds and the ramp mode.

#include <array>

#include "testsys/shell/report/ReportPage.h"

class TFormReportGenAC : public TFormReport {
public:
    /// The base page's captions, "Изменение координат" in quotes as the regime name and the
    /// captions of the blocks.
    TFormReportGenAC();

    TReportItem* rlbCoord1;  ///< "Начальные координаты:"
    TReportItem* rlbF;
    std::array<TReportItem*, 6> rlbM{};   ///< rlbMUa .. rlbMIc
    std::array<TReportItem*, 6> rlbFi{};  ///< rlbFiUa .. rlbFiIc
    TReportItem* rimVectDiagram;

    TReportItem* rlbCoord2;  ///< "Конечные координаты:"
    TReportItem* rlbF2;
    std::array<TReportItem*, 6> rlbM2{};   ///< rlbMUa2 .. rlbMIc2
    std::array<TReportItem*, 6> rlbFi2{};  ///< rlbFiUa2 .. rlbFiIc2
    TReportItem* rimVectDiagram2;

    TReportItem* rlbSpeedChange;  ///< "Скорость:"
    TReportItem* rlbdUdt;
    TReportItem* rlbdFiUdt;
    TReportItem* rlbdIdt;
    TReportItem* rlbdFiIdt;
    TReportItem* rlbdFdt;
    TReportItem* rlbRegim;  ///< the mode after "Режим зміни:"
};

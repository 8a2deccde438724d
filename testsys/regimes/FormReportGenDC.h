#pragma once
// The protocol page of a DC ramp: the start values and the values the run reached, each with
// its diagram, and the two speeds.

#include <array>

#include "testsys/shell/report/ReportPage.h"

/// Pixel size of each diagram picture of the page.
inline constexpr int kReportGenDCPictureWidth = 330;
inline constexpr int kReportGenDCPictureHeight = 240;

class TFormReportGenDC : public TFormReport {
public:
    /// The regime title "Изменение координат" in double quotes and the captions
    /// "Начальные координаты:", "Конечные координаты:" and "Скорость:".
    TFormReportGenDC();

    /// [0] the start values, [1] the values reached; Ua .. Ic with their units.
    std::array<std::array<TReportItem*, 6>, 2> rlbValues{};
    std::array<TReportItem*, 2> rimDiagrams{};  ///< start, reached
    TReportItem* rlbdUdt = nullptr;
    TReportItem* rlbdIdt = nullptr;
};

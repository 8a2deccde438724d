#pragma once
// The protocol page of a DC diagram: the six signed values, the coupling modes and the
// diagram's picture.

#include <array>

#include "testsys/shell/report/ReportPage.h"

/// Pixel size of the diagram picture of the page; it prints into a box of the same shape.
inline constexpr int kReportDCPictureWidth = 480;
inline constexpr int kReportDCPictureHeight = 320;

class TFormReportGeneralDC : public TFormReport {
public:
    /// The regime title "Постоянный ток" in double quotes, the captions "Координаты режима:",
    /// "Диаграмма:", "По напряжению", "По току" and the fixed names Ua .. Ic.
    TFormReportGeneralDC();

    std::array<TReportItem*, 6> rlbValues{};  ///< signed values of Ua .. Ic with their units
    TReportItem* rlbModeU = nullptr;          ///< voltage coupling mode
    TReportItem* rlbModeI = nullptr;          ///< current coupling mode
    TReportItem* rimDiagram = nullptr;        ///< the diagram picture
};

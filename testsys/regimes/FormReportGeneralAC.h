#pragma once
// The AC protocol page (TFormReportGeneralAC): the magnitudes, angles and frequency of the six
// outputs, the coupling modes and the picture of the vector diagram; a second detail band
// holds the variant with a frequency per output (the independent-frequency module). The
// distance diagram's page builds on it.

#include <array>
#include <memory>
#include <string>

#include "testsys/shell/report/ReportPage.h"

/// Size of the vector-diagram pictures of the protocol pages: 360 pixels in an 80 mm square,
/// room for the value texts on both sides of the circle.
inline constexpr int kVectPicturePx = 360;
inline constexpr double kVectPictureMm = 80;

/// The row names of the AC tables.
inline constexpr const char* kPhaseRowNames[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};

class TFormReportGeneralAC : public TFormReport {
public:
    /// The base page's captions, then "Переменный ток" in quotes as the regime name and the
    /// captions of both detail bands.
    TFormReportGeneralAC();

    // The detail band with the common frequency.
    TReportItem* rlbCoord;
    TReportItem* rlbVectDiagram;
    TReportItem* rlbF;
    std::array<TReportItem*, 6> rlbM{};   ///< rlbMUa .. rlbMIc
    std::array<TReportItem*, 6> rlbFi{};  ///< rlbFiUa .. rlbFiIc
    TReportItem* rlbRegim;                ///< "Режим:"
    TReportItem* rlbRegimLU;
    TReportItem* rlbRegimUZ;
    TReportItem* rlbRegimLI;
    TReportItem* rlbRegimIZ;
    TReportItem* rimVectDiagram;

    // The band with a frequency per output (a detail band of its own, off unless used).
    TReportBand* rbandDetail1;
    TReportItem* rlbCoord1;
    TReportItem* rlbVectDiagram1;
    std::array<TReportItem*, 6> rlbM1{};   ///< rlbMUa1 .. rlbMIc1
    std::array<TReportItem*, 6> rlbFi1{};  ///< rlbFiUa1 .. rlbFiIc1
    std::array<TReportItem*, 6> rlbF1{};   ///< rlbFUa1 .. rlbFIc1
    TReportItem* rimVectDiagram1;
};

/// Adds the six rows of an AC table to a band: names at `left`, magnitude and angle labels
/// ("rlbM" and "rlbFi" + row + suffix) after them, 5 mm apart.
void AddACTableRows(TReportBand& band, double left, double top, const std::string& suffix,
                    std::array<TReportItem*, 6>& magnitudes, std::array<TReportItem*, 6>& angles);

#pragma once
// The protocol page of a harmonic regime: frequency, amplitudes, phases and signals of the six
// outputs, the coupling modes, the waveforms of the voltages and of the currents, and the
// components of the signals used.

#include <array>

#include "testsys/shell/report/ReportPage.h"

/// Pixel size of each waveform picture of the page.
inline constexpr int kReportHarmonicPictureWidth = 320;
inline constexpr int kReportHarmonicPictureHeight = 200;
/// Pixel size of a legend picture (the channel name in its colour).
inline constexpr int kReportLegendWidth = 28;
inline constexpr int kReportLegendHeight = 16;

class TFormReportHarmonic : public TFormReport {
public:
    /// The regime title "Гармоники" in double quotes, the captions "Координаты режима:",
    /// "Осциллограммы режима:" and "Гармонический состав:", the headings "По напряжению" and
    /// "По току", and the fixed column headings of the component table.
    TFormReportHarmonic();

    TReportItem* rlbFrequency = nullptr;
    std::array<TReportItem*, 6> rlbAmpl{};    ///< Ua .. Ic with units
    std::array<TReportItem*, 6> rlbPhase{};   ///< degrees
    std::array<TReportItem*, 6> rlbSignal{};  ///< signal names, 11 characters
    TReportItem* rlbModeU = nullptr;
    TReportItem* rlbModeI = nullptr;
    std::array<TReportItem*, 6> rimLegend{};  ///< "ua" .. "ic" in the report channel colours
    TReportItem* rimU = nullptr;
    TReportItem* rimI = nullptr;
    TReportItem* rmComponents = nullptr;  ///< the component memo
};

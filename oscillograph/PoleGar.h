#pragma once
// The displays of the harmonic analysis: the spectrum display (TPoleGar, one sub-window with
// one spectrum curve per analysed signal) and the display of one signal's period beside its
// rebuild from the harmonics (TPoleFur). Both are record displays without a record header,
// filled by the analysis rather than read from a file.

#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "graphlib/record/PoleGraph.h"

/// The harmonic analysis of one signal.
struct TDatGar {
    std::string Name;
    TColor Colour = clBlack;
    int32_t Count = 0;  // harmonic orders computed (entries of Amplitudes and Phases)
    double DC = 0;
    double RMS = 0;
    MasReal Amplitudes;  // order 1 at index 0
    MasReal Phases;      // [rad]
    MasReal Times;       // [s] the analysed period's points; empty when the signal missed it
    MasReal Values;
};

/// The caption of the rebuilt curve in the rebuild display's legend.
inline constexpr const char* kRebuildLegend = "С разложения";

/// The spectrum display of a harmonic analysis (Kind 1, SubKind 2, SourceFormat 255).
class TPoleGar : public TPoleGraph {
public:
    explicit TPoleGar(IPoleGraphHost* host = nullptr);

    double TStart = 0, TEnd = 0;  // [s] the analysed period
    double Frequency = 0;         // [Hz] the fundamental
    int32_t OrderCount = 0;       // harmonic count + 1: orders 0 (the DC part) .. count
    MasBool VisibleOrders;        // which orders the spectra show, one flag per order from 0
    int32_t SignalCount = 0;
    std::vector<TDatGar> Datas;  // one per analysed signal
    void* SourceForm = nullptr;  // the record window analysed (not owned)

    /// Filled by the analysis: nothing to read.
    void LoadData() override {}

    /// One sub-window per signal, each with one spectrum curve in the signal's colour and a
    /// legend holding its name.
    void BuildSpectrumWindows();
    /// The spectrum points: X = -1, 0, 1, ..., Count + 1; Y = |DC| at 0 and the amplitude of
    /// order h at h while that order is visible, else 0; 0 at both ends. An order beyond
    /// VisibleOrders is shown.
    void FillSpectra();
    /// The spectrum display's own settings: X divisions by 1 without decimals or title, the Y
    /// axis at the fixed scale 0.6, no time scroll bar.
    void ApplySpectrumSettings();
    /// The visible orders as the X range: from one before the first visible order to one past
    /// the last (the whole spectrum when none is visible).
    void ApplyVisibleOrders();
    /// Order h is shown.
    bool OrderVisible(int h) const;
};

/// The display of one analysed period and its rebuild (Kind 1, SubKind 1, SourceFormat 255).
class TPoleFur : public TPoleGraph {
public:
    explicit TPoleFur(IPoleGraphHost* host = nullptr);

    void LoadData() override {}
    /// One sub-window with the period's points of signal Index of the harmonic display in the
    /// signal's colour and their rebuild from its harmonics in the contrast colour. False (and
    /// nothing built) for an index out of range.
    bool Build(const TPoleGar& Gar, int Index);
};

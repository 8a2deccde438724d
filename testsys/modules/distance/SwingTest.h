#pragma once
// What the power-swing page draws and prints besides the regime itself: the slip over time of
// the swing (or of the asynchronous run), the clamps of the page's edits, and the page's
// protocol page (TFormReportBeat) with the model, the regime, the waveforms, the impedance
// locus over the zones and the first trip of the watched contact.

#include <functional>
#include <vector>

#include "platform/Canvas.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;
class TPoleCreate;

/// The slip curve of the page's small graph: 100 points over the horizon.
struct TSlipCurve {
    double Horizon = 1;       // [s] swing: 3 / fs; asynchronous run: 3 / (f1 s); else 1 s
    std::vector<double> T;    // [s]
    std::vector<double> S;    // per unit
    double Min = 0, Max = 0;  // the values' range, 0 included
};

/// The curve of a swing (As e^(-t/Ts) sin(2 pi fs t + pi/2)) or of an asynchronous run (s).
TSlipCurve CalcSlipCurve(const TDataBeat& regime);
/// The slip graph in a width x height box: grey axes (the time axis at the value 0), the
/// labels "s" and "t", the curve in red. Nothing for a horizon that is not positive.
void PaintSlipGraph(Canvas& canvas, int width, int height, const TDataBeat& regime);

/// Limits of the page's edits.
inline constexpr double kSlipLimit = 0.9999;           // |As|, |s|
inline constexpr double kSwingTimeLimit = 100.0;       // [s] duration
inline constexpr double kCurrentToleranceMax = 100.0;  // [%]

/// The picture sizes of the protocol page, pixels.
inline constexpr int kSwingWavePictureWidth = 659;
inline constexpr int kSwingWavePictureHeight = 258;
inline constexpr int kSwingLocusPictureSize = 250;

/// The swing test's protocol page.
class TFormReportBeat : public TFormReport {
public:
    TFormReportBeat();

    TReportItem* rtabSystem;  // rows system 1, system 2: E, Phi, R, X, f
    TReportItem* rtabLine;    // R1, X1, R0, X0
    TReportItem* rlbRegim;    // "Качания" or "Асинхронный ход"
    TReportBand* rbandAsync;  // s
    TReportItem* rtabAsync;
    TReportBand* rbandSwing;  // As, Ts, fs
    TReportItem* rtabSwing;
    TReportItem* rimWave;      // the waveforms, 659 x 258
    TReportItem* rimLocus;     // the locus over the zones, 250 x 250
    TReportItem* rtabContact;  // number, first trip time
};

/// Builds the page: the model and the regime's values, the preview's waveforms in the report
/// colours (when there is a preview), the locus drawn by `paintLocus` (canvas, width, height),
/// the watched contact with its first trip (10 wide, 3 decimals) among the regime's trips.
void AddSwingReport(const TDataBeat& regime, const TConfigGeneral& config, TPoleCreate* preview,
                    const std::function<void(Canvas&, int, int)>& paintLocus,
                    const std::string& title, TReportComment comment, TReportPages& reports);

/// The first trip of the regime's contact [s from the run start]; -1 without a contact or a
/// trip.
double SwingFirstTrip(const TDataBeat& regime);

#pragma once
// The result of a run: what the six outputs gave over time (instantaneous and effective
// values) and one step channel per enabled binary input and output, shown in the result
// oscillogram of the module window.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"
#include "platform/Color.h"

class TConfigGeneral;
class TPoleCreate;
class TTripContact;

/// One step of a binary channel.
struct TTimeTrip {
    double Time = 0;    // s from the run start
    int32_t State = 0;  // level after the step, 0 or 1
};

/// One binary input or output of a result.
struct TBinarInOut {
    std::string Name;              // "n: <contact name>", n = 1..8
    TColor Color = clLime;         // display colour of the input or output
    int32_t StartState = 0;        // level before the first step, 0 or 1
    int32_t Action = 0;            // inputs: the input's action; outputs: 0
    std::vector<TTimeTrip> Steps;  // in time order
};

/// The run result. Never stored in an object file.
class TDataResult {
public:
    /// Curves 0..5: instantaneous ua, ub, uc, ia, ib, ic; 6..11: effective Ua .. Ic.
    static constexpr int kCurveCount = 12;
    /// Step of the effective values: one period at this frequency.
    static constexpr double kEffectiveFrequency = 50.0;  // Hz

    std::string Name;
    std::array<TMasCoord, kCurveCount> Coords;  // points (time s, value V or A)
    std::vector<TBinarInOut> Channels;  // enabled inputs in input order, then enabled outputs
    TPoleCreate* Display = nullptr;     // the result oscillogram; not owned

    /// Empties the name, the twelve curves and the binary channels.
    void Clear();
    /// Effective curve i+6 from instantaneous curve i (one period at 50 Hz), i = 0..5.
    void CalcEffectiveValues();
    /// Rebuilds the binary channels from the configuration and, when given, the run's trips.
    /// Output trips are commands: pulses too short for the output's relay are dropped (from a
    /// copy; Trips is not changed) and every step is moved by the relay's calibrated delay.
    void BuildBinaryResults(const TConfigGeneral& Config, const TTripContact* Trips);
    /// Loads the result into Display with 6 analog channels, or 12 with the effective values,
    /// and the binary channels, over the whole time range. Nothing without a display.
    void ShowResultGraph(bool WithEffective) { ShowResultGraph(true, WithEffective); }
    /// The same; with FullRange false the visible range of the display is kept (brought into
    /// the new data).
    void ShowResultGraph(bool FullRange, bool WithEffective);

    /// The largest last time of the six instantaneous curves; 0 when all are empty.
    double GetEndTime() const;
    /// True when a channel whose action stops the device has steps; T is the largest of 0 and
    /// the first step times of those channels.
    bool GetStopTime(double& T) const;
    /// Cuts each of the twelve curves before its first point later than T.
    void CutAt(double T);
};

#pragma once
// The power-swing regime: what a distance relay at the bus of system 1 sees during a power
// swing or an asynchronous run between two systems joined by a line.
//
// Two sources with their EMF and internal impedance and the line between them form one series
// R-L circuit per phase; its current is integrated in time by a second-order backward
// difference, and the relay voltage is system 1's EMF less the drop over its impedance. The
// regime synthesises the six waveforms, draws them in a preview, computes the impedance locus
// seen by the relay into the zone set's trajectory, downloads the waveforms to the test set and
// rebuilds the run result.
//
// Stream (object files and the single-regime library; little-endian): name (string), system 1
// (E1, angle, f1, RS1, XS1: 5 Doubles), system 2 (5 Doubles), line R1, X1, line R0, X0, slip s,
// swing amplitude As, time constant Ts, swing frequency fs (Doubles), mode (Int32), current
// tolerance (Double), automatic duration (1 byte), start time, duration (Doubles), contact,
// colour (Int32), auto-scale (1 byte), plane bounds (4 Doubles: MinX, MinY, MaxX, MaxY).

#include <array>
#include <cstdint>
#include <string>

#include "graphlib/core/Arrays.h"
#include "graphlib/drawing/DrawTransform.h"
#include "platform/ByteStream.h"
#include "platform/Color.h"
#include "testsys/shell/config/DataObject.h"

class TConfigGeneral;
class TDataResult;
class TPoleCreate;
class TZonaData;

/// Longest swing the regime synthesises, s.
inline constexpr double kSwingMaxDuration = 100.0;
inline constexpr const char* kSwingDurationCappedText = "Время было ограничено до 100 сек!";

/// One source: its EMF (effective phase value) and internal impedance.
struct TSwingSystem {
    double E = 57.74;  ///< V (kV in primary mode)
    double Angle = 0;  ///< degrees
    double F = 50;     ///< Hz; system 2's is computed by the synthesis
    double RS = 0;     ///< ohm
    double XS = 0;     ///< ohm at 50 Hz
    friend bool operator==(const TSwingSystem&, const TSwingSystem&) = default;
};

/// The six synthesised waveforms Ua, Ub, Uc, Ia, Ib, Ic.
using TSwingWaveforms = std::array<MasReal, 6>;

class TDataBeat : public TGeneral {
public:
    TDataBeat() = default;

    TSwingSystem System1;
    TSwingSystem System2;
    double R1 = 0, X1 = 0;          ///< line, positive sequence, ohm
    double R0 = 0, X0 = 0;          ///< line, zero sequence, ohm (stored, not synthesised)
    double Slip = 0;                ///< s, per unit: asynchronous run
    double SwingAmplitude = 0;      ///< As, per unit: swing
    double SwingTimeConstant = 0;   ///< Ts, s: damping of the swing
    double SwingFrequency = 0;      ///< fs, Hz
    int32_t Mode = 0;               ///< 1 swing (damped slip oscillation), else asynchronous run
    double CurrentTolerance = 1.0;  ///< % of the largest Ia below which locus points are invalid
    bool AutoDuration = true;
    double StartTime = 0;        ///< s: the waveforms begin here; results count time from here
    double Duration = 0;         ///< s: end of the synthesis
    int32_t Contact = 0;         ///< binary input 1..8 watched by the page, 0 none
    TZonaData* Zones = nullptr;  ///< the page's impedance plane; not owned
    bool AutoScale = false;      ///< of the impedance plane
    TDrawBounds Bounds;          ///< R-X bounds of the impedance plane
    TColor Colour = RGB(255, 255, 0);  ///< locus colour

    MasReal Times;                   ///< [s] sample times of the synthesised waveforms
    TSwingWaveforms Values;          ///< V, A (kV, kA in primary mode)
    TPoleCreate* Preview = nullptr;  ///< the page's preview display; not owned

    double MaxIa = 0;         ///< largest |ia| of the last synthesis, recorded or not
    double CurrentAngle = 0;  ///< degrees: the steady current phasor I0
    double VoltageAngle = 0;  ///< degrees: the relay voltage phasor E1 - Z1 I0

    const std::string& Name() const { return FileName; }

    /// The automatic duration (0 with the automatic duration off): swing 3 Ts, or 1 s when
    /// that is not positive; asynchronous run |3 / (f1 s)|, or 1 s when that cannot be
    /// computed (slip 0).
    double GetDuration() const;
    /// With the automatic duration on: start time 0 and the automatic duration, capped at
    /// 100 s with a warning.
    void CalcDuration();
    /// Synthesises the six waveforms from startOfComputation to endTime with `step` into the
    /// given arrays (emptied first); samples before the regime's start time are computed but
    /// not recorded, and the first recorded point lies exactly at the start time. Rewrites
    /// f2, MaxIa and the two angles. Nothing for a step that is not positive; never runs past
    /// 100 s of synthesis.
    void CalcWaveforms(MasReal& times, TSwingWaveforms& values, double endTime,
                       double startOfComputation, double step);
    /// The impedance locus of the regime's waveforms (one-period Fourier window sliding by
    /// one sample) into the zone set's trajectory. Nothing without a zone set.
    void CalcLocus(double step);
    /// Duration, preview waveforms, locus and preview, with the hourglass cursor.
    void Recalculate(const TConfigGeneral& config);
    /// Copies the waveforms (limited to the outputs' peaks) into the preview and redraws it.
    void UpdateGraph(bool resetZoom, const TConfigGeneral& config);
    /// Limits the six arrays in place to the outputs' peaks.
    static void LimitWaveforms(const TConfigGeneral& config, TSwingWaveforms& values);

    /// Copies every stored field; not the trips, arrays, preview or zone set.
    void Assign(const TDataBeat& source);
    void Write(ByteWriter& f) const;
    /// Reads what Write wrote; the fields change only when the whole stream was read.
    void Read(ByteReader& f);

    /// The output frames of the regime's waveforms: secondary values, negated, limited to the
    /// test set's peaks; 12 bytes per sample.
    void BuildFrames(Bytes& data, const TConfigGeneral& config) const;
    /// Downloads the frames of the regime's waveforms (synthesised with the test set's sample
    /// period by the caller) as a timed waveform, under the download progress window's gauge
    /// when it is open. True when the download completed or there was nothing to send; false
    /// without a link, or when it was cancelled, lost the link or met a port error.
    bool SendWaveform(const TConfigGeneral& config);
    /// Synthesises the run again with the preview step and shows it as the run result, time
    /// counted from the start time, with the trips.
    void FillResult(TDataResult& result, const TConfigGeneral& config, const TTripContact* trips);
    /// After the configuration's primary flag changed: EMFs by the voltage ratio, impedances
    /// by the impedance ratio (multiplied when now primary, divided otherwise).
    void SwitchPrimarySecondary(const TConfigGeneral* config);
    /// Before storing into and after loading from the single-regime library, which holds
    /// secondary values: nothing unless the configuration is primary.
    void ToSecondary(const TConfigGeneral& config);
    void ToPrimary(const TConfigGeneral& config);

private:
    void Scale(double voltageFactor, double impedanceFactor);
};

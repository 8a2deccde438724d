#pragma once
// The harmonic regime: each of the six outputs Ua, Ub, Uc, Ia, Ib, Ic has an RMS amplitude and
// a phase and, optionally, one signal of the harmonic library that gives its waveform's
// components. It is synthesised into samples (previews, run results, composite steps, the
// test set) and downloaded to the test set as 12-byte sample frames.
//
// Stream (little-endian): Name (int32 length + cp1251), Frequency double, six pairs
// (amplitude, phase) doubles in the order Ua .. Ic, UMode int32, IMode int32, RunMode int32,
// Duration double, six int32 indexes of the outputs' signals in the harmonic library (-1 none).
//
// Sample matrices have 12 rows: 0..5 the instantaneous values of Ua .. Ic, 6..11 their
// effective values; the times are a separate array.

#include <array>
#include <cstdint>
#include <string>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"
#include "testsys/regimes/ListHarmonic.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;
class TDataResult;

/// Rows of a harmonic sample matrix.
inline constexpr size_t kHarmonicRows = 12;
/// The most samples one synthesis gives (about 200 s at the test set's sample period); a
/// longer regime is cut there and the synthesis reports it.
inline constexpr size_t kMaxHarmonicSamples = 2'000'000;

/// The finest step of a preview or result (20 samples per period up to 5 kHz), s.
inline constexpr double kMinHarmonicStep = 1e-5;

/// Coupling of a group on the harmonics page.
enum THarmonicMode : int32_t {
    hmIndependent = 0,  ///< "Независимый"
    hmThreePhase = 1,   ///< "3 - фазный"
};

/// One output's value at a moment: instantaneous and effective.
struct THarmonicSample {
    double Value = 0;      ///< V or A, within +-sqrt(2) x the limit
    double Effective = 0;  ///< V or A, within the limit
};

class TVectHarmonic : public TGeneral {
public:
    static constexpr double kDefaultVoltage = 57.735026918962575;  ///< 100 / sqrt(3) V
    static constexpr double kDefaultCurrent = 5.0;                 ///< A

    TVectHarmonic();

    double Frequency = 50;          ///< fundamental, Hz
    std::array<double, 6> Ampl{};   ///< RMS amplitudes of Ua .. Ic (V, A; kV, kA when primary)
    std::array<double, 6> Phase{};  ///< degrees
    int32_t UMode = hmIndependent;
    int32_t IMode = hmIndependent;
    int32_t RunMode = 0;  ///< 1: downloaded as a run of set duration (CmdWaveformTimed), 0 not
    double Duration = 0;  ///< s, the length of a timed run
    /// The library signal of each output; not owned, null for none.
    std::array<TListHarmonic*, 6> Signal{};

    /// Name, frequency, amplitudes and phases, both modes, run mode, duration, the signals.
    void Assign(const TVectHarmonic& other);
    /// Reads the stream; an index outside the harmonic library gives no signal, a frequency
    /// outside the test set's range is brought into it (one that is no number becomes 50 Hz),
    /// amplitudes and phases that are no numbers become 0. A ReadError leaves the regime as it
    /// was.
    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;

    /// Every signal that is no longer in the harmonic library becomes none.
    void ClearMissingSignals();
    /// The largest order of all components of the six signals, at least 1.
    double GetMaxOrder() const;

    /// The value of one output t s after the start: components of the signal at the regime's
    /// frequency (each component's phase plus its order times the output's phase, decaying),
    /// the instantaneous value within +-sqrt(2) x limit, the effective value (without the decay)
    /// within the limit. Zero without a signal.
    static THarmonicSample SampleAt(double t, double amplitude, double phase,
                                    const TListHarmonic* signal, double frequency, double limit);

    /// Samples tStart, tStart + step, ..., trunc((tEnd + 1e-6 - tStart) / step) + 1 of them;
    /// 12 rows. Units: forDevice gives the secondary values the test set runs at; toPrimary
    /// gives primary values of secondary-stored amplitudes (library entries); otherwise the
    /// amplitudes as stored with limits in the configuration's units. For the test set the given
    /// step is used as it is; previews and results take the step 0.001 x 50 / (max order x
    /// frequency), so that the highest harmonic has 20 samples per period, but not below
    /// kMinHarmonicStep. False when the synthesis was cut at kMaxHarmonicSamples.
    bool CalcSamples(const TConfigGeneral& config, MasReal& times, double step, double tStart,
                     double tEnd, MatrReal& samples, bool forDevice, bool toPrimary) const;

    /// What a download sends: the samples at the test set's sample period, secondary values,
    /// from 0 over Duration for a timed run, else over a whole number of the waveform's periods
    /// whose length lies closest to a whole number of sample periods (the test set repeats it).
    bool BuildDownloadSamples(const TConfigGeneral& config, MasReal& times,
                              MatrReal& samples) const;

    /// The download procedure: the frames of the samples announced as timed or not by runMode,
    /// paced by the port, under the open progress window's gauge. False when it was cancelled
    /// or failed (the link's download-abort flag tells the same).
    bool SendWaveform(int32_t runMode, const MatrReal& samples);

    /// The run result over 0..duration with effective values, and the binary channels.
    void FillResult(const TConfigGeneral& config, TDataResult& result, double duration);

    /// The three voltages (kind 'U') or currents ('I') over a quarter period before 0 to 1.25
    /// periods after it, with the zero line, the lines at 0 and one period and the extremes.
    /// On the screen (forReport false) the box is filled with the display background first and
    /// the display colours are used; for a protocol picture nothing is filled and the report
    /// colours are used.
    void DrawPreview(char kind, const TConfigGeneral& config, int width, int height, Canvas& canvas,
                     bool forReport) const;

    /// The protocol page "Гармоники" appended to `pages`.
    void AddReport(TReportComment comment, const std::string& moduleName, TReportPages& pages,
                   const TConfigGeneral& config);

    /// The configuration switched primary/secondary: amplitudes multiplied by the ratios when it
    /// is now primary, else divided.
    void SwitchPrimarySecondary(const TConfigGeneral& config);
    /// Divided (ToSecondary) or multiplied (ToPrimary) by the ratios, only when the
    /// configuration is primary: before storing into and after loading from the single-regime
    /// library.
    void ToSecondary(const TConfigGeneral& config);
    void ToPrimary(const TConfigGeneral& config);

private:
    void Scale(const TConfigGeneral& config, bool multiply);
};

/// The frames of rows 0..5, each value negated, 12 bytes per sample.
void PackWaveformSamples(const MatrReal& samples, Bytes& data);

/// The lines of the protocol page's component memo for the six signals of a regime.
std::vector<std::string> HarmonicComponentLines(const TVectHarmonic& regime);

#pragma once
// The AC ramp ("Изменение координат"): the six AC outputs move from a start diagram towards an
// end diagram at fixed speeds (magnitudes in V/s and A/s, angles in degrees per second, the
// common frequency in Hz/s) until every coordinate has reached its end. A third diagram holds
// the coordinates reached so far. The ramp steps the coordinates live, synthesises itself as
// sampled waveforms (a step of a composite regime, the run result), packs such samples for a
// download, stores itself and builds its protocol page.
//
// Stream (object files and library records, little-endian):
//   name (int32 length, characters in code page 1251); dUdt, dPhiUdt, dIdt, dPhiIdt, dFdt
//   (doubles); RampMode of the start diagram (int32, given to start and end on reading);
//   the start diagram (640 bytes); the end diagram (640 bytes).

#include <array>
#include <memory>
#include <string>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "testsys/regimes/RampSpeed.h"
#include "testsys/regimes/VectDiagramGenerator.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/report/ReportPage.h"

class TDataResult;

/// Indices of the thirteen coordinates of a ramp: magnitude and angle of Ua, Ub, Uc, Ia, Ib,
/// Ic in turn (2k, 2k + 1), then the frequency.
inline constexpr int kRampCoordinates = 13;
inline constexpr int kRampFrequency = 12;

/// The longest ramp a composite step synthesises, s (the test set's download holds no longer
/// regime; a power swing is cut at the same time).
inline constexpr double kMaxRampDuration = 100.0;

class TRegimGeneratorAC : public TGeneral {
public:
    /// Default speeds; the three diagrams on `config` (not owned).
    explicit TRegimGeneratorAC(TConfigGeneral* config);
    TRegimGeneratorAC(const TRegimGeneratorAC&) = delete;
    TRegimGeneratorAC& operator=(const TRegimGeneratorAC&) = delete;

    /// Name, speeds, start and end (with their ramp mode) and the current diagram; not the
    /// angle directions.
    void Assign(const TRegimGeneratorAC& source);
    /// A speed that is not a number becomes its default, one below kMinRampSpeed that speed;
    /// a short stream throws ReadError.
    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;
    /// The user picked the symmetric mode: Ub, Uc (Ib, Ic) of start and end follow phase A;
    /// `activeDiagram` (1 start, 2 end) is the one shown, the other is not repainted.
    void MakeSymmetric(int activeDiagram);

    /// One coordinate step of speed * dt from value towards end; the direction comes from
    /// start and end. A live step (simulate false) does nothing once reached, and sets reached
    /// when it lands on the end (or start equals end). Never overshoots.
    static void StepValue(bool simulate, double& value, bool& reached, double dt, double speed,
                          double end, double start);
    /// The same for an angle: direction 0 as StepValue, 1 always increasing, 2 always
    /// decreasing (an end on the wrong side is taken at once).
    static void StepAngle(int direction, bool simulate, bool& reached, double& angle, double dt,
                          double speed, double end, double start);
    /// Samples of one ramped output from tStart while t <= tEnd at dt: the instantaneous value
    /// M sqrt(2) sin(phi + 2 pi f t) with t absolute, and the magnitude M (cut at `limit` when
    /// limitOn). Nothing for a step that is not above 0.
    static void SynthesizeRamp(bool limitOn, int direction, MasReal& magnitudes, MasReal& values,
                               MasReal& times, double limit, double dt, double tEnd, double tStart,
                               double angleSpeed, double frequencySpeed, double magnitudeSpeed,
                               double endAngle, double startAngle, double endFrequency,
                               double startFrequency, double endMagnitude, double startMagnitude);

    /// The ramp's duration: the longest |end - start| / speed of the thirteen coordinates
    /// (a coordinate that moves at a speed not above 0 takes forever).
    double Duration() const;
    /// The angle directions of a synthesis: 0 for both in independent mode, else 2 when phase
    /// A's start angle is not below its end angle, else 1.
    void SynthesisDirections(int& uDirection, int& iDirection) const;

    /// The ramp as a step of a composite regime: tEnd := tStart + the duration (at most
    /// kMaxRampDuration), 12 rows of samples (values of Ua..Ic, then their magnitudes) at
    /// step * 50 / the higher of start and end frequency. Values as stored when `secondary` or
    /// the configuration works in secondary values, else scaled to primary. True when the
    /// duration had to be cut.
    bool CalcSamples(double& tEnd, const TConfigGeneral* config, bool secondary, MatrReal& samples,
                     MasReal& times, double tStart, double step) const;

    /// The run result: each output from the start diagram towards the current diagram over
    /// [0, duration], then the binary channels.
    void FillResult(const TConfigGeneral& config, TDataResult& result, double duration);
    /// The protocol page (start and current coordinates, speeds, mode), appended to the list.
    void AddReport(TReportComment comments, const TConfigGeneral& config, TReportPages& reportList,
                   const std::string& moduleName);

    /// All three diagrams to secondary (before storing in a library) or to primary.
    void ToSecondary();
    void ToPrimary();

    /// Before a live run: the flags cleared, the current diagram at the start coordinates.
    void PrepareLiveRun();
    /// One live step of dt seconds on the current diagram: the coordinates stepped, the
    /// frequency shown in `frequencyEdit` (when given), the outputs sent live, the picture
    /// repainted. True when every coordinate has reached its end.
    bool AdvanceLive(double dt, TVectEdit* frequencyEdit = nullptr);
    bool AllReached() const;

    TConfigGeneral* Config = nullptr;
    std::array<bool, kRampCoordinates> Reached{};
    double dUdt = 1.0;            ///< V/s (kV/s in primary display)
    double dPhiUdt = 1.0;         ///< degrees/s
    double dIdt = 1.0;            ///< A/s (kA/s)
    double dPhiIdt = 1.0;         ///< degrees/s
    double dFdt = 0.01;           ///< Hz/s
    int32_t UAngleDirection = 0;  ///< live angle direction of Ub, Uc: 0 automatic, 1 up, 2 down
    int32_t IAngleDirection = 0;
    std::unique_ptr<TVectDiagramGenerator> StartDiagram;
    std::unique_ptr<TVectDiagramGenerator> EndDiagram;
    std::unique_ptr<TVectDiagramGeneratorC> CurrentDiagram;

private:
    /// The exact coordinates of a live run (the phasors show them rounded).
    std::array<double, kRampCoordinates> position_{};
    bool positionSet_ = false;
};

/// 12 bytes per sample through the link's sample packer, each sample the negated values of
/// rows 0..5; empty without samples.
void PackACRampSamples(Bytes& data, const MatrReal& samples);

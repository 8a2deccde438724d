#pragma once
// The DC ramp: each of the six DC outputs moves linearly from its start value to its end value
// at a set speed (dU/dt in V/s for the voltages, dI/dt in A/s for the currents), crossing zero
// where start and end differ in sign and never passing the end value.
//
// Stream (little-endian): Name (int32 length + cp1251), dUdt double, dIdt double, RampMode
// int32 (of the start diagram; read into both), the start and the end diagram (DC diagram
// streams). The current diagram and the Reached flags are not stored.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"
#include "testsys/regimes/DiagramDirectGenerator.h"
#include "testsys/regimes/RampSpeed.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;
class TDataResult;

/// The most points one synthesis gives (about 400 s at the test set's sample period, 67 min
/// at 1 ms); a longer ramp is cut there and the synthesis reports it.
inline constexpr size_t kMaxRampSamples = 4'000'000;

class TRegimGeneratorDC : public TGeneral {
public:
    TRegimGeneratorDC();
    ~TRegimGeneratorDC() override;
    TRegimGeneratorDC(const TRegimGeneratorDC&) = delete;
    TRegimGeneratorDC& operator=(const TRegimGeneratorDC&) = delete;

    std::array<bool, 6> Reached{};  ///< per output Ua .. Ic: the live run reached its end value
    double dUdt = 1.0;              ///< V/s
    double dIdt = 1.0;              ///< A/s
    std::unique_ptr<TDiagramDirectGenerator> StartDiagram;
    std::unique_ptr<TDiagramDirectGenerator> EndDiagram;
    std::unique_ptr<TDiagramDirectGeneratorC> CurrentDiagram;

    /// Name, both speeds, start and end with their ramp mode, current diagram.
    void Assign(const TRegimGeneratorDC& other);
    /// Reads the stream; speeds below kMinRampSpeed (or not numbers) become kMinRampSpeed. A
    /// ReadError leaves the ramp as it was.
    void Read(ByteReader& f);
    void Write(ByteWriter& f) const;

    /// The page set the symmetric mode: in the start and then the end diagram Ub, Uc take Ua's
    /// value and Ib, Ic Ia's, then the signs the same way. The diagram that is not `active`
    /// (1 start, 2 end) does not repaint meanwhile.
    void MakeSymmetric(int active);

    /// One step of one output over dt from (value, sign) towards the end, the direction given
    /// by start and end. Live (simulate false): nothing once reached; reached is set when the
    /// end is taken or start equals end.
    static void StepValue(int startSign, int endSign, double startValue, double endValue,
                          double speed, double dt, bool simulate, double& value, int& sign,
                          bool& reached);
    /// The ramp of one output sampled at tStart, tStart + dt, ... up to tEnd: signed values,
    /// each lowered to limitValue (for the following steps too) when `limit` is set. False when
    /// the synthesis was cut at kMaxRampSamples points.
    static bool SynthesizeRamp(int startSign, int endSign, double startValue, double endValue,
                               double speed, double tStart, double tEnd, double dt, bool limit,
                               double limitValue, MasReal& times, MasReal& values);

    /// The run result: each output synthesised from the start diagram towards where the run
    /// stopped (the current diagram) over 0..duration at 1 ms, then the binary channels.
    void FillResult(const TConfigGeneral& config, TDataResult& result, double duration);
    /// The longest |start - end| / speed of the six outputs, s.
    double Duration() const;
    /// The ramp as a composite step from tStart: it lasts Duration(); samples Ua, Ub, Uc, Ia, Ib,
    /// Ic lowered to the limits. False when cut at kMaxRampSamples points.
    bool CalcSamples(double tStart, double dt, double uLimit, double iLimit, double& tEnd,
                     MasReal& times, MatrReal& samples) const;

    /// Before a live run: the current diagram takes the start values and signs, no output has
    /// reached its end.
    void PrepareRun();
    /// One tick of a live run, dt s after the previous: every output steps on in the current
    /// diagram (repaint held meanwhile), the current diagram is sent live and repainted. True
    /// when all six outputs have reached their end values.
    bool StepRun(double dt);

    /// The protocol page "Изменение координат" appended to `pages`.
    void AddReport(TReportComment comment, const TConfigGeneral& config, TReportPages& pages,
                   const std::string& moduleName);
};

/// 12 bytes per sample of the six rows, each value negated, for the composite download.
void PackDCRampSamples(const MatrReal& samples, Bytes& data);

#pragma once
// Time-current characteristic kinds of an overcurrent stage: the general inverse formula and
// its three IEC presets, I2t, a table of points, definite time, the three MRZS curves and the
// RT-80 curve of the MRZS-05M. A curve never stands alone: the stage that owns it
// (CompositeCharacteristic.h) supplies the current setting ISet and the time setting TSet.
//
// Every calculation works on the multiple M = I / (ISet * Scale) of the pick-up current: I is
// in the caller's units, Scale turns the setting into those units (the nominal current of the
// test-set configuration for amperes, 1 for multiples). TSet is the time multiplier k of the
// inverse kinds, the operate time of the definite-time kind and the maximum time of MRZS (III);
// a table does not use it. A floating-point failure inside a formula (a logarithm or a
// fractional power of a negative number, a division by zero, an overflow) gives the "no
// operation" time -1, the pick-up current as the current for a time, or a skipped graph point.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ByteStream.h"

class TDataGraph;

/// Code of a characteristic kind (int32, stored in the object files). 3 names no kind.
using THITKind = int32_t;
inline constexpr THITKind hkIT = 0;
inline constexpr THITKind hkI2T = 1;
inline constexpr THITKind hkTable = 2;
inline constexpr THITKind hkDefTime = 4;
inline constexpr THITKind hkNormalInverse = 5;
inline constexpr THITKind hkVeryInverse = 6;
inline constexpr THITKind hkExtraInverse = 7;
inline constexpr THITKind hkMRZS1 = 8;
inline constexpr THITKind hkMRZS2 = 9;
inline constexpr THITKind hkMRZS3 = 10;
inline constexpr THITKind hkMRZS05M = 11;

/// The tolerance record of the overcurrent test, 88 bytes in the object files (ShowBand and 7
/// padding bytes, then ten doubles). A record made anew holds zeros: the editors' previews use
/// it so; the test object sets its own defaults.
struct TToleranceIT {
    bool ShowBand = false;             // draw the band curves
    double CurrentPercent = 0;         // [%] relative current tolerance
    double CurrentAbs = 0;             // absolute current tolerance, in the units of the call
    double TimePercent = 0;            // [%] relative time tolerance
    double TimeAbs = 0;                // [s] absolute time tolerance
    std::array<double, 3> Reserved{};  // kept as read
    double TimeThreshold = 0;          // [s] above it the second time pair applies; 0 = never
    double TimePercent2 = 0;           // [%]
    double TimeAbs2 = 0;               // [s]

    friend bool operator==(const TToleranceIT&, const TToleranceIT&) = default;
};

inline constexpr size_t kToleranceITSize = 88;

/// The 88-byte record: ShowBand as one byte, seven zero bytes, the doubles little-endian.
void WriteToleranceIT(ByteWriter& w, const TToleranceIT& tol);
/// Reads the record; the padding is skipped. ReadError when fewer than 88 bytes are left.
TToleranceIT ReadToleranceIT(ByteReader& r);

/// One point of a table characteristic.
struct TPointIT {
    double Multiple = 0;  // current as a multiple of ISet * Scale
    double Time = 0;      // [s]
    friend bool operator==(const TPointIT&, const TPointIT&) = default;
};

/// Base of every characteristic kind: its name and the virtual operations. The parameter
/// orders of the operations are those of the stage calculations that call them.
class TDataParentHIT {
public:
    explicit TDataParentHIT(std::string name = {}) : Name(std::move(name)) {}
    virtual ~TDataParentHIT() = default;
    TDataParentHIT(const TDataParentHIT&) = delete;
    TDataParentHIT& operator=(const TDataParentHIT&) = delete;

    std::string Name;

    /// Copies the name and, when the source has the same parameters (the same class, or the
    /// general inverse kind and one of its presets), the parameters.
    virtual void Assign(const TDataParentHIT& source);
    /// The curve's record: the name (length-prefixed, code page 1251), then the parameters.
    virtual void Write(ByteWriter& w) const;
    virtual void Read(ByteReader& r);
    virtual THITKind GetKind() const = 0;
    /// Replaces the series' points by the unit curve (ISet = Scale = k = 1): X in multiples,
    /// Y in seconds.
    virtual void BuildGraph(TDataGraph& series) const = 0;
    /// The current at which the curve gives the time t; the pick-up current Scale * ISet here.
    virtual double CalcCurrentForTime(double scale, double iSet, double tSet, double t) const;
    /// The band of operate times at current i whose nominal time is t. iFrom and iTo (the
    /// stage's range) and tLimit are accepted and not used.
    virtual void CalcTimeBand(const TToleranceIT& tol, double& tMin, double i, double t,
                              double iFrom, double iTo, double iSet, double scale, double tSet,
                              double tLimit, double& tMax) const;
    /// The operate time [s] at current i; -1 is no operation. tLimit is not used.
    virtual double CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                                      double tLimit) const = 0;
    /// The current tolerance di at current i and the time tolerance dt at time t.
    virtual void CalcTolerance(const TToleranceIT& tol, double& di, double i, double t,
                               double& dt) const;
};

/// The constants of a preset of the general inverse formula; n divides the formula's time of
/// the MRZS presets.
struct THITPreset {
    double A = 0, B = 0, P = 0, Q = 0, K1 = 0, K2 = 0, N = 1;
};

/// The constants of a preset kind: IEC normal inverse (A = 0.14, P = 0.02, Q = 1), very inverse
/// (A = 13.5, P = 1, Q = 1), extremely inverse (A = 80, P = 2, Q = 1), MRZS (I) (A = 0.14,
/// P = 1, Q = 1, n = 0.02: t = 7 k / (M - 1)), MRZS (II) (A = 13.5, P = 1, Q = 1, n = 1) and the
/// RT-80 of the MRZS-05M (A = 3, B = 1, P = 2, Q = 0.5, K1 = 1.5, K2 = 0, n = 1, so
/// t = (3k + 1.5) / (M^2 - 0.5) + k). All zero (n = 1) for a kind that is no preset.
const THITPreset& HITPreset(THITKind kind);

/// The general inverse kind: t = (A k + K1) / (M^P - Q) + B k + K2.
class TDataHIT : public TDataParentHIT {
public:
    using TDataParentHIT::TDataParentHIT;
    double A = 0, B = 0, P = 0, Q = 0, K1 = 0, K2 = 0;

    void Assign(const TDataParentHIT& source) override;
    void Write(ByteWriter& w) const override;
    void Read(ByteReader& r) override;
    THITKind GetKind() const override { return hkIT; }
    void BuildGraph(TDataGraph& series) const override;
    double CalcCurrentForTime(double scale, double iSet, double tSet, double t) const override;
    double CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                              double tLimit) const override;

protected:
    /// Takes the formula's constants of a preset.
    void TakePreset(const THITPreset& p);
    /// The formula's time at the multiple m with k = tSet; NaN on a floating-point failure.
    virtual double FormulaTime(double m, double k) const;
    /// The multiple at which the formula gives time t; NaN on a failure.
    virtual double FormulaMultiple(double k, double t) const;
};

/// MRZS (I): the general inverse formula divided by n. The current for a time is
/// M = A k / (n T) + 1 (the RT-80 of the MRZS-05M keeps this rule).
class TDataHMRZS1 : public TDataHIT {
public:
    explicit TDataHMRZS1(std::string name = {});
    double N = 0.02;  // the divisor n

    void Assign(const TDataParentHIT& source) override;
    void Write(ByteWriter& w) const override;
    void Read(ByteReader& r) override;
    THITKind GetKind() const override { return hkMRZS1; }

protected:
    /// Takes the formula's constants and n of a preset.
    void TakePreset(const THITPreset& p);
    double FormulaTime(double m, double k) const override;
    double FormulaMultiple(double k, double t) const override;
};

/// A preset kind of the general inverse formula (Base) with the constants HITPreset(Kind).
template <THITKind Kind, class Base>
class TDataHPreset : public Base {
public:
    explicit TDataHPreset(std::string name = {}) : Base(std::move(name)) {
        this->TakePreset(HITPreset(Kind));
    }
    THITKind GetKind() const override { return Kind; }
};

using TDataHInverse = TDataHPreset<hkNormalInverse, TDataHIT>;
using TDataHVeryInverse = TDataHPreset<hkVeryInverse, TDataHIT>;
using TDataHExtraInverse = TDataHPreset<hkExtraInverse, TDataHIT>;
using TDataHMRZS2 = TDataHPreset<hkMRZS2, TDataHMRZS1>;
using TDataHMRZS05M = TDataHPreset<hkMRZS05M, TDataHMRZS1>;

/// I2t: t = A k ln(M^P / (M^P - Q)).
class TDataHI2T : public TDataParentHIT {
public:
    using TDataParentHIT::TDataParentHIT;
    double A = 0, P = 0, Q = 0;

    void Assign(const TDataParentHIT& source) override;
    void Write(ByteWriter& w) const override;
    void Read(ByteReader& r) override;
    THITKind GetKind() const override { return hkI2T; }
    void BuildGraph(TDataGraph& series) const override;
    double CalcCurrentForTime(double scale, double iSet, double tSet, double t) const override;
    double CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                              double tLimit) const override;
};

/// MRZS (III): t = TSet - (M - 1) a, never below 0.
class TDataHMRZS3 : public TDataParentHIT {
public:
    using TDataParentHIT::TDataParentHIT;
    double Slope = 0;  // a [s per multiple]

    void Assign(const TDataParentHIT& source) override;
    void Write(ByteWriter& w) const override;
    void Read(ByteReader& r) override;
    THITKind GetKind() const override { return hkMRZS3; }
    void BuildGraph(TDataGraph& series) const override;
    double CalcCurrentForTime(double scale, double iSet, double tSet, double t) const override;
    double CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                              double tLimit) const override;
};

/// Definite time: TSet at every current; the composite characteristic decides where the stage
/// acts. It has no unit curve (BuildGraph only empties the series).
class TDataHDeftime : public TDataParentHIT {
public:
    using TDataParentHIT::TDataParentHIT;
    THITKind GetKind() const override { return hkDefTime; }
    void BuildGraph(TDataGraph& series) const override;
    /// T alone: TMax = T + DT, TMin = max(0, T - DT).
    void CalcTimeBand(const TToleranceIT& tol, double& tMin, double i, double t, double iFrom,
                      double iTo, double iSet, double scale, double tSet, double tLimit,
                      double& tMax) const override;
    double CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                              double tLimit) const override;
};

/// A table of (multiple, time) points; times are seconds as they stand (TSet does not enter).
/// The editor keeps the points sorted by multiple; a file or an import may hold any order.
class TDataHTable : public TDataParentHIT {
public:
    using TDataParentHIT::TDataParentHIT;
    std::vector<TPointIT> Points;

    void Assign(const TDataParentHIT& source) override;
    void Write(ByteWriter& w) const override;
    /// Appends the points in file order without sorting.
    void Read(ByteReader& r) override;
    THITKind GetKind() const override { return hkTable; }
    /// The points in list order.
    void BuildGraph(TDataGraph& series) const override;
    /// T at or below the first point's time gives the first point's multiple; a larger T, and
    /// an empty table, the pick-up current. Whether the times rise or fall between the
    /// points does not enter.
    double CalcCurrentForTime(double scale, double iSet, double tSet, double t) const override;
    /// Linear interpolation in the first pair (in list order) whose currents enclose i; -1
    /// when none does.
    double CalcTimeForCurrent(double i, double iSet, double scale, double tSet,
                              double tLimit) const override;

    /// Insertion sort by ascending multiple; equal multiples keep their order.
    void SortPoints();
    /// No point's time above the time of the point before it.
    bool IsMonotonic() const;
    void ClearPoints() { Points.clear(); }
};

/// A new empty curve of a kind (parameters 0, or the constants of a preset), or nullptr for a
/// code that names no kind (3, negative, above 11).
std::unique_ptr<TDataParentHIT> CreateHITCurve(THITKind kind, std::string name = {});
/// A new curve of the source's kind with its name and parameters.
std::unique_ptr<TDataParentHIT> CopyHITCurve(const TDataParentHIT& source);

/// The step of the unit curves and of the stage graphs, in the units drawn.
inline constexpr double kHITGraphStep = 0.02;
/// Most steps drawn over one range: a range longer than this many steps of 0.02 is drawn with
/// a longer step, so that extreme settings neither hang nor exhaust memory.
inline constexpr int kMaxHITGraphSteps = 50000;

#pragma once
// Results of a power-relay run: one object per test, in the order the tests produced them.
// Each gives the one-line verdict of the results grid; the protocol page reads their fields.

#include <cstdint>
#include <string>
#include <vector>

#include "graphlib/core/Arrays.h"

/// Error codes of the results that carry one.
enum : int32_t {
    PowerErrorNone = 0,
    PowerErrorNoReturn = 1,   // the relay did not return
    PowerErrorNoOperate = 2,  // the relay did not operate
};

/// The text of an error code; any other code leaves `text` as it was.
void PowerResultErrorText(int32_t code, std::string& text);

/// One result of a power-relay run: the test kind (the codes of TDataPowerRele) and its error
/// code, which some classes use as their verdict.
class TRes {
public:
    explicit TRes(int32_t kind = 0) : Kind(kind) {}
    virtual ~TRes() = default;

    int32_t Kind = 0;
    int32_t Error = PowerErrorNone;

    /// The verdict line of the results grid.
    virtual void GetText(std::string& text) = 0;
};

/// Creep by voltage (kind 0) or by current (kind 1); Error is the verdict: 1 creep found.
class TResMove : public TRes {
public:
    using TRes::TRes;
    void GetText(std::string& text) override;
};

/// The zone of action (kind 2): the boundary angles of both sweeps, degrees; -1 while unknown.
class TResZona : public TRes {
public:
    explicit TResZona(int32_t kind = 2) : TRes(kind) {}

    double OperateUp = -1;    // operate angle of the rising sweep (0 -> 360)
    double ReturnUp = -1;     // return angle of the rising sweep
    double OperateDown = -1;  // operate angle of the falling sweep (360 -> 0)
    double ReturnDown = -1;   // return angle of the falling sweep
    // Derived by CalcZone from the two operate angles.
    double MaxTorqueAngle = 0;
    double ZoneStart = 0;
    double ZoneEnd = 0;

    /// The max-torque angle and the zone's ends from the two operate angles: a zone through
    /// 0 degrees (rising operate above the falling one) starts below 0.
    void CalcZone();
    void GetText(std::string& text) override;
};

/// Sensitivity (kind 3): operate and return voltage (V) and the return ratio.
class TResKReturn : public TRes {
public:
    explicit TResKReturn(int32_t kind = 3) : TRes(kind) {}
    double UOperate = 0;
    double UReturn = 0;
    double KReturn = 0;
    void GetText(std::string& text) override;
};

/// Operate time (kind 4) or return time (kind 5), s.
class TResTime : public TRes {
public:
    using TRes::TRes;
    double Time = 0;
    void GetText(std::string& text) override;
};

/// Reset of reverse power (kind 6); Error is the verdict: 1 the relay operated falsely.
class TResDownS2 : public TRes {
public:
    explicit TResDownS2(int32_t kind = 6) : TRes(kind) {}
    void GetText(std::string& text) override;
};

/// A measured characteristic: its points (x, y) in the order they were measured.
class TResFunc : public TRes {
public:
    using TRes::TRes;
    TMasCoord Points;

protected:
    /// Error text; "Реле не работало!" without points; else "Характеристика" + name + "снята".
    void FuncText(const char* name, std::string& text) const;
};

/// S = I·U(Phi) (kind 7) and its manual test (kind 21): (current angle, S) points.
class TResSUforFi : public TResFunc {
public:
    explicit TResSUforFi(int32_t kind = 7) : TResFunc(kind) {}
    void GetText(std::string& text) override;
};
class TResManualUforFi : public TResFunc {
public:
    explicit TResManualUforFi(int32_t kind = 21) : TResFunc(kind) {}
    void GetText(std::string& text) override;
};

/// S = U·I(Phi) (kind 8) and its manual test (kind 22): (current angle, S) points.
class TResSIforFi : public TResFunc {
public:
    explicit TResSIforFi(int32_t kind = 8) : TResFunc(kind) {}
    void GetText(std::string& text) override;
};
class TResManualIforFi : public TResFunc {
public:
    explicit TResManualIforFi(int32_t kind = 22) : TResFunc(kind) {}
    void GetText(std::string& text) override;
};

/// U = f(I) (kind 9) and its manual test (kind 20): (current, operate voltage) points.
class TResUforI : public TResFunc {
public:
    explicit TResUforI(int32_t kind = 9) : TResFunc(kind) {}
    void GetText(std::string& text) override;
};
class TResManualUforI : public TResFunc {
public:
    explicit TResManualUforI(int32_t kind = 20) : TResFunc(kind) {}
    void GetText(std::string& text) override;
};

/// C-style fixed-point formatting ("%W.Df", "%-W.Df") with '.' as the decimal point whatever
/// the locale: FormatFixed padded to `width` on the left, or on the right when `left`.
std::string PrFixed(double x, int width, int decimals, bool left = false);

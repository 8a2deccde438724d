/*
 * Stores the fault model as a fixed-size binary record and converts its values between primary and
 * secondary. Write and Read walk the same fields in the same order, with the fixed-parameter block
 * nested as a record of its own. The three conversion methods differ only in when they act and in
 * which direction; Scale does the arithmetic for them.
 */
#include "testsys/modules/distance/ParamDyst.h"

#include <cmath>
#include <cstring>

#include "testsys/modules/distance/FormReportModel.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"

namespace {

double Finite(double x) {
    return std::isfinite(x) ? x : 0.0;
}

void WriteComplex(ByteWriter& w, const TComplex& c) {
    w.F64(c.Re);
    w.F64(c.Im);
}

TComplex ReadComplex(ByteReader& r) {
    TComplex c;
    c.Re = Finite(r.F64());
    c.Im = Finite(r.F64());
    return c;
}

// A transformer ratio that can divide and multiply: anything not above 0 counts as 1.
double UsableRatio(double k) {
    // NaN and infinity count as 1 too, so with such a ratio Scale leaves the value unchanged.
    return std::isfinite(k) && k > 0 ? k : 1.0;
}

}  // namespace

// ---- fixed-parameter block ----

void TFixedParamBlock::Write(ByteWriter& w) const {
    // 4 + 4 + 5 * 8 = 48 bytes, which must stay equal to kSize.
    w.I32(FixedKind);
    w.U32(Padding);
    w.F64(SetCurrent);
    w.F64(RealCurrent);
    w.F64(SetVoltage);
    w.F64(RealVoltage);
    w.F64(FixedZS);
}

TFixedParamBlock TFixedParamBlock::Read(ByteReader& r) {
    r.Need(kSize);
    TFixedParamBlock b;
    b.FixedKind = r.I32();
    b.Padding = r.U32();
    b.SetCurrent = Finite(r.F64());
    b.RealCurrent = Finite(r.F64());
    b.SetVoltage = Finite(r.F64());
    b.RealVoltage = Finite(r.F64());
    b.FixedZS = Finite(r.F64());
    return b;
}

// ---- the model ----

TParamDyst::TParamDyst() {
    // Runs for each default-constructed model, temporaries included, but not for copies. The link
    // object may not exist yet, hence the check.
    if (DataModuleCom) DataModuleCom->CTDirection = 0;
}

TFixedParamBlock TParamDyst::GetFixedBlock() const {
    // Filled by position, so the order must follow the declaration of TFixedParamBlock.
    return {FixedKind, FixedPadding, SetCurrent, RealCurrent, SetVoltage, RealVoltage, FixedZS};
}

void TParamDyst::SetFixedBlock(const TFixedParamBlock& b) {
    FixedKind = b.FixedKind;
    FixedPadding = b.Padding;
    SetCurrent = b.SetCurrent;
    RealCurrent = b.RealCurrent;
    SetVoltage = b.SetVoltage;
    RealVoltage = b.RealVoltage;
    FixedZS = b.FixedZS;
}

// The sections add up to 64 + 64 + 8 + 48 + 52 = 236 bytes, which is kStreamSize. A changed field
// would shift the parts stored after the model.
void TParamDyst::Write(ByteWriter& w) const {
    // Bytes 0-63: the source.
    w.F64(EA);
    w.F64(EAAngle);
    WriteComplex(w, ZS);
    WriteComplex(w, KS);
    WriteComplex(w, ZSForCurrent);
    // 64-127: the line.
    w.I32(EarthModel);
    w.Raw(Reserved1.data(), Reserved1.size());
    WriteComplex(w, KL);
    w.F64(RERL);
    w.F64(XEXL);
    w.F64(LineAngle);
    // 128-135.
    w.I32(CTDirection);
    w.I32(Reserved2);
    // 136-183.
    GetFixedBlock().Write(w);
    // 184-235.
    w.I32(FaultType);
    WriteComplex(w, ZTest);
    w.F64(StepR);
    w.F64(StepX);
    w.F64(StepZ);
    w.F64(StepAngle);
}

void TParamDyst::Read(ByteReader& r) {
    // Checking the whole length first makes a short stream fail before a field is read.
    r.Need(kStreamSize);
    // Fields go into a copy that replaces the model only at the end, so an error on the way leaves
    // the model untouched. Copying also avoids the default constructor's reset of the link's CT
    // direction.
    TParamDyst m = *this;
    m.EA = Finite(r.F64());
    m.EAAngle = Finite(r.F64());
    m.ZS = ReadComplex(r);
    m.KS = ReadComplex(r);
    m.ZSForCurrent = ReadComplex(r);
    m.EarthModel = r.I32();
    r.Raw(m.Reserved1.data(), m.Reserved1.size());
    m.KL = ReadComplex(r);
    m.RERL = Finite(r.F64());
    m.XEXL = Finite(r.F64());
    m.LineAngle = Finite(r.F64());
    m.CTDirection = r.I32();
    m.Reserved2 = r.I32();
    m.SetFixedBlock(TFixedParamBlock::Read(r));
    m.FaultType = r.I32();
    m.ZTest = ReadComplex(r);
    m.StepR = Finite(r.F64());
    m.StepX = Finite(r.F64());
    m.StepZ = Finite(r.F64());
    m.StepAngle = Finite(r.F64());
    *this = m;
}

void TParamDyst::SwitchPrimarySecondary(const TConfigGeneral* config) {
    // Primary must already hold the new state: true multiplies, false divides.
    if (config) Scale(*config, config->Primary);
}

void TParamDyst::ToSecondary(const TConfigGeneral& config) {
    // Undone by ToPrimary with the same ratios, apart from rounding.
    if (config.Primary) Scale(config, false);
}

void TParamDyst::ToPrimary(const TConfigGeneral& config) {
    if (config.Primary) Scale(config, true);
}

// With KU = 1.1, an EA of 57.74 becomes 63.514 when multiplying, and dividing brings it back. KS,
// KL, RERL and XEXL are ratios, so the conversion does not affect them.
void TParamDyst::Scale(const TConfigGeneral& config, bool multiply) {
    const double ku = UsableRatio(config.KU);
    const double ki = UsableRatio(config.KI);
    const double kz = UsableRatio(config.KZ);
    // A value too large to scale stays as it is rather than becoming infinite.
    auto scale = [multiply](double& x, double k) {
        const double y = multiply ? x * k : x / k;
        if (std::isfinite(y)) x = y;
    };
    scale(EA, ku);
    scale(ZS.Re, kz);
    scale(ZS.Im, kz);
    scale(SetCurrent, ki);
    scale(RealCurrent, ki);
    scale(SetVoltage, ku);
    scale(RealVoltage, ku);
    scale(FixedZS, kz);
    scale(ZTest.Re, kz);
    scale(ZTest.Im, kz);
}

void TParamDyst::AddReport(const TConfigGeneral& config, const std::string& title,
                           TReportPages& reports, TReportComment comment) const {
    reports.push_back(MakeModelReport(*this, config, title, comment));
}

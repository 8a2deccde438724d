/*
 * Derives the six voltage and current vectors of a short circuit from the linked fault model and
 * prints them on a protocol page. CalcVectors drives the work: it frees the edit flags, lets
 * ForwardCalc settle the fixed quantity and write the vectors, then locks what the model
 * determines and sends the outputs. ForwardCalc writes to the model as well as to the diagram.
 * AddReport reads the stored vectors and the model's RealCurrent and RealVoltage without
 * calculating anew, so CalcVectors has to run before it for the page to match the model.
 */
#include "testsys/modules/distance/VectDiagramDyst.h"

#include <cmath>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "testsys/modules/distance/FaultMath.h"
#include "testsys/modules/distance/FormReportDystanceAC.h"
#include "testsys/shell/report/ReportMetafile.h"

using namespace faultmath;

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kDegPerRad = 57.29577951308232;

// The fault calculation of one call: the model, the diagram's six vectors and the working
// quantities of the source and the loops.
class ForwardCalc {
public:
    // Takes the test point and its derived quantities once, so an instance serves a single
    // calculation. zAbs_, phiZ_ and zLoop_ are built from z_, which must therefore stay declared
    // before them.
    ForwardCalc(TVectDiagramDyst& d, TParamDyst& m)
        : d_(d),
          m_(m),
          src_(m),
          z_(m.ZTest),
          zAbs_(Mag(z_)),
          phiZ_(Ang(z_)),
          zLoop_(LoopImpedance(m, z_)),
          zsLoop_(SourceLoopImpedance(m)) {}

    // FixParameter comes first because the fault branches read the RealCurrent, RealVoltage and
    // ZSForCurrent it stores. After the range check, the default branches further down serve the
    // fixed source impedance.
    void Run() {
        FixParameter();
        if (m_.FixedKind < kFixedCurrent || m_.FixedKind > kFixedSourceZ) return;
        if (m_.FaultType == kFaultABC || m_.FaultType == kFaultIndependent)
            ThreePhase();
        else if (IsPairFault(m_.FaultType))
            PhaseToPhase();
        else if (IsEarthFault(m_.FaultType))
            PhaseToEarth();
    }

private:
    TVector& U(int k) { return d_.Phase(k); }
    TVector& I(int k) { return d_.Phase(3 + k); }

    // ZSForCurrent that makes EA drive `current` through two line impedances Z.
    void SetSourceForCurrent(double current) {
        // The pair fault puts the line EMF across 2(ZS + Z), so |ZS| is |E_a - E_b| / 2I less |Z|:
        // 100 V, 5 A and 4 ohm give 10 - 4 = 6 ohm. Magnitudes can be subtracted because ZS takes
        // the angle of Z. A failed division gives 0.
        double q = 0;
        double magnitude = Div(Mag(Sub(src_.E[0], src_.E[1])), 2 * current, q) ? q - zAbs_ : 0;
        if (!std::isfinite(magnitude)) magnitude = 0;
        m_.ZSForCurrent = Polar(magnitude, phiZ_);
    }

    void FixParameter() {
        switch (m_.FixedKind) {
            case kFixedCurrent:
                FixCurrent();
                break;
            case kFixedVoltage:
                m_.RealVoltage = m_.SetVoltage;
                break;
            default:
                break;
        }
    }

    // The test current, lowered when the source cannot drive it through the fault loop.
    void FixCurrent() {
        const double set = m_.SetCurrent;
        m_.RealCurrent = set;
        const double ea = m_.EA;
        if (m_.FaultType == kFaultABC) {
            // With EA = 60 V, |Z| = 20 ohm and 5 A set, the fault would need 100 V, so the current
            // drops to 60 / 20 = 3 A. A zero impedance sets no limit, and the set current stays.
            if (zAbs_ * set > ea && zAbs_ != 0)
                m_.RealCurrent = RoundToDigits(DivOrZero(ea, zAbs_), 2);
        } else if (IsPairFault(m_.FaultType)) {
            // The pair loop is 2|Z| driven by sqrt(3) EA, hence the other factors. The source
            // impedance is worked out afterwards, from the current that was really settled on.
            if (2 * set * zAbs_ / kSqrt3 > ea && zAbs_ != 0)
                m_.RealCurrent = RoundToDigits(DivOrZero(kSqrt3 * ea, 2 * zAbs_), 2);
            SetSourceForCurrent(m_.RealCurrent);
        } else if (IsEarthFault(m_.FaultType)) {
            // For an earth fault the loop impedance, not |Z|, decides how much current the EMF can
            // drive.
            const double loop = Mag(zLoop_);
            if (loop * set > ea && zAbs_ != 0)
                m_.RealCurrent = RoundToDigits(DivOrZero(ea, loop), 2);
        }
    }

    // Phases b and c copy a's value at a's angle -120 and +120.
    void Symmetric(TVector& a, TVector& b, TVector& c) {
        Set(b, a.Value, a.Angle - 120);
        Set(c, a.Value, a.Angle + 120);
    }

    // Solves phase a alone; the other two are its copies turned by 120 degrees.
    void ThreePhase() {
        const double phiA = src_.Phi[0];
        switch (m_.FixedKind) {
            case kFixedCurrent:
                Set(U(0), zAbs_ * m_.RealCurrent, phiA);
                Set(I(0), m_.RealCurrent, phiA - phiZ_);
                break;
            case kFixedVoltage:
                Set(U(0), m_.RealVoltage, phiA);
                Set(I(0), DivOrZero(m_.RealVoltage, zAbs_), phiA - phiZ_);
                break;
            default: {
                const TComplex total = Add(m_.ZS, z_);
                Set(U(0), DivOrZero(Mul(src_.E[0], z_), total));
                Set(I(0), DivOrZero(src_.E[0], total));
                break;
            }
        }
        Symmetric(U(0), U(1), U(2));
        Symmetric(I(0), I(1), I(2));
    }

    // The faulted phases P and Q carry equal and opposite currents, and the healthy phase H
    // carries none and keeps its EMF as voltage. Where voltages come from a drop behind the
    // source, the currents must be set first, because the drop is computed from the stored
    // vectors.
    void PhaseToPhase() {
        const TPairPhases f = PairPhases(m_.FaultType);
        const TComplex* e = src_.E;
        const double loopAngle = Ang(Sub(e[f.P], e[f.Q]));
        TVector &uP = U(f.P), &uQ = U(f.Q), &uH = U(f.H);
        TVector &iP = I(f.P), &iQ = I(f.Q), &iH = I(f.H);
        switch (m_.FixedKind) {
            case kFixedCurrent:
                Set(iH, 0, 0);
                Set(iP, m_.RealCurrent, loopAngle - phiZ_);
                Set(iQ, iP.Value, iP.Angle - 180);
                Set(uH, e[f.H]);
                // The drop uses ZSForCurrent, which FixCurrent fitted to RealCurrent, and not the
                // model's ZS, which plays no part with a fixed current.
                Set(uQ, Sub(e[f.Q], Mul(Of(iQ), m_.ZSForCurrent)));
                Set(uP, Sub(e[f.P], Mul(Of(iP), m_.ZSForCurrent)));
                break;
            case kFixedVoltage: {
                const double u = m_.RealVoltage;
                Set(iH, 0, 0);
                Set(iP, DivOrZero(u, 2 * zAbs_), loopAngle - phiZ_);
                Set(iQ, iP.Value, iP.Angle + 180);
                // With a fixed voltage the current is known only now, as U / 2|Z|, so the matching
                // source impedance is stored here and not in FixParameter.
                SetSourceForCurrent(iP.Value);
                // The faulted voltages lie symmetric about -E_H/2, each turned by theta
                // towards its own EMF, so that U_P - U_Q has magnitude U.
                const double theta = std::atan(DivOrZero(u, m_.EA));
                // With EA = U = 60 V, theta is 45 degrees and each voltage is 30 / cos 45 = 42.43
                // V. The two then lie 90 degrees apart, which makes their difference 60 V again.
                Set(uP, DivOrZero(m_.EA / 2, std::cos(theta)),
                    theta * kDegPerRad + src_.Phi[f.H] + 180);
                Set(uH, e[f.H]);
                // Reads back the value of uP and the angle of uH, so both must be set before it.
                Set(uQ, uP.Value, uH.Angle + 180 - theta * kDegPerRad);
                break;
            }
            default: {
                Set(iH, 0, 0);
                // The line EMF acts on ZS and Z of both phases: 100 V over 2(2 + 8) ohm gives 5 A
                // at equal angles. I_P is the same current reversed.
                Set(iQ, DivOrZero(Sub(e[f.Q], e[f.P]), Scale(Add(m_.ZS, z_), 2)));
                Set(iP, iQ.Value, iQ.Angle - 180);
                Set(uH, e[f.H]);
                Set(uP, Sub(e[f.P], Mul(Of(iP), m_.ZS)));
                Set(uQ, Sub(e[f.Q], Mul(Of(iQ), m_.ZS)));
                break;
            }
        }
    }

    void PhaseToEarth() {
        const TEarthPhases f = EarthPhases(m_.FaultType);
        const TComplex* e = src_.E;
        TVector &uF = U(f.F), &iF = I(f.F);
        const int healthy[2] = {f.G1, f.G2};
        auto healthyCurrentsZero = [&] {
            for (int g : healthy) Set(I(g), 0, 0);
        };
        switch (m_.FixedKind) {
            case kFixedCurrent:
                healthyCurrentsZero();
                // Setting the current back by the loop angle is what puts U_F exactly at the angle
                // of its own EMF.
                Set(iF, m_.RealCurrent, src_.Phi[f.F] - Ang(zLoop_));
                for (int g : healthy) Set(U(g), e[g]);
                Set(uF, Mag(zLoop_) * m_.RealCurrent, src_.Phi[f.F]);
                break;
            case kFixedVoltage:
                for (int g : healthy) Set(U(g), e[g]);
                Set(uF, m_.RealVoltage, src_.Phi[f.F]);
                healthyCurrentsZero();
                Set(iF, DivOrZero(Of(uF), zLoop_));
                break;
            default:
                healthyCurrentsZero();
                // Source and line loops are in series: 60 V over 5 + 10 ohm at equal angles gives
                // 4 A, and U_F becomes 10 * 4 = 40 V. Both voltage steps below need this current.
                Set(iF, DivOrZero(e[f.F], Add(zsLoop_, zLoop_)));
                Set(uF, Mag(zLoop_) * iF.Value, Ang(zLoop_) + iF.Angle);
                // The fault current shifts the healthy voltages through KS * ZS; if either factor
                // is zero, they stay at their EMFs.
                for (int g : healthy) Set(U(g), Sub(e[g], Mul(m_.KS, Mul(m_.ZS, Of(iF)))));
                break;
        }
    }

    TVectDiagramDyst& d_;
    TParamDyst& m_;
    TSource src_;
    TComplex z_;
    double zAbs_;
    double phiZ_;
    TComplex zLoop_;
    TComplex zsLoop_;
};

}  // namespace

TVectDiagramDyst::TVectDiagramDyst(TConfigGeneral* config) : TVectDiagram(config) {}

// Adds nothing to the base copy, so the Model pointer of this diagram is not touched here.
void TVectDiagramDyst::Assign(const TVectDiagram& source) {
    TVectDiagram::Assign(source);
}

void TVectDiagramDyst::Write(ByteWriter& f) const {
    TVectDiagram::Write(f);
    // The name follows the base data, and Read takes both in the same order, so the two methods
    // must change together.
    WriteFileString(f, FileName);
}

void TVectDiagramDyst::Read(ByteReader& f) {
    TVectDiagram::Read(f);
    FileName = ReadFileString(f);
}

void TVectDiagramDyst::UnlockAllVectors() {
    for (int k = 0; k < 6; ++k) {
        Phase(k).ValueEditable = true;
        Phase(k).AngleEditable = true;
    }
}

// Clears flags and sets none, so without a preceding UnlockAllVectors the locks of an earlier
// fault type would remain. `value` keeps the angle editable, so the vector can still be turned;
// `both` is for the healthy phases' currents, which the calculation holds at zero.
void TVectDiagramDyst::ApplyEditLocks() {
    if (!Model) return;
    const TParamDyst& m = *Model;
    auto value = [this](int k) { Phase(k).ValueEditable = false; };
    auto both = [this](int k) {
        Phase(k).ValueEditable = false;
        Phase(k).AngleEditable = false;
    };
    const bool z0 = Mag(m.ZS) == 0;
    const bool k0 = Mag(m.KS) == 0;
    const TFaultType type = m.FaultType;
    if (type == kFaultABC) {
        // Without a source impedance the fault voltage equals the EMF whatever Z is, so its value
        // could not be solved back into a test point.
        const bool lockU = m.FixedKind == kFixedVoltage || (m.FixedKind == kFixedSourceZ && z0);
        for (int k = 0; k < 3; ++k) {
            if (m.FixedKind == kFixedCurrent) value(3 + k);
            if (lockU) value(k);
        }
    } else if (IsPairFault(type)) {
        const TPairPhases f = PairPhases(type);
        switch (m.FixedKind) {
            case kFixedCurrent:
                value(3 + f.P);
                value(3 + f.Q);
                both(3 + f.H);
                value(f.H);
                break;
            case kFixedVoltage:
                // U and EA already determine the three voltage values, which leaves the values of
                // the two fault currents as the inputs for Z.
                for (int k = 0; k < 3; ++k) value(k);
                both(3 + f.H);
                break;
            case kFixedSourceZ:
                both(3 + f.H);
                value(f.H);
                if (z0) {
                    value(f.P);
                    value(f.Q);
                }
                break;
            default:
                break;
        }
    } else if (IsEarthFault(type)) {
        const TEarthPhases f = EarthPhases(type);
        switch (m.FixedKind) {
            case kFixedCurrent:
                value(3 + f.F);
                both(3 + f.G1);
                both(3 + f.G2);
                value(f.G1);
                value(f.G2);
                break;
            case kFixedVoltage:
                for (int k = 0; k < 3; ++k) value(k);
                both(3 + f.G1);
                both(3 + f.G2);
                break;
            case kFixedSourceZ:
                both(3 + f.G1);
                both(3 + f.G2);
                // The healthy voltages differ from their EMFs by KS * ZS * I_F, so with either
                // factor at zero their values say nothing about the fault current.
                if (z0 || k0) {
                    value(f.G1);
                    value(f.G2);
                }
                if (z0) value(f.F);
                break;
            default:
                break;
        }
    }
}

// The outputs are sent last, when vectors and locks agree with the model again.
void TVectDiagramDyst::CalcVectors() {
    if (!Model) return;
    UnlockAllVectors();
    ForwardCalc(*this, *Model).Run();
    ApplyEditLocks();
    SendOutputs(true);
}

void TVectDiagramDyst::AddReport(TReportComment comment, const TConfigGeneral& config,
                                 TReportPages& reports, const std::string& title) {
    auto page = std::make_unique<TFormReportDystanceAC>();
    TFormReportDystanceAC& p = *page;
    p.rlbNameModul->Text = title;
    const std::string uUnit = config.Primary ? " кВ" : " В";
    const std::string iUnit = config.Primary ? " кА" : " А";
    p.SetComment(comment);
    p.StampDateTime();
    p.rbandDetail1->Enabled = false;

    p.rlbF->Text = FormatFixed(Frequency, 2) + " Гц";
    for (int k = 0; k < 6; ++k) {
        const TVector& v = Phase(k);
        const size_t row = static_cast<size_t>(k);
        // Rows 0 to 2 are voltages with 2 decimals, rows 3 to 5 currents with 3.
        p.rlbM[row]->Text = FormatFixed(v.Value, k < 3 ? 2 : 3) + (k < 3 ? uUnit : iUnit);
        p.rlbFi[row]->Text = FormatFixed(v.Angle, 2) + " °";
    }

    // Without a model the fault type, the fixed quantity and the impedance row keep what the
    // page's constructor gave them, while the vectors are still printed.
    if (Model) {
        const TParamDyst& m = *Model;
        p.rlbTypKZ->Text = GetFaultTypeName(m.FaultType);
        switch (m.FixedKind) {
            case kFixedCurrent:
                // Prints the current the calculation used, which FixCurrent may have lowered below
                // the set value.
                p.rlbFixParam->Text = "I = " + FormatFixed(m.RealCurrent, 2) + iUnit;
                break;
            case kFixedVoltage:
                p.rlbFixParam->Text = "U = " + FormatFixed(m.RealVoltage, 2) + uUnit;
                break;
            case kFixedSourceZ:
                p.rlbFixParam->Text = "Z = " + FormatFixed(m.FixedZS, 2) + " Ом";
                break;
            default:
                break;
        }
        TReportItem& z = *p.rtabZ;
        z.Cell(0, TFormReportDystanceAC::colR) = FormatFloatWidth(m.ZTest.Re, 8, 3);
        z.Cell(0, TFormReportDystanceAC::colX) = FormatFloatWidth(m.ZTest.Im, 8, 3);
        z.Cell(0, TFormReportDystanceAC::colZ) = FormatFloatWidth(Mag(m.ZTest), 8, 3);
        z.Cell(0, TFormReportDystanceAC::colZAngle) = FormatFloatWidth(Ang(m.ZTest), 8, 3);
    }

    auto picture = std::make_shared<TReportMetafile>();
    DrawToMetafile(kVectPicturePx, kVectPicturePx, *picture);
    p.rimVectDiagram->Picture = picture;
    FillReportBinaryInputs(p, config, &Trips);
    reports.push_back(std::move(page));
}

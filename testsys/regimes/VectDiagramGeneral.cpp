/*
 * Derives the dependent phasors of a six-output AC diagram by a coupling mode kept separately for
 * voltages and currents, and adds those modes to the stream, the copy and the protocol page. A
 * user change enters at ApplyCoupling, which hands it to the side owning the phasor and takes it
 * back if a derived phasor hits its limit. ApplyUCoupling and ApplyICoupling instead rebuild a
 * whole side from its phases, and UpdateDerivedVectors refreshes only components and powers. The
 * phasors themselves are the shared state, so each step reads what the previous one stored.
 */
#include "testsys/regimes/VectDiagramGeneral.h"

#include <memory>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "testsys/regimes/FormReportGeneralAC.h"
#include "testsys/shell/report/ReportMetafile.h"

// The three-phase, single-phase and AB-C modes are edited as phases like the independent one,
// because they only tie phases together and have no separate set to type into.
TVectInputMode InputModeForCoupling(TCouplingModeAC mode) {
    return mode == cmSequence ? vimSequence : mode == cmPower ? vimPower : vimPhase;
}

TVectDiagramGeneral::TVectDiagramGeneral(TConfigGeneral* config) : TVectDiagram(config) {}

// ---- coupling --------------------------------------------------------------------------------

namespace {

// Also used for power phasors, where the magnitude slot carries P and the angle slot carries Q.
void Set(TVector& v, double magnitude, double angle) {
    v.SetValue(magnitude);
    v.SetAngle(angle);
}

// Compares addresses, not values: the couplings use it to ignore a component or power phasor that
// lies on the same side.
bool IsPhase(const std::array<TVector*, 3>& phases, const TVector* x) {
    return x == phases[0] || x == phases[1] || x == phases[2];
}

}  // namespace

// Spreads the phase at index `from` (0..2) over the others of its side. The source phase itself is
// never written, so its value and angle stay exactly as entered.
void TVectDiagramGeneral::CouplePhases(std::array<TVector*, 3> p, int from, TCouplingModeAC mode,
                                       bool voltage) {
    TVector& x = *p[static_cast<size_t>(from)];
    const double m = x.Value, phi = x.Angle;
    auto N = NormalizeAngle360Open;
    switch (mode) {
        case cmThreePhase:
            // The positive sequence: B lags A by 120 degrees, C leads it.
            if (from == 0) Set(*p[1], m, N(phi - 120)), Set(*p[2], m, N(phi + 120));
            // With B at -120 degrees, A gets 0 and C gets -240 before normalising, which is the
            // same direction as 120.
            if (from == 1) Set(*p[0], m, N(phi + 120)), Set(*p[2], m, N(phi - 120));
            if (from == 2) Set(*p[0], m, N(phi - 120)), Set(*p[1], m, N(phi + 120));
            break;
        case cmSinglePhase:
            for (int k = 0; k < 3; ++k)
                if (k != from) Set(*p[static_cast<size_t>(k)], m, phi);
            break;
        // C is independent here: changing it alters nothing else, and changing A or B leaves it
        // alone. Ua at 30 degrees puts Ub at -150, while Ia at 30 puts Ib at 30.
        case cmABC: {
            // Voltages of A and B are opposite; currents run through A and B alike.
            const double turn = voltage ? -180 : 0;
            if (from == 0) Set(*p[1], m, phi + turn);
            if (from == 1) Set(*p[0], m, phi + turn);
            break;
        }
        default:
            break;
    }
}

// Results go through local arrays in the order positive, negative, zero, which must match the
// order of the sequence set.
void TVectDiagramGeneral::SequenceFromPhases(bool voltage) {
    auto p = voltage ? VoltageSet(vimPhase) : CurrentSet(vimPhase);
    auto s = voltage ? VoltageSet(vimSequence) : CurrentSet(vimSequence);
    double m[3], a[3];
    CalcSequenceFromPhases(p[0]->Value, p[0]->Angle, p[1]->Value, p[1]->Angle, p[2]->Value,
                           p[2]->Angle, m[0], a[0], m[1], a[1], m[2], a[2]);
    for (size_t k = 0; k < 3; ++k) Set(*s[k], m[k], a[k]);
}

// Inverse of SequenceFromPhases: overwrites all three phases, so it belongs only where the
// components are what the user edited.
void TVectDiagramGeneral::PhasesFromSequence(bool voltage) {
    auto p = voltage ? VoltageSet(vimPhase) : CurrentSet(vimPhase);
    auto s = voltage ? VoltageSet(vimSequence) : CurrentSet(vimSequence);
    double m[3], a[3];
    CalcPhasesFromSequence(s[0]->Value, s[0]->Angle, s[1]->Value, s[1]->Angle, s[2]->Value,
                           s[2]->Angle, m[0], a[0], m[1], a[1], m[2], a[2]);
    for (size_t k = 0; k < 3; ++k) Set(*p[k], m[k], a[k]);
}

// Pairs each voltage with the current of the same phase, at index 3 + k. For example, 100 at 0
// degrees with 5 at -30 gives P = 433 and Q = 250.
void TVectDiagramGeneral::PowersFromPhases(TVectPowerSet& set) {
    for (int k = 0; k < 3; ++k) {
        double p = 0, q = 0;
        CalcPower(Phase(k).Value, Phase(k).Angle, Phase(3 + k).Value, Phase(3 + k).Angle, p, q);
        Set(set[k], p, q);
    }
}

// The index k is the position within a set of three, so it finds the matching phase whether x is a
// phase, a component or a power.
void TVectDiagramGeneral::CoupleVoltageSide(TVector* x, TVectInputMode uInputMode) {
    const auto phases = VoltageSet(vimPhase);
    const int k = PhaseIndex(x);
    double m = 0, a = 0;
    switch (UCoupling) {
        case cmIndependent:
            if (ICoupling == cmPower && IsPhase(phases, x)) {
                CalcFromPower(false, PowersI[k].Value, PowersI[k].Angle, x->Value, x->Angle, m, a);
                Set(Phase(3 + k), m, a);
            }
            break;
        case cmThreePhase:
        case cmSinglePhase:
        case cmABC:
            if (IsPhase(phases, x)) CouplePhases(phases, k, UCoupling, true);
            break;
        case cmSequence:
            // Whichever set was edited is the source and the other is recomputed; reversing this
            // would overwrite the user's input.
            if (uInputMode != vimPhase)
                PhasesFromSequence(true);
            else
                SequenceFromPhases(true);
            break;
        case cmPower:
            // If x is a power phasor, its Value and Angle are P and Q, and the voltage is solved
            // with the current held. If a phase voltage changed, the power is held and the current
            // follows.
            if (uInputMode != vimPhase) {
                CalcFromPower(true, x->Value, x->Angle, Phase(3 + k).Value, Phase(3 + k).Angle, m,
                              a);
                Set(Phase(k), m, a);
            } else {
                CalcFromPower(false, PowersU[k].Value, PowersU[k].Angle, Phase(k).Value,
                              Phase(k).Angle, m, a);
                Set(Phase(3 + k), m, a);
            }
            break;
        default:
            break;
    }
}

// Mirror of CoupleVoltageSide: where a power is held, the known phasor is the current and the
// voltage is solved from it.
void TVectDiagramGeneral::CoupleCurrentSide(TVector* x, TVectInputMode iInputMode) {
    const auto phases = CurrentSet(vimPhase);
    const int k = PhaseIndex(x);
    double m = 0, a = 0;
    switch (ICoupling) {
        case cmIndependent:
            // Voltages under power coupling must follow a changed current even though the current
            // side itself is independent.
            if (UCoupling == cmPower && IsPhase(phases, x)) {
                CalcFromPower(true, PowersU[k].Value, PowersU[k].Angle, x->Value, x->Angle, m, a);
                Set(Phase(k), m, a);
            }
            break;
        case cmThreePhase:
        case cmSinglePhase:
        case cmABC:
            if (IsPhase(phases, x)) CouplePhases(phases, k, ICoupling, false);
            break;
        case cmSequence:
            if (iInputMode != vimPhase)
                PhasesFromSequence(false);
            else
                SequenceFromPhases(false);
            break;
        case cmPower:
            if (iInputMode == vimPhase) {
                CalcFromPower(true, PowersI[k].Value, PowersI[k].Angle, Phase(3 + k).Value,
                              Phase(3 + k).Angle, m, a);
                Set(Phase(k), m, a);
            } else {
                CalcFromPower(false, x->Value, x->Angle, Phase(k).Value, Phase(k).Angle, m, a);
                Set(Phase(3 + k), m, a);
            }
            break;
        default:
            break;
    }
}

// Needs x->PrevValue and x->PrevAngle saved before the change, since they are what a rejected
// change returns to. A null phasor counts as success.
bool TVectDiagramGeneral::ApplyCoupling(TVector* x, bool, TVectInputMode uInputMode,
                                        TVectInputMode iInputMode) {
    if (!x) return true;
    auto couple = [&] {
        // Cleared before each pass so that only limits hit while deriving count, not one left over
        // from earlier.
        RangeLimitHit = false;
        if (OnVoltageSide(x))
            CoupleVoltageSide(x, uInputMode);
        else
            CoupleCurrentSide(x, iInputMode);
        if (!RangeLimitHit) return false;
        // A derived phasor was cut: the changed one goes back.
        x->SetValue(x->PrevValue);
        x->SetAngle(x->PrevAngle);
        return true;
    };
    if (!couple()) return true;
    // The first pass already wrote cut values into the derived phasors, so they are derived again
    // from the restored x. The result is ignored because the change is reported as undone either
    // way.
    couple();
    return false;
}

// Rebuilds the side after its mode is chosen. Phase A is the reference for the three tied modes;
// for components and powers the phases stay and the other set is computed from them.
void TVectDiagramGeneral::ApplyUCoupling() {
    switch (UCoupling) {
        case cmThreePhase:
            Set(Ub, Ua.Value, Ua.Angle - 120);
            Set(Uc, Ua.Value, Ua.Angle + 120);
            break;
        case cmSinglePhase:
            CouplePhases(VoltageSet(vimPhase), 0, UCoupling, true);
            break;
        case cmABC:
            Set(Ub, Ua.Value, Ua.Angle - 180);
            // Only the magnitude is zeroed, so C keeps its angle.
            Uc.SetValue(0);
            break;
        case cmSequence:
            SequenceFromPhases(true);
            break;
        case cmPower:
            PowersFromPhases(PowersU);
            break;
        default:
            break;
    }
}

void TVectDiagramGeneral::ApplyICoupling() {
    switch (ICoupling) {
        case cmThreePhase:
            Set(Ib, Ia.Value, Ia.Angle - 120);
            Set(Ic, Ia.Value, Ia.Angle + 120);
            break;
        case cmSinglePhase:
            CouplePhases(CurrentSet(vimPhase), 0, ICoupling, false);
            break;
        case cmABC:
            // Unlike the voltages, the current of B takes the same angle as A, matching the zero
            // turn in CouplePhases.
            Set(Ib, Ia.Value, Ia.Angle);
            Ic.SetValue(0);
            break;
        case cmSequence:
            SequenceFromPhases(false);
            break;
        case cmPower:
            PowersFromPhases(PowersI);
            break;
        default:
            break;
    }
}

// Leaves the phases untouched, and does nothing for a side whose mode has no components or powers
// to show.
void TVectDiagramGeneral::UpdateDerivedVectors() {
    if (UCoupling == cmSequence) SequenceFromPhases(true);
    if (UCoupling == cmPower) PowersFromPhases(PowersU);
    if (ICoupling == cmSequence) SequenceFromPhases(false);
    if (ICoupling == cmPower) PowersFromPhases(PowersI);
}

// ---- copy and stream -------------------------------------------------------------------------

void TVectDiagramGeneral::Assign(const TVectDiagram& source) {
    TVectDiagram::Assign(source);
    // A source of another diagram type has no coupling modes, so this object keeps its own.
    if (const auto* g = dynamic_cast<const TVectDiagramGeneral*>(&source)) {
        UCoupling = g->UCoupling;
        ICoupling = g->ICoupling;
    }
}

// Read must take these fields in the same order: the base block, the file name, then the voltage
// and current modes as 32-bit integers.
void TVectDiagramGeneral::Write(ByteWriter& f) const {
    TVectDiagram::Write(f);
    WriteFileString(f, FileName);
    f.I32(UCoupling);
    f.I32(ICoupling);
}

void TVectDiagramGeneral::Read(ByteReader& f) {
    TVectDiagram::Read(f);
    FileName = ReadFileString(f);
    // A number outside the known modes becomes independent, so the switches never meet an
    // undefined mode.
    auto mode = [](int32_t m) { return m >= cmIndependent && m <= cmPower ? m : cmIndependent; };
    UCoupling = mode(f.I32());
    ICoupling = mode(f.I32());
    // Power coupling solves one side from the other, so both cannot use it at once; the voltage
    // side keeps it.
    if (UCoupling == cmPower && ICoupling == cmPower) ICoupling = cmIndependent;
}

// ---- protocol page ---------------------------------------------------------------------------

namespace {

// Modes beyond the four named ones give an empty text, which also keeps the index inside the
// array.
std::string ModeText(TCouplingModeAC mode) {
    static const char* const names[4] = {"Независимый", "3 - фазный", "1 - фазный", "AB - C"};
    return mode >= 0 && mode < 4 ? names[mode] : "";
}

}  // namespace

void TVectDiagramGeneral::AddReport(TReportComment comments, const TConfigGeneral& config,
                                    TReportPages& reportList, bool perPhaseFrequency,
                                    const std::string& moduleName) {
    auto page = std::make_unique<TFormReportGeneralAC>();
    TFormReportGeneralAC& p = *page;
    p.SetComment(comments);
    p.StampDateTime();
    p.rlbNameModul->Text = moduleName;
    // The primary flag only selects the unit text; the phasor values are printed as they stand.
    const std::string uUnit = config.Primary ? " кВ" : " В";
    const std::string iUnit = config.Primary ? " кА" : " А";
    // Shared by both page layouts. Voltages get two decimals and currents three, so 100 prints as
    // 100.00 and 5 as 5.000.
    auto fill = [&](std::array<TReportItem*, 6>& m, std::array<TReportItem*, 6>& fi) {
        for (int k = 0; k < 6; ++k) {
            const TVector& v = Phase(k);
            m[static_cast<size_t>(k)]->Text =
                FormatFixed(v.Value, k < 3 ? 2 : 3) + (k < 3 ? uUnit : iUnit);
            fi[static_cast<size_t>(k)]->Text = FormatFixed(v.Angle, 2) + "°";
        }
    };
    auto picture = std::make_shared<TReportMetafile>();
    DrawToMetafile(kVectPicturePx, kVectPicturePx, *picture);
    // The page has two alternative detail bands. With per-phase frequencies each phasor prints its
    // own; otherwise the common frequency and the two coupling modes are printed.
    if (perPhaseFrequency) {
        p.rbandDetail->Enabled = false;
        p.rbandDetail1->Enabled = true;
        fill(p.rlbM1, p.rlbFi1);
        for (int k = 0; k < 6; ++k)
            p.rlbF1[static_cast<size_t>(k)]->Text = FormatFixed(Phase(k).Frequency, 2) + " Гц";
        p.rimVectDiagram1->Picture = picture;
    } else {
        p.rbandDetail1->Enabled = false;
        p.rlbF->Text = FormatFixed(Frequency, 2) + " Гц";
        fill(p.rlbM, p.rlbFi);
        p.rlbRegimUZ->Text = ModeText(UCoupling);
        p.rlbRegimIZ->Text = ModeText(ICoupling);
        p.rimVectDiagram->Picture = picture;
    }
    FillReportBinaryInputs(p, config, &Trips);
    // Ownership passes to the list last, after everything has been filled in through the reference
    // p.
    reportList.push_back(std::move(page));
}

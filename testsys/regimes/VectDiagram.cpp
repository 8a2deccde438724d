/*
 * Holds the phasors of an AC vector diagram (phase, sequence and power sets) and ties them to
 * their ranges, the edits, slider and picture of a page, and a stream. A change by the user comes
 * from an edit, the slider or a dragged phasor; it is stored in one phasor, handed to
 * ApplyCoupling and SendOutputs, then reported through OnChange and painted. The edit and slider
 * paths act on CurrentEdit, so they do nothing until SelectEdit has chosen an edit. BindControls
 * has to run before the page can drive the diagram. The stream and Assign carry the six phase
 * phasors; the sequence and power sets are other ways to enter the same quantities.
 */
#include "testsys/regimes/VectDiagram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "graphlib/drawing/ScrollTime.h"
#include "platform/MessageService.h"

namespace {

// A new number within this distance of the old one counts as no change: 5.00005 over 5 is ignored,
// 5.001 is applied.
constexpr double kSameValue = 0.0001;

/// Shows the messages of a validated edit and writes its text back.
double TakeEdit(TVectEdit& edit, const TEditResult& r) {
    for (const std::string& m : r.Messages) ShowError(m);
    edit.SetText(r.Text);
    return r.Value;
}

/// A stored range field that is not a number becomes 0.
void Sanitize(TValueRange& r) {
    for (double* d : {&r.Default, &r.Min, &r.Max, &r.Step})
        if (!std::isfinite(*d)) *d = 0;
}

/// Clears a flag when the scope ends, also by an exception.
class UpdatingScope {
public:
    explicit UpdatingScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag instead of restoring its former value, so two scopes on one flag must not
    // nest: the end of the inner one would clear it for the outer one too.
    ~UpdatingScope() { flag_ = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

TVectPowerSet::TVectPowerSet() {
    A.Name = "Pa";
    B.Name = "Pb";
    C.Name = "Pc";
}

TVectDiagram::TVectDiagram(TConfigGeneral* config)
    : Config(config), alive_(std::make_shared<TVectDiagram*>(this)) {
    SetVectorColors(Settings.DisplayColors);
}

TVectDiagram::~TVectDiagram() {
    // The installed handlers hold weak pointers to alive_. Once it is gone they return without
    // touching the diagram, which matters because the controls can outlive it.
    alive_.reset();
    ClearObjectList();
}

// ---- the phasors -----------------------------------------------------------------------------

TVector& TVectDiagram::Phase(int k) {
    // An index outside 0..5 is clamped, not rejected: -1 gives Ua and 9 gives Ic. Voltages are
    // 0..2 and currents 3..5, and the loops that use Phase(3 + k) for the current of phase k
    // depend on that.
    return *Vectors()[static_cast<size_t>(std::clamp(k, 0, 5))];
}

const TVector& TVectDiagram::Phase(int k) const {
    return *Vectors()[static_cast<size_t>(std::clamp(k, 0, 5))];
}

// The order is fixed by its users: Phase indexes the first six and SetVectorColors derives the
// colour from the position. The const overload must list the same order.
std::array<TVector*, 18> TVectDiagram::Vectors() {
    return {&Ua, &Ub, &Uc, &Ia,        &Ib,        &Ic,        &U1,        &U2,        &U0,
            &I1, &I2, &I0, &PowersU.A, &PowersU.B, &PowersU.C, &PowersI.A, &PowersI.B, &PowersI.C};
}

std::array<const TVector*, 18> TVectDiagram::Vectors() const {
    return {&Ua, &Ub, &Uc, &Ia,        &Ib,        &Ic,        &U1,        &U2,        &U0,
            &I1, &I2, &I0, &PowersU.A, &PowersU.B, &PowersU.C, &PowersI.A, &PowersI.B, &PowersI.C};
}

// Position i of the result goes to row i of the voltage edits, so in sequence mode U1, U2 and U0
// take the places of Ua, Ub and Uc. A mode that is neither sequence nor power gives the phases.
std::array<TVector*, 3> TVectDiagram::VoltageSet(TVectInputMode mode) {
    if (mode == vimSequence) return {&U1, &U2, &U0};
    if (mode == vimPower) return {&PowersU.A, &PowersU.B, &PowersU.C};
    return {&Ua, &Ub, &Uc};
}

std::array<TVector*, 3> TVectDiagram::CurrentSet(TVectInputMode mode) {
    if (mode == vimSequence) return {&I1, &I2, &I0};
    if (mode == vimPower) return {&PowersI.A, &PowersI.B, &PowersI.C};
    return {&Ia, &Ib, &Ic};
}

bool TVectDiagram::OnVoltageSide(const TVector* v) const {
    if (!v) return false;
    if (v->IsVoltage()) return true;
    // Compared by address, because the members of PowersU and PowersI carry the same names, Pa to
    // Pc.
    return v == &PowersU.A || v == &PowersU.B || v == &PowersU.C;
}

int TVectDiagram::PhaseIndex(const TVector* v) {
    if (!v) return 0;
    switch (v->Letter) {
        case 'b':
        case '2':
            return 1;
        case 'c':
        case '0':
            return 2;
        // The letters 'a' and '1' arrive here, and so does an unknown one; like null they give 0,
        // which a caller cannot tell from the first phase.
        default:
            return 0;
    }
}

TVector* TVectDiagram::PhasorOf(const TVectEdit* edit) {
    if (!edit) return nullptr;
    // The Tag is matched against this diagram's own phasors, so an edit bound to another diagram
    // gives null and the callers leave it alone.
    for (TVector* v : Vectors())
        if (edit->Tag == v) return v;
    return nullptr;
}

double GetMaxPhaseVoltage(const TVectDiagram& d) {
    return std::max({0.0, d.Ua.Value, d.Ub.Value, d.Uc.Value});
}

double GetMaxPhaseCurrent(const TVectDiagram& d) {
    return std::max({0.0, d.Ia.Value, d.Ib.Value, d.Ic.Value});
}

// ---- ranges ----------------------------------------------------------------------------------

void TVectDiagram::SetRangeFromConfig(bool replace) {
    if (!Config) return;
    const TRangeVectDiagram& cfg = Config->RangeAC;
    // The configured maximum is scaled by the transformer ratio when the values are primary: 100
    // with KU = 1100 gives 110000.
    const double uMax = cfg.URange.Max * (Config->Primary ? Config->KU : 1);
    const double iMax = cfg.IRange.Max * (Config->Primary ? Config->KI : 1);
    if (replace) {
        URange = cfg.URange;
        URange.Max = uMax;
        IRange = cfg.IRange;
        IRange.Max = iMax;
        UAngleRange = cfg.UAngleRange;
        IAngleRange = cfg.IAngleRange;
    } else {
        // Without replace the maxima can only come down: under a configured 100, a maximum of 120
        // becomes 100 and one of 60 stays. A step larger than its maximum is then cut to it, the
        // angle ranges included.
        URange.Max = std::min(URange.Max, uMax);
        IRange.Max = std::min(IRange.Max, iMax);
        for (TValueRange* r : {&URange, &UAngleRange, &IRange, &IAngleRange})
            if (r->Step > r->Max) r->Step = r->Max;
    }
    ApplyRangeToVectors();
}

void TVectDiagram::SetMaxRange() {
    // Opens the limits to what the device table allows and leaves defaults and steps as they are.
    // A missing Config counts as secondary values.
    const bool primary = Config && Config->Primary;
    URange.Max = DeviceRangeTable.UMaxAC * (primary ? Config->KU : 1);
    IRange.Max = DeviceRangeTable.IMaxAC * (primary ? Config->KI : 1);
    URange.Min = 0;
    IRange.Min = 0;
    for (TValueRange* r : {&UAngleRange, &IAngleRange}) {
        r->Min = -360;
        r->Max = 360;
    }
    ApplyRangeToVectors();
}

void TVectDiagram::ApplyRangeToVectors() {
    for (TVector* v :
         {static_cast<TVector*>(&Ua), static_cast<TVector*>(&Ub), static_cast<TVector*>(&Uc),
          static_cast<TVector*>(&U1), static_cast<TVector*>(&U2), static_cast<TVector*>(&U0)}) {
        v->SetRange(URange);
        v->AngleRange = UAngleRange;
    }
    for (TVector* v :
         {static_cast<TVector*>(&Ia), static_cast<TVector*>(&Ib), static_cast<TVector*>(&Ic),
          static_cast<TVector*>(&I1), static_cast<TVector*>(&I2), static_cast<TVector*>(&I0)}) {
        v->SetRange(IRange);
        v->AngleRange = IAngleRange;
    }
    // The largest power of a phase is the product of both maxima: 100 V and 10 A give -1000..1000.
    // The Angle of a power phasor holds its second number, shown as Q, so it takes this range and
    // not one in degrees. Each call puts the power steps back to 1, also one typed through
    // ApplyStepEdit.
    const double s = URange.Max * IRange.Max;
    const TValueRange power{0, -s, s, 1};
    for (TVectPowerSet* set : {&PowersU, &PowersI})
        for (int i = 0; i < 3; ++i) {
            (*set)[i].SetRange(power);
            (*set)[i].AngleRange = power;
        }
}

// ---- colours and presets ---------------------------------------------------------------------

void TVectDiagram::SetVectorColors(const TSignalColors& block) {
    auto all = Vectors();
    for (size_t i = 0; i < all.size(); ++i) {
        // Ua..Ic, then U1..U0 as Ua..Uc, I1..I0 as Ia..Ic, both power sets as Ua..Uc.
        size_t k = i < 6 ? i : i < 12 ? i - 6 : (i - 12) % 3;
        // For example U0 at index 8 takes block[2], I1 at 9 takes block[3] and PowersI.B at 16
        // takes block[1].
        all[i]->SetColor(block[k]);
    }
}

void TVectDiagram::SetUpdateLock(bool locked) {
    for (TVector* v : Vectors()) v->Locked = locked;
}

void TVectDiagram::SetColors(const TSignalColors& block) {
    SetUpdateLock(true);
    SetVectorColors(block);
    // The lock is a plain flag, not a count, so a lock the caller had set before SetColors is
    // released here as well.
    SetUpdateLock(false);
    if (TVector* v = PhasorOf(CurrentEdit)) {
        if (PositionLabel) PositionLabel->SetColor(v->Color);
        if (PositionAngleLabel) PositionAngleLabel->SetColor(v->Color);
    }
    Paint();
}

void TVectDiagram::SetNominal() {
    const double u = 100 / std::sqrt(3.0);  // 57.735026918962575 V
    const double uAngles[3] = {0, -120, 120};
    // Each current stands 30 degrees from its voltage: 0 and 30, -120 and -90, 120 and 150.
    const double iAngles[3] = {30, -90, 150};
    for (int k = 0; k < 3; ++k) {
        Phase(k).SetValue(u);
        Phase(k).SetAngle(uAngles[k]);
        Phase(3 + k).SetValue(5);
        Phase(3 + k).SetAngle(iAngles[k]);
    }
}

void TVectDiagram::ResetVectors(bool allZero) {
    // These are the angles of SetNominal, so a magnitude entered after a reset gives a phasor that
    // already points in its nominal direction, unless allZero dropped the angles too.
    const double angles[6] = {0, -120, 120, 30, -90, 150};
    for (int k = 0; k < 6; ++k) {
        Phase(k).SetValue(0);
        Phase(k).SetAngle(allZero ? 0 : angles[k]);
    }
}

void TVectDiagram::ClearObjectList() {
    Objects.clear();
}

// ---- units -----------------------------------------------------------------------------------

void TVectDiagram::DeriveVoltageFromSequence() {
    double a, pa, b, pb, c, pc;
    // With only U1 non-zero the three phases come out equal in magnitude and 120 degrees apart.
    // The results go into locals first and reach the phasors through the setters afterwards.
    CalcPhasesFromSequence(U1.Value, U1.Angle, U2.Value, U2.Angle, U0.Value, U0.Angle, a, pa, b, pb,
                           c, pc);
    Ua.SetValue(a), Ua.SetAngle(pa);
    Ub.SetValue(b), Ub.SetAngle(pb);
    Uc.SetValue(c), Uc.SetAngle(pc);
}

void TVectDiagram::DeriveCurrentFromSequence() {
    double a, pa, b, pb, c, pc;
    CalcPhasesFromSequence(I1.Value, I1.Angle, I2.Value, I2.Angle, I0.Value, I0.Angle, a, pa, b, pb,
                           c, pc);
    Ia.SetValue(a), Ia.SetAngle(pa);
    Ib.SetValue(b), Ib.SetAngle(pb);
    Ic.SetValue(c), Ic.SetAngle(pc);
}

void TVectDiagram::SwitchPrimarySecondary(bool reselect) {
    if (!Config) return;
    // Only the sets of the current input modes are converted. Where a mode is not the phase mode,
    // the phases are worked out again from the converted set further down.
    for (TVector* v : VoltageSet(UInputMode)) v->SwitchPrimarySecondary(Config);
    for (TVector* v : CurrentSet(IInputMode)) v->SwitchPrimarySecondary(Config);
    // Takes the limits for the scale that Config->Primary names at this moment, so the flag must
    // already be right when this method is called.
    SetRangeFromConfig(true);
    double m = 0, a = 0;
    if (UInputMode == vimSequence) DeriveVoltageFromSequence();
    if (UInputMode == vimPower)
        for (int k = 0; k < 3; ++k) {
            CalcFromPower(true, PowersU[k].Value, PowersU[k].Angle, Phase(3 + k).Value,
                          Phase(3 + k).Angle, m, a);
            Phase(k).SetValue(m);
            Phase(k).SetAngle(a);
        }
    if (IInputMode == vimSequence) DeriveCurrentFromSequence();
    if (IInputMode == vimPower)
        for (int k = 0; k < 3; ++k) {
            CalcFromPower(false, PowersI[k].Value, PowersI[k].Angle, Phase(k).Value, Phase(k).Angle,
                          m, a);
            Phase(3 + k).SetValue(m);
            Phase(3 + k).SetAngle(a);
        }
    // Selecting the same edit again renews the step, maximum and position texts and the slider
    // limits, which would otherwise still show the old scale.
    if (reselect && CurrentEdit) SelectEdit(CurrentEdit);
    Paint();
}

void TVectDiagram::ToSecondary() {
    for (int k = 0; k < 6; ++k) Phase(k).ToSecondary(Config);
}

void TVectDiagram::ToPrimary() {
    for (int k = 0; k < 6; ++k) Phase(k).ToPrimary(Config);
}

// ---- copy and stream -------------------------------------------------------------------------

void TVectDiagram::Assign(const TVectDiagram& s) {
    // The target keeps its own sequence and power phasors, input modes and bound controls; those
    // are not part of the copy.
    FileName = s.FileName;
    Frequency = s.Frequency;
    URange = s.URange;
    IRange = s.IRange;
    UAngleRange = s.UAngleRange;
    IAngleRange = s.IAngleRange;
    for (int k = 0; k < 6; ++k) Phase(k).Assign(s.Phase(k));
    GeneralUse = s.GeneralUse;
}

void TVectDiagram::Write(ByteWriter& f) const {
    // Read takes the fields in this same order. Nothing in the block tells whether the six phase
    // frequencies follow, so PerPhaseFrequency must have the same value in the diagram that reads
    // it back.
    f.F64(Frequency);
    WriteValueRange(f, URange);
    WriteValueRange(f, UAngleRange);
    WriteValueRange(f, IRange);
    WriteValueRange(f, IAngleRange);
    for (int k = 0; k < 6; ++k) Phase(k).Write(f);
    if (PerPhaseFrequency)
        for (int k = 0; k < 6; ++k) f.F64(Phase(k).Frequency);
}

namespace {

/// A frequency read from a file, within the test set's range (a value that is not a number
/// becomes 50 Hz).
double ValidFrequency(double f) {
    // The test has to come before the clamp: comparisons with NaN are false, so std::clamp would
    // pass it through. An infinity also becomes 50 here.
    if (!std::isfinite(f)) return 50;
    return std::clamp(f, DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax);
}

}  // namespace

void TVectDiagram::Read(ByteReader& f) {
    // The whole block is asked for before the first field is assigned, so a failure at this point
    // leaves the diagram as it was.
    f.Need(PerPhaseFrequency ? kVectDiagramBlockSizePerPhase : kVectDiagramBlockSize);
    Frequency = ValidFrequency(f.F64());
    URange = ReadValueRange(f);
    UAngleRange = ReadValueRange(f);
    IRange = ReadValueRange(f);
    IAngleRange = ReadValueRange(f);
    for (TValueRange* r : {&URange, &UAngleRange, &IRange, &IAngleRange}) Sanitize(*r);
    // Replaces the stored minima and maxima by the device limits, so only Default and Step of the
    // stored ranges survive. It comes before the phasors are read, which therefore already carry
    // the new ranges.
    SetMaxRange();
    for (int k = 0; k < 6; ++k) Phase(k).Read(f);
    if (PerPhaseFrequency)
        for (int k = 0; k < 6; ++k) Phase(k).Frequency = ValidFrequency(f.F64());
    // The flag is not in the stream, so a diagram counts as independent after reading; a caller
    // that wants it clear must clear it afterwards.
    GeneralUse = true;
}

// ---- binding ---------------------------------------------------------------------------------

void TVectDiagram::BindSide(bool voltage) {
    const TVectInputMode mode = voltage ? UInputMode : IInputMode;
    // Rows 0..2 of the edit and label arrays belong to the voltages, 3..5 to the currents.
    const size_t row = voltage ? 0 : 3;
    auto repaint = [this](TVector*) { Paint(); };
    // The three sets of a side share the same three rows of edits. The set of the input mode gets
    // the edits, labels and slider; the phase set also keeps the paint box in the other modes,
    // since it is the one hit and dragged in the picture.
    for (TVectInputMode m : {vimPhase, vimSequence, vimPower}) {
        const auto set = voltage ? VoltageSet(m) : CurrentSet(m);
        for (size_t i = 0; i < 3; ++i) {
            TVector& v = *set[i];
            const size_t r = row + i;
            if (m == mode) {
                const bool phases = m == vimPhase;
                v.BindControls(phases ? controls_.PaintBox : nullptr, controls_.Slider,
                               controls_.ValueEdits[r], controls_.AngleEdits[r],
                               controls_.UnitLabels[r], controls_.AngleUnitLabels[r],
                               phases ? std::function<void(TVector*)>(repaint) : nullptr);
            } else if (m == vimPhase) {
                v.BindControls(controls_.PaintBox, nullptr, nullptr, nullptr, nullptr, nullptr,
                               repaint);
            } else {
                // Takes the controls away from a set that is not in use; after a change of mode it
                // would otherwise still hold the edits that now belong to another set.
                v.BindControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }
}

void TVectDiagram::InstallHandlers() {
    const std::weak_ptr<TVectDiagram*> self = alive_;
    // Wraps a handler so that it reaches the diagram through the weak pointer. When the diagram is
    // gone the call returns a default value: false for OnPaint, so the window keeps what it
    // showed, and an empty list for the popup items.
    auto call = [self](auto f) {
        return [self, f](auto&&... args) {
            using R =
                decltype(f(std::declval<TVectDiagram&>(), std::forward<decltype(args)>(args)...));
            if (auto p = self.lock()) return f(**p, std::forward<decltype(args)>(args)...);
            return R();
        };
    };
    if (TVectPaintBox* box = controls_.PaintBox) {
        box->OnPaint =
            call([](TVectDiagram& d, Canvas& c, int w, int h) { return d.PaintPicture(c, w, h); });
        box->OnMouseDown =
            call([](TVectDiagram& d, int x, int y, TVectShiftState s) { d.MouseDown(x, y, s); });
        box->OnMouseUp =
            call([](TVectDiagram& d, int x, int y, TVectShiftState s) { d.MouseUp(x, y, s); });
        box->OnMouseMove =
            call([](TVectDiagram& d, int x, int y, TVectShiftState s) { d.MouseMove(x, y, s); });
        if (controls_.PopupEnabled) {
            box->OnPopupItems = call([](TVectDiagram& d) { return d.PopupItems(); });
            box->OnPopupClick = call([](TVectDiagram& d, int i) { d.PopupClick(i); });
        } else {
            // The box may still carry the menu of a diagram bound to it earlier, so the two
            // members are cleared and not just left unset.
            box->OnPopupItems = nullptr;
            box->OnPopupClick = nullptr;
        }
    }
    if (controls_.Slider && controls_.Slider->Bar)
        controls_.Slider->Bar->OnChange =
            call([](TVectDiagram& d, double p, double) { d.SliderChange(p); });
    if (TVectEdit* e = controls_.StepEdit) {
        e->OnExit = call([](TVectDiagram& d) { d.ApplyStepEdit(); });
        e->OnReturn = e->OnExit;
    }
}

void TVectDiagram::BindControls(const TVectDiagramControls& controls) {
    // Stored first, because InstallHandlers and BindSide read controls_ and not the argument.
    controls_ = controls;
    PaintBox = controls.PaintBox;
    Slider = controls.Slider;
    InstallHandlers();
    BindSide(true);
    BindSide(false);
    const std::weak_ptr<TVectDiagram*> self = alive_;
    // All value and angle edits share this handler, and ApplyEdit works on CurrentEdit, not on the
    // edit that raised the event. The page must therefore call SelectEdit for an edit before its
    // text can be applied.
    auto apply = [self] {
        if (auto p = self.lock()) (*p)->ApplyEdit();
    };
    for (auto* edits : {&controls.ValueEdits, &controls.AngleEdits})
        for (TVectEdit* e : *edits)
            if (e) {
                e->OnExit = apply;
                e->OnReturn = apply;
            }
    MaxEdit = controls.MaxEdit;
    if (MaxEdit) MaxEdit->SetEnabled(false);
    StepEdit = controls.StepEdit;
    PositionEdit = controls.PositionEdit;
    PositionLabel = controls.PositionLabel;
    PositionAngleLabel = controls.PositionAngleLabel;
}

void TVectDiagram::RebindControls() {
    // Gives this diagram back the events of a paint box, slider and step edit that another diagram
    // has taken over, as each event member holds a single handler. The value and angle edits and
    // the phasors' bindings stay as they are.
    InstallHandlers();
}

// ---- editing ---------------------------------------------------------------------------------

void TVectDiagram::SelectEdit(TVectEdit* edit) {
    TVector* v = PhasorOf(edit);
    // An edit without a phasor of this diagram leaves the former selection in force.
    if (!v) return;
    if (CurrentEdit && CurrentEdit != edit) CurrentEdit->SetColor(clWindow);
    CurrentEdit = edit;
    edit->SetColor(clYellow);
    if (Slider) Slider->CurrentEdit = edit;
    if (PositionLabel) PositionLabel->SetColor(v->Color);
    if (PositionAngleLabel) PositionAngleLabel->SetColor(v->Color);

    const bool magnitude = edit == v->ValueEdit;
    const TValueRange& range = magnitude ? v->ValueRange : v->AngleRange;
    const int decimals = magnitude ? v->Decimals : v->AngleDecimals();
    const double number = magnitude ? v->Value : v->Angle;
    if (magnitude) {
        if (PositionLabel) PositionLabel->SetText(v->Name);
        if (PositionAngleLabel) PositionAngleLabel->SetVisible(false);
    } else if (v->IsPower()) {
        // Turns the name of the active power into that of the second number: "Pa" gives "Qa".
        if (PositionLabel) PositionLabel->SetText("Q" + v->Name.substr(1, 1));
        if (PositionAngleLabel) PositionAngleLabel->SetVisible(false);
    } else {
        if (PositionLabel) PositionLabel->SetText(std::string(1, v->Letter));
        if (PositionAngleLabel) PositionAngleLabel->SetVisible(true);
    }
    if (StepEdit) StepEdit->SetText(FormatFixed(range.Step, decimals));
    if (MaxEdit) MaxEdit->SetText(FormatFixed(range.Max, decimals));
    if (PositionEdit) PositionEdit->SetText(FormatFixed(number, decimals));
    // The slider works in thousandths, so 57.74 stands at 57740 and a step of 0.5 is 500.
    // SliderChange divides by 1000 again.
    if (Slider && Slider->Bar)
        Slider->Bar->SetRange(range.Min * 1000, range.Max * 1000, number * 1000, number * 1000,
                              range.Step * 1000, range.Step * 1000);
}

void TVectDiagram::ApplyUserChange(TVector& v, bool angleChanged, double x, TVectInputMode uMode,
                                   TVectInputMode iMode) {
    {
        // Updating is true while the phasor changes, is coupled and is sent, and false again
        // before OnChange, so a listener does not see it set. PrevValue and PrevAngle hold the
        // numbers from before the change by the time ApplyCoupling runs.
        UpdatingScope scope(Updating);
        v.PrevValue = v.Value;
        v.PrevAngle = v.Angle;
        if (angleChanged)
            v.SetAngle(x);
        else
            v.SetValue(x);
        CouplingUndone = !ApplyCoupling(&v, angleChanged, uMode, iMode);
        SendOutputs(true);
    }
    if (OnChange) OnChange();
    Paint();
}

void TVectDiagram::ApplyEdit() {
    TVector* v = PhasorOf(CurrentEdit);
    if (!v) return;
    const bool angle = CurrentEdit != v->ValueEdit;
    const double old = angle ? v->Angle : v->Value;
    const int decimals = angle ? v->AngleDecimals() : v->Decimals;
    const double x = TakeEdit(*CurrentEdit, ValidateFloatEdit(CurrentEdit->Text(), decimals, old));
    // Stops a number that is already in the phasor, for example when the focus leaves an edit
    // after Enter has applied it; nothing is coupled, sent or reported then.
    if (std::fabs(x - old) <= kSameValue) return;
    ApplyUserChange(*v, angle, x, UInputMode, IInputMode);
}

void TVectDiagram::ApplyStepEdit() {
    TVector* v = PhasorOf(CurrentEdit);
    if (!v || !StepEdit) return;
    const bool magnitude = CurrentEdit == v->ValueEdit;
    int decimals = 2;
    // The starting values suit an angle in degrees: two decimals and a step of at most 360. A
    // magnitude or a power replaces them below.
    double old = v->AngleRange.Step, limit = 360;
    if (magnitude) {
        decimals = v->Decimals;
        old = v->ValueRange.Step;
        limit = v->ValueRange.Max;
    } else if (v->IsPower()) {
        decimals = v->Decimals;
        limit = v->ValueRange.Max;
    }
    const double step =
        TakeEdit(*StepEdit, ValidateFloatEditRange(StepEdit->Text(), decimals, "", limit, 0, old));
    if (std::fabs(step - old) <= kSameValue) return;

    if (v->IsPower()) {
        // A power step belongs to the power set it was typed for; the voltage and current
        // ranges keep theirs.
        TVectPowerSet& set = OnVoltageSide(v) ? PowersU : PowersI;
        for (int i = 0; i < 3; ++i) (magnitude ? set[i].ValueRange : set[i].AngleRange).Step = step;
    } else {
        const bool voltage = v->IsVoltage();
        TValueRange& range =
            magnitude ? (voltage ? URange : IRange) : (voltage ? UAngleRange : IAngleRange);
        // The step goes into the diagram's range, which is what gets stored and copied, and also
        // straight into the three phasors on show. Those of the other input modes receive it at
        // the next ApplyRangeToVectors.
        range.Step = step;
        for (TVector* s : voltage ? VoltageSet(UInputMode) : CurrentSet(IInputMode))
            (magnitude ? s->ValueRange : s->AngleRange).Step = step;
    }
    if (Slider && Slider->Bar) {
        TScrollTime& bar = *Slider->Bar;
        bar.SetRange(bar.Min, bar.Max, bar.Start, bar.End, step * 1000, step * 1000);
    }
}

void TVectDiagram::SliderChange(double p) {
    TVector* v = PhasorOf(CurrentEdit);
    if (!v) return;
    const bool angle = CurrentEdit != v->ValueEdit;
    const int decimals = angle ? v->AngleDecimals() : v->Decimals;
    const double x = RoundToDigits(p / 1000, decimals);
    const std::string text = FormatFixed(x, decimals);
    if (PositionEdit) PositionEdit->SetText(text);
    if (CurrentEdit->Text() != text) CurrentEdit->SetText(text);
    const double current = angle ? v->Angle : v->Value;
    // Ends the echo of a change made elsewhere: setting a phasor moves the slider, which calls
    // back with the number the phasor already has.
    if (std::fabs(x - current) <= kSameValue) return;
    // Read before the phasor is set, because setting it moves the slider again.
    const bool byUser = Slider && Slider->Bar && Slider->Bar->ChangedByUser;
    {
        UpdatingScope scope(Updating);
        v->PrevValue = v->Value;
        v->PrevAngle = v->Angle;
        if (angle)
            v->SetAngle(x);
        else
            v->SetValue(x);
        // Moves made by code (every SetValue moves the slider) neither couple nor send.
        if (byUser) {
            CouplingUndone = !ApplyCoupling(v, angle, UInputMode, IInputMode);
            SendOutputs(true);
        }
    }
    // Reached for moves made by code too; only coupling and sending are reserved for the user's
    // moves.
    if (OnChange) OnChange();
    Paint();
}

// ---- mouse -----------------------------------------------------------------------------------

void TVectDiagram::MouseDown(int x, int y, TVectShiftState) {
    Dragged = nullptr;
    // Where several phasors lie under the pointer the lowest index wins, so Ua is taken before Ia.
    for (int k = 0; k < 6 && !Dragged; ++k)
        if (Phase(k).HitTest(x, y)) Dragged = &Phase(k);
}

void TVectDiagram::MouseUp(int, int, TVectShiftState) {
    Dragged = nullptr;
}

void TVectDiagram::MouseMove(int x, int y, TVectShiftState shift) {
    if (!PaintBox) return;
    if (!Dragged) {
        bool over = false;
        for (int k = 0; k < 6 && !over; ++k) over = Phase(k).HitTest(x, y);
        PaintBox->SetCursor(over ? TVectCursor::SizeAll : TVectCursor::Cross);
        return;
    }
    TVector& v = *Dragged;
    // A phasor of zero magnitude cannot be dragged; it first needs a value from an edit or the
    // slider.
    if (v.Value <= 0) return;
    const int w = PaintBox->Width(), h = PaintBox->Height();
    const double dx = x - w / 2, dy = y - h / 2;
    // Pixels per unit, with the full range ending 30 pixels inside the edge: a width of 400 and a
    // maximum of 100 give 1.7, so a pointer 85 pixels from the centre means 50. At a width of 60
    // or less the scale is not positive, and the drag leaves the magnitude alone.
    const double scale = v.ValueRange.Max > 0 ? (w / 2.0 - 30) / v.ValueRange.Max : 0;
    {
        UpdatingScope scope(Updating);
        v.PrevValue = v.Value;
        v.PrevAngle = v.Angle;
        // Alt holds the magnitude and turns the phasor; Ctrl holds the angle and changes the
        // length.
        if (!shift.Alt && scale > 0)
            v.SetValue(RoundToDigits(std::hypot(dx, dy) / scale, v.Decimals));
        // Screen y grows downwards, hence the minus: a pointer straight above the centre has dy <
        // 0, atan2 gives -90 and the angle becomes 90.
        if (!shift.Ctrl) v.SetAngle(RoundToDigits(-std::atan2(dy, dx) * 180 / std::numbers::pi, 2));
        // A dragged phase phasor is always a phase edit.
        CouplingUndone = !ApplyCoupling(&v, false, vimPhase, vimPhase);
        SendOutputs(true);
    }
    if (OnChange) OnChange();
    Paint();
}

// ---- popup menu ------------------------------------------------------------------------------

std::vector<TVectMenuItem> TVectDiagram::PopupItems() const {
    // PopupClick relies on these positions: 0..3 are the display modes, 4 is the separator and 5
    // the power switch. An item inserted here shifts the indices it tests.
    std::vector<TVectMenuItem> items;
    for (int i = 0; i < 4; ++i) items.push_back({kDisplayModeNames[i], true, DisplayMode == i});
    items.push_back({"-", false, false});
    items.push_back({kShowPowerName, false, ShowPower});
    return items;
}

void TVectDiagram::PopupClick(int index) {
    if (index >= 0 && index < 4)
        DisplayMode = index;
    else if (index == 5)
        ShowPower = !ShowPower;
    else
        return;
    Paint();
}

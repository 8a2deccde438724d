/*
 * Sets the defaults of the MRZS test object, builds its characteristic and fault vectors, searches
 * its function matrices and steers the automatic test. The plan flags expand into an ordered list
 * of step kinds; SelectStep takes the one at StepNumber, and the step's time limit, texts, wiring
 * lists and output all follow from StepKind. SetStepOutput leaves its result in TestCurrent,
 * PhaseVoltage, CurrentAngle and Directional, which BuildFaultDiagram then turns into vectors. The
 * characteristic is a scaled copy of the stage settings, so it has to be rebuilt after they or the
 * nominal current change.
 */
#include "testsys/modules/mrzs/ObjMRZC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/CodePage.h"

#include "testsys/regimes/VectDiagram.h"
#include "testsys/shell/settings/Settings.h"

namespace {

int CountTrue(const TMrzsFlags& flags) {
    return static_cast<int>(std::count(flags.begin(), flags.end(), true));
}

template <class Array>
bool InRange(const Array& a, int index) {
    return index >= 0 && static_cast<size_t>(index) < a.size();
}

// A row beyond the list's length counts as not set, so a matrix that has not been sized yet reads
// as all false.
bool Flag(const TMrzsFlags& flags, int row) {
    return row >= 0 && static_cast<size_t>(row) < flags.size() && flags[static_cast<size_t>(row)];
}

// Keeps the order of first appearance, so two functions routed to the same relay output yield its
// tester input a single time.
void AppendOnce(TOpenArrayInt& list, int value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// ---- device settings ---------------------------------------------------------------------------

bool TMrzsDeviceSettings::GroupPresent(TMrzsGroup group) const {
    switch (group) {
        case TMrzsGroup::None:
            return true;
        case TMrzsGroup::MSZ:
            return EnabledMSZ;
        case TMrzsGroup::APV:
            return APV;
        case TMrzsGroup::ACHR:
            return ACHR_CHAPV;
        case TMrzsGroup::NZZ:
            return NZZ;
        case TMrzsGroup::PRVV:
            return PRVV;
        case TMrzsGroup::ZOP:
            return ZOP;
    }
    // Reached by a group value without a case above; it counts as present, like None.
    return true;
}

namespace {

template <size_t N>
std::string NameText(const std::array<uint8_t, N>& bytes) {
    const auto* p = reinterpret_cast<const char*>(bytes.data());
    // The bounded length matters because a name that fills the whole array has no terminating
    // zero.
    return FromCp1251(std::string_view(p, strnlen(p, N)));
}

}  // namespace

std::string TMrzsDeviceSettings::NameDeviceText() const {
    return NameText(NameDevice);
}
std::string TMrzsDeviceSettings::NameFiderText() const {
    return NameText(NameFider);
}

void TMrzsDeviceSettings::SetNameFider(const std::string& utf8) {
    // Converted first so that the length limit counts CP1251 bytes: a Cyrillic letter takes two
    // bytes in UTF-8 but one here.
    const std::string bytes = ToCp1251(utf8);
    // The zero fill removes the tail of a longer earlier name. A new name longer than the array is
    // cut, and one that fills it exactly is stored without a terminator.
    NameFider.fill(0);
    std::memcpy(NameFider.data(), bytes.data(), std::min(bytes.size(), NameFider.size()));
}

// ---- life --------------------------------------------------------------------------------------

TObjMRZC::TObjMRZC(int variant) : Variant(variant == kMrzsVariant05L ? variant : 0) {
    SetDefaults();
    SetMatrixSizes();
    // SetDefaults does not build the characteristic, so this comes last, once the stage settings
    // hold their defaults.
    BuildCharacteristic();
}

TObjMRZC::~TObjMRZC() {
    // The overcurrent part must not keep a reference to the characteristic that goes first.
    ActiveHIT = ShownHIT = nullptr;
}

const TDataFileHeader& TObjMRZC::Header(int variant) {
    return variant == kMrzsVariant05L ? MrzsHeader05L() : MrzsHeader05M();
}

void TObjMRZC::SetDefaults() {
    // The base goes first because the end of this method replaces its fault type, maximum time and
    // tolerances.
    TObjOvercurrent::SetDefaults();

    // The relay's settings: every default, except what the relay alone fills (names and
    // firmware), the lists, the output and LED types and the two earth-fault fields that have
    // no default.
    TMrzsDeviceSettings& d = Device();
    // A copy of the whole block, since the next assignment overwrites every field, including those
    // that must survive.
    TMrzsDeviceSettings kept = d;
    d = TMrzsDeviceSettings{};
    d.NameDevice = kept.NameDevice;
    d.VerProg = kept.VerProg;
    d.NameFider = kept.NameFider;
    d.On3I0 = kept.On3I0;
    d.TypRele3I0 = kept.TypRele3I0;
    // Only the flag list goes back, so whatever else an input entry holds stays at its default;
    // the outputs and LEDs below are restored whole, types included.
    for (size_t i = 0; i < d.ReleIn.size(); ++i) d.ReleIn[i].Functions = kept.ReleIn[i].Functions;
    d.ReleOut = kept.ReleOut;
    d.LampIndicate = kept.LampIndicate;
    for (size_t i = 0; i < d.OFunc.size(); ++i) d.OFunc[i].Sources = kept.OFunc[i].Sources;
    d.FButtons = kept.FButtons;
    d.AnalogRegistrator.Starts = kept.AnalogRegistrator.Starts;
    d.DiscretRegistrator = kept.DiscretRegistrator;

    NumInNet = 1;
    SerialNum = 1;
    Chanal3U0 = 0;
    // One-to-one wiring: relay output 3 is read by tester input 3, and relay input 3 is driven by
    // tester output 3.
    for (int i = 0; i < kMrzsMaxRelays; ++i) BIOut[static_cast<size_t>(i)] = i;
    for (int i = 0; i < kMrzsMaxInputs; ++i) BinarOutTester[static_cast<size_t>(i)] = {i, i};

    Tol3I0R = 10, Tol3I0A = 0;
    Tol3U0R = 10, Tol3U0A = 0;
    TolPhi = 10;
    KpMSZmin = 0.94, KpMSZmax = 0.99;
    Kp3I0min = 0.9, Kp3I0max = 0.99;
    Kp3U0min = 0.9, Kp3U0max = 0.99;
    KpPhi = 5;
    TolZOPR = 10, TolZOPA = 0;
    TolPRVVR = 10, TolPRVVA = 0;

    TestPlan.fill(false);
    // Through PlannedSteps the flags 0 to 7 give eight steps, in the order 0, 1, 2, 3, 6, 7, 8, 9.
    for (int k = 0; k <= 7; ++k) TestPlan[static_cast<size_t>(k)] = true;
    TypH = 1;
    TMSZ = 10;
    T3U0 = 10;
    T3I0 = 20;
    TI2 = 20;
    TIPRVV = 20;
    ValueBegin = ValueEnd = 0;
    TPauseStep = 3;
    dPhi = 1;
    TPausePOrgan = 0.1;
    SpareDouble = 5;

    // The overcurrent part as the MRZS test uses it.
    FaultType = 4;
    MaxTime = 35;
    Tolerance.CurrentPercent = 10;
    Tolerance.CurrentAbs = 0;
    // With both time percentages at 0, MrzsTimeTolerance returns the absolute values alone: 0.01 s
    // for a setting up to 5 s and 0.05 s above it.
    Tolerance.TimePercent = 0;
    Tolerance.TimeAbs = 0.01;
    Tolerance.TimeThreshold = 5;
    Tolerance.TimePercent2 = 0;
    Tolerance.TimeAbs2 = 0.05;
}

void TObjMRZC::SetMatrixSizes() {
    const TMrzsVariantInfo& v = MrzsVariant(Variant);
    const auto fit = [](TMrzsFlags& flags, int rows) {
        // Growing keeps the existing flags and adds false ones; shrinking drops the rows past the
        // new length for good.
        flags.resize(static_cast<size_t>(rows), false);
    };
    for (int i = 0; i < v.InputCount; ++i)
        fit(ReleIn[static_cast<size_t>(i)].Functions, v.InputRows);
    for (int i = 0; i < v.RelayCount; ++i)
        fit(ReleOut[static_cast<size_t>(i)].Functions, v.OutputRows);
    for (int i = 0; i < v.LedCount; ++i)
        fit(LampIndicate[static_cast<size_t>(i)].Functions, v.OutputRows);
    for (int i = 0; i < v.DefinedFunctionCount; ++i)
        for (int l = 0; l < v.OFuncLists; ++l)
            fit(OFunc[static_cast<size_t>(i)].Sources[static_cast<size_t>(l)], v.OFuncRows);
    // A row count of 0 leaves the flags at their present length instead of emptying them; the
    // recorder lists below follow the same rule.
    if (v.ButtonRows > 0)
        for (TFButtons& b : FButtons) fit(b.Functions, v.ButtonRows);
    if (v.RecorderRows > 0) {
        fit(AnalogRegistrator.Starts, v.RecorderRows);
        fit(DiscretRegistrator.Starts, v.RecorderRows);
    }
}

void TObjMRZC::ClearStepResults() {
    Results() = TMrzsStepResults{};
    // A sweep can start at 0 degrees, so a cleared 0 would look like a reading; -1 cannot.
    PhiTrip1 = PhiReturn1 = PhiTrip2 = PhiReturn2 = -1;
}

// ---- characteristic and fault regime
// -------------------------------------------------------------

void TObjMRZC::BuildCharacteristic() {
    // The stages are appended below, so without this a rebuild would leave the old ones in front
    // of the new.
    MTZCharacteristic.ClearStages();
    // Stage currents are multiples of the configuration's nominal current.
    const double iNom = NominalCurrent() > 0 ? NominalCurrent() : 1.0;
    const auto add = [&](double iSet, double tSet, std::unique_ptr<TDataParentHIT> curve) {
        auto stage = std::make_unique<TDataOneHIT>();
        stage->Active = true;
        // With a nominal current of 5 A, a setting of 10 A is stored as 2. A nominal current of 0
        // or less divides by 1 instead, which keeps the setting in amperes.
        stage->ISet = iSet / iNom;
        stage->TSet = tSet;
        stage->Curve = std::move(curve);
        MTZCharacteristic.Stages.push_back(std::move(stage));
    };
    // The order also decides which curve MrzsStageTolerance asks, since it stops at the first one:
    // stage III if it is on, otherwise II, otherwise I. With the protection off the list stays
    // empty and both tolerances are 0.
    if (EnabledMSZ) {
        if (MSZ3) add(Iust3, Tust3, std::make_unique<TDataHDeftime>("III"));
        if (MSZ2) {
            if (TypH2 == 1)
                add(Iust2, TUst2, std::make_unique<TDataHMRZS05M>("II"));
            else
                add(Iust2, TUst2, std::make_unique<TDataHDeftime>("II"));
        }
        if (MSZ1) add(Iust1, Tust1, std::make_unique<TDataHDeftime>("I"));
    }
    // Set even when no stage was added, so the base sees an empty characteristic and not an
    // earlier one. The pointer only borrows the member, which is why the destructor resets it.
    ActiveHIT = &MTZCharacteristic;
}

void TObjMRZC::BuildFaultDiagram() {
    TVectDiagramGeneral& r = FaultRegime;
    for (int k = 0; k < 3; ++k) {
        // At most one phase carries voltage, the one named by Chanal3U0. Its angle is 0, so
        // CurrentAngle is measured from that voltage.
        r.Phase(k).SetValue(Directional && k == Chanal3U0 ? PhaseVoltage : 0);
        r.Phase(k).SetAngle(0);
    }
    const double i = TestCurrent, phi = CurrentAngle;
    TVector& ia = r.Ia;
    TVector& ib = r.Ib;
    TVector& ic = r.Ic;
    const auto set = [](TVector& v, double value, double angle) {
        v.SetValue(value);
        v.SetAngle(angle);
    };
    switch (FaultType) {
        // Three equal currents 120 degrees apart; phi = 0 gives 0, -120 and 120 degrees.
        case 0:
            set(ia, i, phi);
            set(ib, i, phi - 120);
            set(ic, i, phi + 120);
            break;
        // Types 1 to 3 send the current out through one phase and back through another (A-B, B-C,
        // A-C), with the third phase at 0.
        case 1:
            set(ia, i, phi);
            set(ib, i, phi - 180);
            set(ic, 0, 0);
            break;
        // Ic is derived from the angle Ib holds, so Ib must be set first.
        case 2:
            set(ia, 0, 0);
            set(ib, i, phi);
            set(ic, i, ib.Angle - 180);
            break;
        case 3:
            set(ia, i, phi);
            set(ib, 0, 0);
            set(ic, i, phi - 180);
            break;
        case 4:
        case 5:
        case 6: {
            // Type 5 gives on = 1, so phase B alone carries the test current.
            const int on = FaultType - 4;
            set(ia, on == 0 ? i : 0, on == 0 ? phi : 0);
            set(ib, on == 1 ? i : 0, on == 1 ? phi : 0);
            set(ic, on == 2 ? i : 0, on == 2 ? phi : 0);
            break;
        }
        case 7: {
            // I1 = 1 A at 0 degrees and I2 = the step value: the value is the ratio I2 / I1.
            double a, pa, b, pb, c, pc;
            // A step value of 0.2 gives phase A 1 + 0.2 = 1.2 A and phases B and C about 0.92 A
            // each. CurrentAngle plays no part in this type.
            TVectDiagram::CalcPhasesFromSequence(1, 0, i, 0, 0, 0, a, pa, b, pb, c, pc);
            set(ia, a, pa);
            set(ib, b, pb);
            set(ic, c, pc);
            break;
        }
        // An unknown type keeps the currents of the previous regime, although the voltages above
        // have already been renewed.
        default:
            break;
    }
}

// ---- signal functions and matrices
// ---------------------------------------------------------------

void TObjMRZC::GetFunctionName(int function, std::string& text) {
    const TMrzsFunctionInfo* f = MrzsFunction(function);
    text = f ? f->Name : "";
}

uint16_t TObjMRZC::DeviceCodeFromFunction(int function) {
    const TMrzsFunctionInfo* f = MrzsFunction(function);
    return f ? f->DeviceCode : 0;
}

bool TObjMRZC::IsFunctionEnabled(int function) const {
    const TMrzsFunctionInfo* f = MrzsFunction(function);
    return f && GroupPresent(f->Group);
}

int TObjMRZC::CountInputFunctions(int index) const {
    return InRange(ReleIn, index) ? CountTrue(ReleIn[static_cast<size_t>(index)].Functions) : 0;
}
int TObjMRZC::CountOutputFunctions(int index) const {
    return InRange(ReleOut, index) ? CountTrue(ReleOut[static_cast<size_t>(index)].Functions) : 0;
}
int TObjMRZC::CountLampFunctions(int index) const {
    return InRange(LampIndicate, index)
               ? CountTrue(LampIndicate[static_cast<size_t>(index)].Functions)
               : 0;
}
int TObjMRZC::CountOFuncSources(int index) const {
    return InRange(OFunc, index) ? CountTrue(OFunc[static_cast<size_t>(index)].Sources[0]) : 0;
}
// This list and the third are sized only for a variant that has that many lists; an empty one
// counts 0.
int TObjMRZC::CountOFuncSources2(int index) const {
    return InRange(OFunc, index) ? CountTrue(OFunc[static_cast<size_t>(index)].Sources[1]) : 0;
}
int TObjMRZC::CountOFuncSources3(int index) const {
    return InRange(OFunc, index) ? CountTrue(OFunc[static_cast<size_t>(index)].Sources[2]) : 0;
}
int TObjMRZC::CountButtonFunctions(int index) const {
    return InRange(FButtons, index) ? CountTrue(FButtons[static_cast<size_t>(index)].Functions) : 0;
}
int TObjMRZC::CountAnalogRegSources() const {
    return CountTrue(AnalogRegistrator.Starts);
}
int TObjMRZC::CountDiscretRegSources() const {
    return CountTrue(DiscretRegistrator.Starts);
}

void TObjMRZC::ListOutputsWithFunction(int function, TOpenArrayInt& list) const {
    list.clear();
    // The row of a function depends on the variant's list, so the flag cannot be addressed by the
    // function number itself. A function the list lacks leaves the result empty.
    const int row = OutputFunctionRow(function);
    if (row < 0) return;
    for (int i = 0; i < MRZSRelayCount(Variant); ++i)
        if (Flag(ReleOut[static_cast<size_t>(i)].Functions, row)) list.push_back(i);
}

void TObjMRZC::ListInputsWithFunction(int function, TOpenArrayInt& list) const {
    list.clear();
    const int row = InputFunctionRow(function);
    if (row < 0) return;
    for (int i = 0; i < MRZSInputCount(Variant); ++i)
        if (Flag(ReleIn[static_cast<size_t>(i)].Functions, row)) list.push_back(i);
}

// ---- the step sequence
// -----------------------------------------------------------------------------

namespace {

/// The step kinds of a plan in the order of the run.
std::vector<TMRZCStepKind> PlannedSteps(const std::array<bool, kMrzsPlanFlagCount>& p) {
    std::vector<TMRZCStepKind> steps;
    const auto add = [&](bool on, std::initializer_list<TMRZCStepKind> kinds) {
        // Kinds given together stay adjacent, as 0 and 1 do, the rising and the falling ramp of
        // one test.
        if (on) steps.insert(steps.end(), kinds);
    };
    // Here a group flag and an item flag must both be set: p[0] alone gives no step, p[0] with
    // p[1] gives kinds 0 and 1.
    add(p[0] && p[1], {0, 1});
    add(p[0] && p[2], {2, 3});
    add(p[0] && p[21], {4, 5});
    add(p[3], {6});
    // The run follows the order of these lines, not the flag or kind numbers: flag 5 is asked
    // before flag 4, so kind 7 runs before kind 8.
    add(p[5], {7});
    add(p[4], {8});
    add(p[6] && p[7], {9});
    add(p[6] && p[8], {10});
    add(p[37], {37});
    add(p[9], {12, 13});
    add(p[10], {14, 15});
    add(p[11], {16});
    add(p[12] && p[14], {17});
    add(p[12] && p[15], {18});
    add(p[12] && p[13], {19});
    add(p[16], {20});
    add(p[23], {25});
    add(p[24], {26});
    add(p[25], {27});
    add(p[17] && p[18], {21});
    add(p[17] && p[19], {22});
    add(p[17] && p[22], {23});
    add(p[17] && p[20], {24});
    add(p[38], {38});
    add(p[26], {28});
    // Under group flag 27, flags 28 to 31 give kinds 29 to 32, one number higher; under group flag
    // 32 in the next line, flags 33 to 36 give kinds of the same number.
    for (int k = 0; k < 4; ++k) add(p[27] && p[static_cast<size_t>(28 + k)], {29 + k});
    for (int k = 0; k < 4; ++k) add(p[32] && p[static_cast<size_t>(33 + k)], {33 + k});
    return steps;
}

}  // namespace

void TObjMRZC::SelectStep() {
    // The sequence is expanded anew at each call, so a change of TestPlan during a run shifts
    // which kind a StepNumber stands for.
    const std::vector<TMRZCStepKind> steps = PlannedSteps(TestPlan);
    StepKind = StepNumber >= 0 && static_cast<size_t>(StepNumber) < steps.size()
                   ? steps[static_cast<size_t>(StepNumber)]
                   : -1;
}

std::vector<TMRZCStepKind> TObjMRZC::PlannedStepKinds() const {
    return PlannedSteps(TestPlan);
}

int TObjMRZC::CountPlannedSteps() const {
    return static_cast<int>(PlannedSteps(TestPlan).size());
}

double TObjMRZC::GetStepTime() const {
    const TMrzsStepKindInfo* s = MrzsStepKind(StepKind);
    // PlannedSteps never yields kind 11; it has no time limit whatever its table entry says, and
    // SetStepOutput gives it no start output either.
    if (!s || StepKind == 11) return 0;
    switch (s->Time) {
        case TMrzsStepTime::Fixed:
            return s->Seconds;
        case TMrzsStepTime::TMSZ:
            return TMSZ;
        case TMrzsStepTime::MaxTime:
            return MaxTime;
        case TMrzsStepTime::Tust1Plus:
            // The limit moves with the relay's setting: Tust1 = 2 s and a table entry of 3 s allow
            // the step 5 s.
            return Tust1 + s->Seconds;
        case TMrzsStepTime::TUst2Plus:
            return TUst2 + s->Seconds;
        case TMrzsStepTime::T3I0:
            return T3I0;
        case TMrzsStepTime::T3U0:
            return T3U0;
        case TMrzsStepTime::TPausePOrgan:
            return TPausePOrgan;
        case TMrzsStepTime::Tust3I0Plus:
            return Tust3I0 + s->Seconds;
        case TMrzsStepTime::Reclose:
            return Variant == kMrzsVariant05L ? 28 : 67;
        case TMrzsStepTime::TI2:
            return TI2;
        case TMrzsStepTime::TustZOPPlus:
            return TustZOP + s->Seconds;
        case TMrzsStepTime::TIPRVV:
            return TIPRVV;
    }
    return 0;
}

void TObjMRZC::GetStepName(std::string& text) const {
    const TMrzsStepKindInfo* s = MrzsStepKind(StepKind);
    text = s ? s->Name : "";
}

namespace {

// Together with IsAngleKind this sorts the kinds into three groups. A kind in neither set is
// treated as a current step, so a new voltage or angle kind has to be entered here to get the
// right prefix, unit and output.
bool IsVoltageKind(TMRZCStepKind k) {
    return k == 14 || k == 15 || k == 18;
}
bool IsAngleKind(TMRZCStepKind k) {
    return k == 16 || k == 19 || k == 20;
}

}  // namespace

void TObjMRZC::GetStepValuePrefix(std::string& text) const {
    text = IsVoltageKind(StepKind) ? "U=" : IsAngleKind(StepKind) ? "Phi=" : "I=";
}

void TObjMRZC::GetStepValueUnit(std::string& text) const {
    text = IsVoltageKind(StepKind) ? "В" : IsAngleKind(StepKind) ? "°" : "А";
}

void TObjMRZC::GetWatchedInputs(TOpenArrayInt& list) const {
    list.clear();
    const TMrzsStepKindInfo* s = MrzsStepKind(StepKind);
    if (!s) return;
    std::vector<int> functions;
    // A kind with a phase-dependent pair watches one function in phase 1 and the other in every
    // other phase, so the list must be fetched again when StepPhase changes.
    if (s->WatchedPhase1 >= 0)
        functions.push_back(StepPhase == 1 ? s->WatchedPhase1 : s->WatchedPhase2);
    else
        for (int8_t f : s->Watched)
            if (f >= 0) functions.push_back(f);
    TOpenArrayInt outputs;
    for (int f : functions) {
        ListOutputsWithFunction(f, outputs);
        // From function to relay output to tester input: outputs 0 and 2 with BIOut beginning 0,
        // 1, 5 give the inputs 0 and 5.
        for (int i : outputs) AppendOnce(list, BIOut[static_cast<size_t>(i)]);
    }
}

void TObjMRZC::GetDrivenOutputs(TOpenArrayInt& list) const {
    list.clear();
    const TMrzsStepKindInfo* s = MrzsStepKind(StepKind);
    // A negative Driven means the step drives no relay input, and the list stays empty.
    if (!s || s->Driven < 0) return;
    TOpenArrayInt inputs;
    ListInputsWithFunction(s->Driven, inputs);
    for (int i : inputs) AppendOnce(list, BinarOutTester[static_cast<size_t>(i)].BinarOut);
}

// ---- the step output
// -------------------------------------------------------------------------------

double TObjMRZC::StepRiseTime() const {
    // These kinds must match the rising and falling sets in SetStepOutput. A ramp missing here
    // would get the time 0 and jump to its end value at the first tick.
    switch (StepKind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            return TMSZ;
        case 12:
        case 13:
            return T3I0;
        case 14:
        case 15:
            return T3U0;
        case 25:
            return TI2;
        case 28:
            return TIPRVV;
        default:
            return 0;
    }
}

void TObjMRZC::SetStepOutput(bool keepAngle, int phase, double dt, double elapsed) {
    // Saved before anything changes, so ValuePrev is the value in force up to this call, even for
    // an unknown kind.
    ValuePrev = ValueNow;
    if (keepAngle) AngleKept = CurrentAngle;
    const TMRZCStepKind k = StepKind;
    const TMrzsStepKindInfo* s = MrzsStepKind(k);
    if (!s) return;
    // Phases 1 to 4 set the output once and return; only phase 5 leaves the switch for the tick
    // code below it.
    switch (phase) {
        case 1: {
            if (k == 11) return;
            switch (s->Start) {
                case TMrzsStart::IBegin:
                case TMrzsStart::IEnd:
                    Directional = false;
                    PhaseVoltage = 0;
                    ValueNow = s->Start == TMrzsStart::IBegin ? ValueBegin : ValueEnd;
                    TestCurrent = ValueNow;
                    CurrentAngle = 0;
                    break;
                case TMrzsStart::UBegin:
                case TMrzsStart::UEnd:
                    // Without this flag BuildFaultDiagram would output 0 V in place of
                    // PhaseVoltage.
                    Directional = true;
                    TestCurrent = 0;
                    ValueNow = s->Start == TMrzsStart::UBegin ? ValueBegin : ValueEnd;
                    PhaseVoltage = ValueNow;
                    break;
                case TMrzsStart::Directional:
                case TMrzsStart::Sweep:
                    Directional = true;
                    // Voltage and current both stand 20 % above their settings, so that the angle
                    // decides: Ust3U0 = 10 V gives 12 V.
                    PhaseVoltage = 1.2 * Ust3U0;
                    TestCurrent = 1.2 * Iust3I0;
                    if (s->Start == TMrzsStart::Directional) {
                        CurrentAngle = DirectNZZ == 0 ? 90 : 270;
                    } else {
                        // SweepDir 1 counts up from 0 degrees, any other value down from 360; the
                        // tick code uses the same test for the sign of its step.
                        CurrentAngle = SweepDir == 1 ? 0 : 360;
                        // Clears what an earlier sweep left: the part step already accumulated and
                        // both event angles, where -1 cannot be taken for an event at 0 degrees.
                        PhiAccum = 0;
                        PhiEvent1 = PhiEvent2 = -1;
                    }
                    ValueNow = CurrentAngle;
                    break;
                case TMrzsStart::None:
                    Directional = false;
                    PhaseVoltage = ValueNow = TestCurrent = CurrentAngle = 0;
                    break;
            }
            return;
        }
        case 2:
            ValueNow = 0;
            // Only what the step varies is removed: a voltage step loses its voltage, a current
            // step its current, an angle step both along with the angle. Kind 11 keeps its output.
            if (IsVoltageKind(k))
                PhaseVoltage = 0;
            else if (IsAngleKind(k))
                PhaseVoltage = TestCurrent = CurrentAngle = 0;
            else if (k != 11)
                TestCurrent = 0;
            return;
        case 3:
        case 4:
            ValueNow = phase == 3 ? ValueBegin : ValueEnd;
            if (IsVoltageKind(k)) {
                PhaseVoltage = ValueNow;
            } else if (k == 24) {
                // Kind 24 goes to zero in both jump phases, whatever the two ends are.
                ValueNow = TestCurrent = 0;
            } else if (!(k == 11 || k == 16 || k == 19 || k == 20 || (k == 27 && phase == 4))) {
                // The kinds excluded above, including kind 27 at the high end, record the new
                // ValueNow but keep the current they have.
                TestCurrent = ValueNow;
            }
            return;
        case 5:
            break;
        default:
            return;
    }

    // One tick.
    if (k == 16) {
        // A pause per angle step of 0 or less steps at every tick.
        PhiAccum =
            TPausePOrgan > 0 && std::isfinite(dt) ? PhiAccum + dPhi * dt / TPausePOrgan : dPhi;
        // With dPhi = 1, a pause of 0.1 s and ticks of 0.03 s, each tick adds 0.3, so the angle
        // moves on the fourth. The surplus of 0.2 is dropped, and a long tick still moves the
        // angle by one step only.
        if (PhiAccum >= dPhi) {
            CurrentAngle += SweepDir == 1 ? dPhi : -dPhi;
            ValueNow = CurrentAngle;
            PhiAccum = 0;
        }
        // Returns before the limits below, which would write the angle into TestCurrent.
        return;
    }
    const double t = StepRiseTime();
    const bool rising = k == 0 || k == 2 || k == 4 || k == 12 || k == 14 || k == 25 || k == 28;
    const bool falling = k == 1 || k == 3 || k == 5 || k == 13 || k == 15;
    if (rising || falling) {
        // A falling ramp runs the same span backwards, from ValueEnd to ValueBegin.
        const double from = rising ? ValueBegin : ValueEnd;
        const double to = rising ? ValueEnd : ValueBegin;
        if (TypH != 0) {
            TChangeStep = t;
            // Worked out from the elapsed time and not added up tick by tick, so uneven ticks
            // cause no drift. From 0 to 10 A in 10 s, 4 s gives 4 A. Nothing stops the ramp at its
            // end value: 11 s gives 11 A, until the device range limits it.
            ValueNow = t > 0 ? from + (to - from) * elapsed / t : to;
        } else {
            TChangeStep = t / 4;
            // A tick of no time changes nothing (two ticks at the same instant).
            if (dt > 0 && std::isfinite(dt)) {
                const double kk = TChangeStep / dt;
                // Each tick closes 1 / (kk + 1) of the remaining gap, an exponential approach with
                // a quarter of the ramp time as its time constant. A 10 s ramp with 0.1 s ticks
                // has kk = 25, so a tick closes 1/26, and about 2 % of the span is still left
                // after 10 s.
                ValueNow = (kk * ValueNow + to) / (kk + 1);
            }
        }
    }
    // The negated comparison also turns NaN into 0, which a plain test for less than 0 would let
    // through.
    if (!(ValueNow >= 0)) ValueNow = 0;
    if (k == 14 || k == 15) {
        // ValueNow itself is cut, not just the output, so the recorded value matches what is set;
        // the non-linear law then continues from the cut value.
        ValueNow = std::min(ValueNow, DeviceRangeTable.UMaxAC);
        PhaseVoltage = ValueNow;
    } else {
        ValueNow = std::min(ValueNow, DeviceRangeTable.IMaxAC);
        TestCurrent = ValueNow;
    }
}

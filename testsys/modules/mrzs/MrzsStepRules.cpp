/*
 * Decides, for each step kind of an automatic relay test, which protection switches of the object
 * go off or back on, and collects the numbers of the registers affected. TMrzsRunSwitches carries
 * the state between steps: the switch values at the start of the run and a mark for each switch
 * the run has turned off. Start has to run first, because switching back on and the final restore
 * both read that snapshot. MrzsPrepareStep then changes the object and the marks and returns a
 * register queue, so its result depends on the steps before it. MrzsRestoreSwitches ends the run
 * by putting the snapshot back and clearing the marks.
 */
#include "testsys/modules/mrzs/MrzsStepRules.h"

#include <algorithm>

#include "testsys/modules/mrzs/ObjMRZC.h"

// Has to copy the same fields as ApplyMrzsSwitches: a switch copied in only one of the two would
// not come back after the run. The binary inputs are not part of this copy; ACHRInputs keeps track
// of them.
TMrzsSwitches MrzsSwitchesOf(const TObjMRZC& o) {
    TMrzsSwitches s;
    s.MSZ1 = o.MSZ1;
    s.MSZ2 = o.MSZ2;
    s.MSZ3 = o.MSZ3;
    s.PryscorenaMSZ2 = o.PryscorenaMSZ2;
    s.PryscorenaMSZ2_KZ = o.PryscorenaMSZ2_KZ;
    s.On3I0 = o.On3I0;
    s.On3U0 = o.On3U0;
    s.PuskMSZ1 = o.PuskMSZ1;
    s.PuskMSZ2 = o.PuskMSZ2;
    s.PuskMSZ3 = o.PuskMSZ3;
    s.APVOn = o.APVOn;
    s.ZOPOn = o.ZOPOn;
    s.ACHR_CHAPVOn = o.ACHR_CHAPVOn;
    s.PRVVOn = o.PRVVOn;
    return s;
}

void ApplyMrzsSwitches(TObjMRZC& o, const TMrzsSwitches& s) {
    o.MSZ1 = s.MSZ1;
    o.MSZ2 = s.MSZ2;
    o.MSZ3 = s.MSZ3;
    o.PryscorenaMSZ2 = s.PryscorenaMSZ2;
    o.PryscorenaMSZ2_KZ = s.PryscorenaMSZ2_KZ;
    o.On3I0 = s.On3I0;
    o.On3U0 = s.On3U0;
    o.PuskMSZ1 = s.PuskMSZ1;
    o.PuskMSZ2 = s.PuskMSZ2;
    o.PuskMSZ3 = s.PuskMSZ3;
    o.APVOn = s.APVOn;
    o.ZOPOn = s.ZOPOn;
    o.ACHR_CHAPVOn = s.ACHR_CHAPVOn;
    o.PRVVOn = s.PRVVOn;
}

// Marks left from an earlier run would make Off skip switches that are on again, so they are
// cleared together with the new snapshot.
void TMrzsRunSwitches::Start(const TObjMRZC& o) {
    Saved = MrzsSwitchesOf(o);
    SwitchedOff.fill(false);
    ACHRInputs.clear();
}

std::vector<std::string> TMrzsRunSwitches::StillOff() const {
    // Indexed by the same number as SwitchedOff, so the order has to follow the TMrzsSwitched
    // values. If kMrzsSwitchedCount grew without a new name here, the last entry would be a null
    // pointer, which std::string must not be built from.
    static constexpr const char* kNames[kMrzsSwitchedCount] = {"МТЗ 1-я ступень",
                                                               "МТЗ 2-я ступень",
                                                               "МТЗ 3-я ступень",
                                                               "Ускоренная МТЗ-2",
                                                               "Ускорение МТЗ-2",
                                                               "ЗЗ по 3I0",
                                                               "ЗЗ по 3U0",
                                                               "АПВ",
                                                               "ЗОП",
                                                               "УРОВ",
                                                               "АЧР / ЧАПВ на дискретных входах"};
    std::vector<std::string> names;
    for (int k = 0; k < kMrzsSwitchedCount; ++k)
        if (SwitchedOff[size_t(k)]) names.push_back(kNames[k]);
    return names;
}

// The ranges have to cover each kind that has a case in Rules05L or Rules05M, because
// MrzsPrepareStep returns before the rules when this is false. For example, kind 23 is handled on
// the MRZS-05L but gives false on the other variant, while kind 14 is the reverse.
bool MrzsStepRewritesRelay(int variant, TMRZCStepKind k) {
    if (variant == kMrzsVariant05L)
        return (k >= 0 && k <= 10) || k == 12 || k == 13 || k == 17 || (k >= 20 && k <= 38);
    return (k >= 0 && k <= 3) || (k >= 6 && k <= 10) || (k >= 12 && k <= 22) || k == 24;
}

namespace {

/// The rules of one step: "off" and "back on" of the switches, and the queue they fill.
class TRules {
public:
    // Holds references, so the rules change the caller's object and run state directly; only the
    // queue belongs to this instance and starts empty for each step.
    TRules(TObjMRZC& o, TMrzsRunSwitches& s, bool firmware51)
        : o_(o), s_(s), l_(o.Variant == kMrzsVariant05L), firmware51_(firmware51) {}

    std::vector<uint16_t> Queue;

    /// Off: the first time in the run the switch goes to 0 and its register is queued.
    void Off(TMrzsSwitched sw, bool present = true) {
        // The mark decides, not the switch's present value. A switch that was already off at the
        // start is therefore marked and its register queued once, and BackOn later leaves it off
        // because the snapshot says so.
        if (!present || s_.SwitchedOff[size_t(sw)]) return;
        Field(sw) = false;
        s_.SwitchedOff[size_t(sw)] = true;
        Add(Register(sw));
    }
    /// Back on: a switch the run turned off goes to 1 again when it was on at the start.
    void BackOn(TMrzsSwitched sw, bool present = true) {
        // A switch without a mark is left alone and queues nothing, so a step may ask for its own
        // function without knowing what ran before.
        if (!present || !s_.SwitchedOff[size_t(sw)] || !Saved(sw)) return;
        Field(sw) = true;
        s_.SwitchedOff[size_t(sw)] = false;
        Add(Register(sw));
    }

    // Groups of the MRZS-05L.
    void A() {
        Off(swOn3I0, o_.NZZ);
        Off(swZOPOn, o_.ZOP);
    }
    void B() { Off(swAPVOn, o_.APV); }
    void P() { Off(swPRVVOn, o_.PRVV); }
    void E() {
        // Without the МТЗ the stage switches stay untouched and register 550 is not queued from
        // here.
        if (!o_.EnabledMSZ) return;
        Off(swMSZ1);
        Off(swMSZ2);
        Off(swMSZ3);
    }
    /// Stage n back on and the other two off (when the МТЗ is present).
    void OnlyStage(int n) {
        if (!o_.EnabledMSZ) return;
        const TMrzsSwitched stages[3] = {swMSZ1, swMSZ2, swMSZ3};
        // With n = 1, stages 1 and 3 go off and stage 2 comes back on, provided it was on at the
        // start of the run.
        for (int k = 0; k < 3; ++k)
            if (k != n) Off(stages[k]);
        BackOn(stages[n]);
    }

    /// The MRZS-05M's direct sets of the reclose steps 21 and 22, with their registers.
    void RecloseStage05M(int n) {
        // Step 21 passes n = 0 and step 22 passes n = 1. The chosen stage takes its value from the
        // snapshot, so a stage that was off at the start stays off during its own step, and the
        // four registers are queued on each call.
        o_.MSZ1 = n == 0 && s_.Saved.MSZ1;
        o_.MSZ2 = n == 1 && s_.Saved.MSZ2;
        o_.PuskMSZ1 = n == 0 && s_.Saved.PuskMSZ1;
        o_.PuskMSZ2 = n == 1 && s_.Saved.PuskMSZ2;
        for (uint16_t r : {75, 76, 82, 83}) Add(r);
    }

    /// "АЧР / ЧАПВ" off every binary input that has it, once per run (MRZS-05M).
    void RemoveACHR() {
        if (s_.SwitchedOff[swACHR]) return;
        // A negative row means there is no such function among the input functions; nothing is
        // marked then, and RestoreACHR will do nothing either.
        const int row = o_.InputFunctionRow(9);
        if (row < 0) return;
        s_.ACHRInputs.clear();
        for (int i = 0; i < MRZSInputCount(o_.Variant); ++i) {
            TMrzsFlags& f = o_.ReleIn[size_t(i)].Functions;
            if (size_t(row) < f.size() && f[size_t(row)]) s_.ACHRInputs.push_back(i);
        }
        // Leaving before the mark is set keeps the six input registers out of the queue when no
        // input had the function.
        if (s_.ACHRInputs.empty()) return;
        s_.SwitchedOff[swACHR] = true;
        for (int i : s_.ACHRInputs) o_.ReleIn[size_t(i)].Functions[size_t(row)] = false;
        for (uint16_t r = 256; r <= 261; ++r) Add(r);
    }
    // Sets the flag only on the inputs recorded by RemoveACHR, so an input that never had the
    // function does not gain it.
    void RestoreACHR() {
        if (!s_.SwitchedOff[swACHR]) return;
        const int row = o_.InputFunctionRow(9);
        for (int i : s_.ACHRInputs) {
            TMrzsFlags& f = o_.ReleIn[size_t(i)].Functions;
            if (row >= 0 && size_t(row) < f.size()) f[size_t(row)] = true;
        }
        s_.SwitchedOff[swACHR] = false;
        for (uint16_t r = 256; r <= 261; ++r) Add(r);
    }

    // Keeps the order of first use and drops repeats, which matters on the MRZS-05L, where several
    // switches share register 550.
    void Add(uint16_t reg) {
        if (std::find(Queue.begin(), Queue.end(), reg) == Queue.end()) Queue.push_back(reg);
    }

private:
    // swACHR has no bool of its own and would end up at PRVVOn through the default, so it must not
    // be passed to Off or BackOn; RemoveACHR and RestoreACHR handle it.
    bool& Field(TMrzsSwitched sw) {
        switch (sw) {
            case swMSZ1:
                return o_.MSZ1;
            case swMSZ2:
                return o_.MSZ2;
            case swMSZ3:
                return o_.MSZ3;
            case swPryscorena:
                return o_.PryscorenaMSZ2;
            case swPryscorenaKZ:
                return o_.PryscorenaMSZ2_KZ;
            case swOn3I0:
                return o_.On3I0;
            case swOn3U0:
                return o_.On3U0;
            case swAPVOn:
                return o_.APVOn;
            case swZOPOn:
                return o_.ZOPOn;
            case swPRVVOn:
            default:
                return o_.PRVVOn;
        }
    }
    bool Saved(TMrzsSwitched sw) const {
        const TMrzsSwitches& v = s_.Saved;
        switch (sw) {
            case swMSZ1:
                return v.MSZ1;
            case swMSZ2:
                return v.MSZ2;
            case swMSZ3:
                return v.MSZ3;
            case swPryscorena:
                return v.PryscorenaMSZ2;
            case swPryscorenaKZ:
                return v.PryscorenaMSZ2_KZ;
            case swOn3I0:
                return v.On3I0;
            case swOn3U0:
                return v.On3U0;
            case swAPVOn:
                return v.APVOn;
            case swZOPOn:
                return v.ZOPOn;
            case swPRVVOn:
                return v.PRVVOn;
            default:
                return false;
        }
    }
    // The defaults are only right for the switches the rules of that variant use: Rules05L never
    // passes swOn3U0, and Rules05M never passes swMSZ3, swZOPOn or swPRVVOn. A new rule using one
    // of them needs its own case here first.
    uint16_t Register(TMrzsSwitched sw) const {
        if (l_) {
            switch (sw) {
                case swOn3I0:
                    return 552;
                case swZOPOn:
                    return 553;
                case swAPVOn:
                    return 557;
                case swPRVVOn:
                    return 558;
                default:
                    return 550;  // the stage and acceleration switches share one register
            }
        }
        switch (sw) {
            case swMSZ1:
                return 75;
            case swMSZ2:
                return 76;
            case swPryscorenaKZ:
                return 77;
            case swPryscorena:
                return 78;
            case swOn3I0:
                return firmware51_ ? 106 : 80;
            case swOn3U0:
                return 107;
            case swAPVOn:
            default:
                return 81;
        }
    }

    TObjMRZC& o_;
    TMrzsRunSwitches& s_;
    bool l_;
    bool firmware51_;
};

void Rules05L(TRules& r, const TObjMRZC& o, TMRZCStepKind k) {
    const bool msz = o.EnabledMSZ;
    switch (k) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            // The stage switches are left as they are; only the other functions go off.
            r.A(), r.B(), r.P();
            break;
        case 6:
            if (msz) r.Off(swPryscorena), r.Off(swPryscorenaKZ);
            r.A(), r.B(), r.P();
            break;
        case 7:
            // Leaves one acceleration and stage 2 as they stand. As the first step of a run with
            // every function present, this queues 550, 552, 553, 557, 558; repeating the step
            // queues nothing, since the marks are already set.
            if (msz) r.Off(swPryscorena), r.BackOn(swPryscorenaKZ), r.Off(swMSZ1), r.Off(swMSZ3);
            r.A(), r.B(), r.P();
            break;
        case 8:
            if (msz) r.Off(swPryscorenaKZ), r.BackOn(swPryscorena), r.Off(swMSZ1), r.Off(swMSZ3);
            r.A(), r.B(), r.P();
            break;
        case 9:
            r.A(), r.B(), r.P();
            if (msz) r.Off(swMSZ3), r.Off(swMSZ2), r.BackOn(swMSZ1);
            break;
        case 37:
            r.A(), r.B(), r.P();
            if (msz) r.Off(swMSZ3), r.Off(swMSZ1), r.BackOn(swMSZ2);
            break;
        case 12:
        case 13:
        case 17:
            r.E();
            r.BackOn(swOn3I0, o.NZZ);
            r.Off(swZOPOn, o.ZOP);
            r.B(), r.P();
            break;
        case 21:
        case 22:
        case 23:
            r.A(), r.P();
            r.BackOn(swAPVOn, o.APV);
            // Kinds 21, 22 and 23 select stages 0, 1 and 2.
            r.OnlyStage(k - 21);
            break;
        case 24:
            r.BackOn(swAPVOn, o.APV);
            r.E(), r.A(), r.P();
            break;
        case 25:
        case 26:
        case 27:
            r.E();
            r.Off(swOn3I0, o.NZZ);
            r.B(), r.P();
            r.BackOn(swZOPOn, o.ZOP);
            break;
        case 28:
            r.E();
            r.Off(swOn3I0, o.NZZ);
            r.B();
            r.Off(swZOPOn, o.ZOP);
            r.BackOn(swPRVVOn, o.PRVV);
            break;
        case 29:
        case 30:
        case 31:
        case 33:
        case 34:
        case 35:
            r.A(), r.B();
            r.BackOn(swPRVVOn, o.PRVV);
            // Kinds 29 to 31 give 0 to 2, and 33 to 35 give 0 to 2 again, as (33 - 29) % 4 = 0.
            // Kinds 32 and 36 would give 3, which is no stage, so they have their own case that
            // turns all stages off.
            r.OnlyStage((k - 29) % 4);
            break;
        case 32:
        case 36:
            r.BackOn(swPRVVOn, o.PRVV);
            r.B(), r.E();
            r.Off(swOn3I0, o.NZZ);
            r.Off(swZOPOn, o.ZOP);
            break;
        case 38:
            r.A(), r.P();
            r.BackOn(swAPVOn, o.APV);
            break;
        default:  // 10 and 20: the MRZS-05L has neither function
            break;
    }
}

// Unlike Rules05L, this passes no presence flags, so a switch is marked and queued even if its
// function is not in use.
void Rules05M(TRules& r, TMRZCStepKind k, bool firmware51) {
    switch (k) {
        case 0:
        case 1:
        case 2:
        case 3:
            r.Off(swOn3I0), r.Off(swAPVOn);
            break;
        case 6:
            r.Off(swPryscorena), r.Off(swPryscorenaKZ), r.Off(swOn3I0), r.Off(swAPVOn);
            break;
        case 7:
            r.Off(swPryscorena), r.BackOn(swPryscorenaKZ), r.Off(swMSZ1), r.Off(swOn3I0),
                r.Off(swAPVOn);
            break;
        case 8:
            r.Off(swPryscorenaKZ), r.BackOn(swPryscorena), r.Off(swMSZ1), r.Off(swOn3I0),
                r.Off(swAPVOn);
            break;
        case 9:
            r.Off(swOn3I0), r.Off(swAPVOn), r.Off(swMSZ2), r.BackOn(swMSZ1);
            break;
        case 10:
            r.Off(swOn3I0), r.Off(swAPVOn), r.Off(swMSZ1), r.BackOn(swMSZ2);
            break;
        case 12:
        case 13:
        case 17:
            r.Off(swMSZ1), r.Off(swMSZ2), r.BackOn(swOn3I0), r.Off(swAPVOn);
            break;
        case 14:
        case 15:
        case 18:
            // Register 107 belongs to firmware 5.1 here, so swOn3U0 is touched only behind this
            // flag.
            if (firmware51) r.BackOn(swOn3U0);
            r.Off(swAPVOn);
            break;
        case 16:
        case 19:
        case 20:
            r.Off(swMSZ1), r.Off(swMSZ2), r.Off(swOn3I0);
            if (firmware51) r.Off(swOn3U0);
            r.Off(swAPVOn);
            break;
        case 21:
        case 22:
            // The function stays off the inputs through steps 21 and 22, until step 24 or the
            // final restore gives it back.
            r.RemoveACHR();
            r.BackOn(swAPVOn);
            r.Off(swOn3I0);
            r.RecloseStage05M(k - 21);
            break;
        case 24:
            r.BackOn(swAPVOn);
            r.RestoreACHR();
            break;
        default:
            break;
    }
}

}  // namespace

// An empty result means either a kind that does not rewrite the relay or a step whose switches
// already stand as needed; MrzsStepRewritesRelay tells the two apart.
std::vector<uint16_t> MrzsPrepareStep(TObjMRZC& o, TMrzsRunSwitches& s, TMRZCStepKind kind,
                                      bool firmware51) {
    TRules r(o, s, firmware51);
    if (!MrzsStepRewritesRelay(o.Variant, kind)) return {};
    if (o.Variant == kMrzsVariant05L)
        Rules05L(r, o, kind);
    else
        Rules05M(r, kind, firmware51);
    return r.Queue;
}

std::vector<uint16_t> MrzsRestoreSwitches(TObjMRZC& o, TMrzsRunSwitches& s, bool firmware51) {
    ApplyMrzsSwitches(o, s.Saved);
    TRules r(o, s, firmware51);
    // Has to come before the marks are cleared, since RestoreACHR does nothing without its mark.
    // The registers it queues in r are not used; the list below contains 256 to 261 in any case.
    if (o.Variant == kMrzsVariant05M) r.RestoreACHR();
    s.SwitchedOff.fill(false);
    if (o.Variant == kMrzsVariant05L) {
        // Built from the presence flags, not from what the run changed. With only the МТЗ and АПВ
        // present the list is 560, 550, 557.
        std::vector<uint16_t> q = {560};
        if (o.EnabledMSZ) q.push_back(550);
        if (o.NZZ) q.push_back(552);
        if (o.ZOP) q.push_back(553);
        if (o.ACHR_CHAPV) q.push_back(554);
        if (o.APV) q.push_back(557);
        if (o.PRVV) q.push_back(558);
        return q;
    }
    // The 3I0 switch is in register 80 without firmware 5.1 and in 106 with it, matching Register.
    // That makes 14 registers without it and 15 with it, where 107 is added too.
    std::vector<uint16_t> q = {75, 76, 77, 78};
    if (!firmware51) q.push_back(80);
    for (uint16_t reg : {81, 82, 83}) q.push_back(reg);
    if (firmware51) q.push_back(106), q.push_back(107);
    for (uint16_t reg = 256; reg <= 261; ++reg) q.push_back(reg);
    return q;
}

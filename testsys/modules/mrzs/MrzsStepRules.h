#pragma once
// How the automatic MRZS test rewrites the relay's own protection switches so that only the
// protection under test can act in a step, and how it writes them back at the end of the run.
// Pure functions on the object: they change its switches and give the relay registers to
// write, in order (each once).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testsys/modules/mrzs/MrzsTables.h"

class TObjMRZC;

/// The 14 protection switches the run notes at its start and puts back at its end.
struct TMrzsSwitches {
    bool MSZ1 = false, MSZ2 = false, MSZ3 = false;
    bool PryscorenaMSZ2 = false, PryscorenaMSZ2_KZ = false;
    bool On3I0 = false, On3U0 = false;
    bool PuskMSZ1 = false, PuskMSZ2 = false, PuskMSZ3 = false;
    bool APVOn = false, ZOPOn = false, ACHR_CHAPVOn = false, PRVVOn = false;
    friend bool operator==(const TMrzsSwitches&, const TMrzsSwitches&) = default;
};

TMrzsSwitches MrzsSwitchesOf(const TObjMRZC& o);
void ApplyMrzsSwitches(TObjMRZC& o, const TMrzsSwitches& s);

/// What the run may switch off in the relay.
enum TMrzsSwitched : int {
    swMSZ1,
    swMSZ2,
    swMSZ3,
    swPryscorena,
    swPryscorenaKZ,
    swOn3I0,
    swOn3U0,
    swAPVOn,
    swZOPOn,
    swPRVVOn,
    swACHR,  ///< "АЧР / ЧАПВ" removed from the binary inputs (MRZS-05M)
    kMrzsSwitchedCount
};

/// The run's record of what it changed in the relay.
struct TMrzsRunSwitches {
    TMrzsSwitches Saved;
    std::array<bool, kMrzsSwitchedCount> SwitchedOff{};
    std::vector<int> ACHRInputs;  ///< inputs from which "АЧР / ЧАПВ" was removed

    /// A new run: the object's switches noted, nothing switched off.
    void Start(const TObjMRZC& o);
    /// The functions still switched off in the relay (their names, for a message).
    std::vector<std::string> StillOff() const;
};

/// Whether the step kind rewrites the relay before it runs.
bool MrzsStepRewritesRelay(int variant, TMRZCStepKind kind);

/// Applies the kind's rules to the object and returns the registers to write, in order.
std::vector<uint16_t> MrzsPrepareStep(TObjMRZC& o, TMrzsRunSwitches& s, TMRZCStepKind kind,
                                      bool firmware51);

/// The end of the run: the noted switches back into the object, "АЧР / ЧАПВ" back on its
/// inputs, the switched-off flags cleared; returns the registers that restore the relay.
std::vector<uint16_t> MrzsRestoreSwitches(TObjMRZC& o, TMrzsRunSwitches& s, bool firmware51);

#pragma once
// The test object of the MRZS module: an overcurrent test object (its configuration, fault
// regime, tolerances, fault type, test points) with the settings of an MRZS-05M or MRZS-05L
// relay (MrzsDeviceSettings.h), the wiring between the relay and the test set, the test plan of
// the automatic test with its tolerances, change laws and times, the step results
// (MrzsStepResults.h) and the run state that steers the step sequence.
//
// Files: .mrz (MRZS-05M) and .mrl (MRZS-05L), the overcurrent body first (MrzsFile.cpp).
// Protocol: one page per object (MrzsReport.cpp). Relay registers: MrzsRegisters.h.
//
// Quantities: currents in A, voltages in V, angles in degrees, times in s. Binary inputs and
// outputs of the test set are numbered from 0.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testsys/modules/mrzs/MrzsDeviceSettings.h"
#include "testsys/modules/mrzs/MrzsStepResults.h"
#include "testsys/modules/mrzs/MrzsTables.h"
#include "testsys/modules/relays/ObjOvercurrent.h"

/// A list of numbers returned by the wiring operations.
using TOpenArrayInt = std::vector<int>;

/// Texts of the file errors (followed by " <file>!").
inline constexpr const char* kMrzsReadErrorText = "Ошибка чтения данных МРЗС";
inline constexpr const char* kMrzsWriteErrorText = "Ошибка записи данных МРЗС";

/// The header constants: "MRZ" "V1.22" "Data of МРЗС-05М" and "MRL" "V1.27" "Data of МРЗС-05Л".
const TDataFileHeader& MrzsHeader05M();
const TDataFileHeader& MrzsHeader05L();

/// For binary input i: the tester binary output that drives it and the tester binary input
/// wired in parallel with it.
struct TBinarOutTester {
    int32_t BinarOut = 0;
    int32_t BinarInParOut = 0;
    friend bool operator==(const TBinarOutTester&, const TBinarOutTester&) = default;
};

class TObjMRZC : public TObjOvercurrent, public TMrzsDeviceSettings, public TMrzsStepResults {
public:
    /// A new object of the variant (0 MRZS-05M, 1 MRZS-05L) with its defaults and its matrices
    /// sized; the characteristic is built from the stages.
    explicit TObjMRZC(int variant = kMrzsVariant05M);
    ~TObjMRZC() override;

    /// The header constant of the variant.
    static const TDataFileHeader& Header(int variant);

    TMrzsDeviceSettings& Device() { return *this; }
    const TMrzsDeviceSettings& Device() const { return *this; }
    TMrzsStepResults& Results() { return *this; }
    const TMrzsStepResults& Results() const { return *this; }

    // ---- identity and wiring ----
    int32_t SavedTypKZ = 0;  ///< the user's fault type while the negative-sequence steps run
    uint8_t NumInNet = 1;    ///< Modbus address of the relay
    int32_t SerialNum = 1;
    int Variant = kMrzsVariant05M;  ///< not stored: the extension and the header tell it
    int32_t Chanal3U0 = 0;          ///< phase that carries 3U0: 0 A, 1 B, 2 C
    /// Tester binary input wired to relay output i.
    std::array<int32_t, kMrzsMaxRelays> BIOut{};
    std::array<TBinarOutTester, kMrzsMaxInputs> BinarOutTester{};

    // ---- tolerances of the automatic test ----
    double Tol3I0R = 10, Tol3I0A = 0;  ///< 3I0 pick-up: % and A
    double Tol3U0R = 10, Tol3U0A = 0;  ///< 3U0 pick-up: % and V
    double TolPhi = 10;                ///< direction-organ angle [deg]
    double KpMSZmin = 0.94, KpMSZmax = 0.99;
    double Kp3I0min = 0.9, Kp3I0max = 0.99;
    double Kp3U0min = 0.9, Kp3U0max = 0.99;
    double KpPhi = 5;  ///< largest angle hysteresis [deg]
    double TolZOPR = 10, TolZOPA = 0;
    double TolPRVVR = 10, TolPRVVA = 0;
    bool StopOnMinusRes = false;

    /// Built from the stages by BuildCharacteristic; the active characteristic of the
    /// overcurrent part.
    TDataComplexHIT MTZCharacteristic;

    // ---- test plan and change laws ----
    std::array<bool, kMrzsPlanFlagCount> TestPlan{};
    int32_t TypH = 1;  ///< ramps: 0 non-linear, 1 linear
    double TMSZ = 10;  ///< change time of the МТЗ ramps
    double T3U0 = 10;
    double T3I0 = 20;
    double TI2 = 20;     ///< MRZS-05L
    double TIPRVV = 20;  ///< MRZS-05L
    double TPauseStep = 3;
    double dPhi = 1;  ///< angle step of the direction-organ sweep [deg]
    double TPausePOrgan = 0.1;
    double SpareDouble = 5;  ///< kept in the file

    // ---- run state (not stored) ----
    double TChangeStep = 0;
    double ValueBegin = 0, ValueEnd = 0;
    int SweepDir = 0;
    double PhiAccum = 0;
    double PhiEvent1 = 0;
    int PhiEvent1Input = 0;
    double PhiEvent2 = 0;
    int PhiEvent2Input = 0;
    int StepPhase = 0;
    double ValuePrev = 0, ValueNow = 0;
    double AngleKept = 0;
    int StepNumber = 0;
    TMRZCStepKind StepKind = -1;
    int StepCount = 0;
    /// [V] the 3U0 of the earth-fault time steps: the smaller of 1.2 x Ust3U0 and the test
    /// set's largest voltage (set with the expected values of the test plan).
    double U0TestVoltage = 0;

    // ---- life ----

    /// The overcurrent defaults, then every default of this object; the flag arrays, the
    /// output and LED types, the names, the firmware, On3I0, TypRele3I0, StopOnMinusRes, the
    /// results and the run state keep their values.
    void SetDefaults() override;
    /// Gives every flag array the length of its list for Variant; flags within the length are
    /// kept, new ones are False. The second and third source lists of the defined functions
    /// are left alone on the MRZS-05M.
    void SetMatrixSizes();
    /// Every result := 0, then the four sweep angles := -1.
    void ClearStepResults();

    /// The firmware text of VerProg ("5.1").
    std::string FirmwareText() const { return MrzsFirmwareText(VerProg); }

    // ---- characteristic and fault regime ----

    /// Clears MTZCharacteristic; with EnabledMSZ adds an active stage for each stage that is
    /// on (stage 3, 2, 1: lowest current first) and makes it the active characteristic.
    void BuildCharacteristic();
    /// The fault regime's six vectors from the voltage flag, the 3U0 phase, the fault type,
    /// the test current and the current angle.
    void BuildFaultDiagram();

    // ---- signal functions and matrices ----

    static void GetFunctionName(int function, std::string& text);
    static int FunctionFromDeviceCode(uint16_t code) { return MrzsFunctionFromDeviceCode(code); }
    static uint16_t DeviceCodeFromFunction(int function);

    int InputRowFunction(int row) const {
        return MrzsListRowFunction(TMrzsList::Input, Variant, row);
    }
    int InputFunctionRow(int f) const { return MrzsListFunctionRow(TMrzsList::Input, Variant, f); }
    int OutputRowFunction(int row) const {
        return MrzsListRowFunction(TMrzsList::Output, Variant, row);
    }
    int OutputFunctionRow(int f) const {
        return MrzsListFunctionRow(TMrzsList::Output, Variant, f);
    }
    int LampRowFunction(int row) const { return MrzsListRowFunction(TMrzsList::Led, Variant, row); }
    int LampFunctionRow(int f) const { return MrzsListFunctionRow(TMrzsList::Led, Variant, f); }
    int OFuncRowFunction(int row) const {
        return MrzsListRowFunction(TMrzsList::OFunc, Variant, row);
    }
    int OFuncFunctionRow(int f) const { return MrzsListFunctionRow(TMrzsList::OFunc, Variant, f); }
    int ButtonRowFunction(int row) const {
        return MrzsListRowFunction(TMrzsList::Button, Variant, row);
    }
    int ButtonFunctionRow(int f) const {
        return MrzsListFunctionRow(TMrzsList::Button, Variant, f);
    }
    int AnalogRegRowFunction(int row) const {
        return MrzsListRowFunction(TMrzsList::AnalogReg, Variant, row);
    }
    int AnalogRegFunctionRow(int f) const {
        return MrzsListFunctionRow(TMrzsList::AnalogReg, Variant, f);
    }
    int DiscretRegRowFunction(int row) const {
        return MrzsListRowFunction(TMrzsList::DiscretReg, Variant, row);
    }
    int DiscretRegFunctionRow(int f) const {
        return MrzsListFunctionRow(TMrzsList::DiscretReg, Variant, f);
    }

    /// The presence flag of the function's protection; True for a function without one and
    /// False outside 0..45.
    bool IsFunctionEnabled(int function) const;

    /// The number of True flags of a list (0 for an index outside the arrays).
    int CountInputFunctions(int index) const;
    int CountOutputFunctions(int index) const;
    int CountLampFunctions(int index) const;
    int CountOFuncSources(int index) const;
    int CountOFuncSources2(int index) const;
    int CountOFuncSources3(int index) const;
    int CountButtonFunctions(int index) const;
    int CountAnalogRegSources() const;
    int CountDiscretRegSources() const;

    /// The relay outputs (ascending, up to the variant's count) whose list has the function set.
    void ListOutputsWithFunction(int function, TOpenArrayInt& list) const;
    /// The binary inputs (ascending, up to the variant's count) whose list has it set.
    void ListInputsWithFunction(int function, TOpenArrayInt& list) const;

    // ---- automatic test: the step at StepNumber ----

    /// StepKind := the kind at position StepNumber of the plan's step sequence, or -1.
    void SelectStep();
    /// The number of steps the plan gives.
    int CountPlannedSteps() const;
    /// The step kinds of the plan in the order of the run.
    std::vector<TMRZCStepKind> PlannedStepKinds() const;
    /// Whether the plan gives any step at all.
    bool PlanHasSteps() const { return CountPlannedSteps() > 0; }
    /// [s] the time limit of StepKind; 0 for none.
    double GetStepTime() const;
    void GetStepName(std::string& text) const;
    /// "U=" / "Phi=" / "I=" and "В" / "°" / "А".
    void GetStepValuePrefix(std::string& text) const;
    void GetStepValueUnit(std::string& text) const;
    /// The tester binary inputs wired to the relay outputs of the watched functions.
    void GetWatchedInputs(TOpenArrayInt& list) const;
    /// The tester binary outputs wired to the relay inputs of the driven function.
    void GetDrivenOutputs(TOpenArrayInt& list) const;
    /// The output of the step in phase 1 (start), 2 (remove the fault), 3 / 4 (jump to the low
    /// / high end) or 5 (one timer tick of dt seconds, elapsed seconds since the step began).
    void SetStepOutput(bool keepAngle, int phase, double dt, double elapsed);

    // ---- files (MrzsFile.cpp) ----

    /// The overcurrent body, then the MRZS body of the variant.
    void WriteBody(ByteWriter& f) const override;
    /// Reads what WriteBody wrote; every list is fitted to the variant's length. Throws
    /// ReadError for a file that ends early or holds more plan flags than the object has.
    void ReadBody(ByteReader& f, TFileVersion version, TFileVersion mode) override;
    /// The file's bytes (the variant's header and the body).
    Bytes FileBytes() const;
    /// Writes FileName with the variant's extension (kept in FileName); a failure shows its
    /// message and leaves an older file as it was. True when written.
    bool SaveToFile() override;
    /// The object files of a variant read: .mrz V1.20 to V1.22, .mrl V1.27 only.
    static TObjectFileKind FileKind(int variant);
    /// Loads FileName. False with FileName emptied for a missing file (no message, the object
    /// as it was), a file that is no object file of the variant in a version read (a message
    /// saying what is wrong, the object as it was) and for a read error (its message, then
    /// the defaults). A file read publishes its firmware text to the relay link.
    bool LoadFromFile() override;
    /// LoadFromFile on bytes already read.
    bool LoadFromData(const Bytes& data);

    // ---- protocol (MrzsReport.cpp) ----

    /// Appends the protocol page of the object; the preview paints the characteristic picture
    /// when given.
    void AddReport(TReportComment comments, TGraphPreview* preview, TReportPages& pages) const;

private:
    void TakeMrzsStoredFrom(TObjMRZC& read);
    double StepRiseTime() const;
};

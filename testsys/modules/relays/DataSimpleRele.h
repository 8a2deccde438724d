#pragma once
// The test object of the intermediate-relay module and the base of the voltage-, current- and
// frequency-relay objects: the relay under test, its wiring to the test set, the law by which
// one quantity (a voltage, a current or a frequency) changes during a run, the characteristics
// measured, the settings they are compared with, and at run time the working value, the
// experiments and the saved rows of tested relays.
//
// File (.smr), little-endian, after the common 131-byte header ("SMR", "V1.5",
// "Data of simple rele"):
//   the TConfigGeneral block (current layout)
//   4 strings (int32 length + code page 1251): relay type, designation, place, nominal
//   Frequency f64 | IsAC i32 | Kind, Connection, Contact 3 x i32
//   Law i32, 4 padding bytes, RampTime, ValueBegin, ValueEnd, PauseTime 4 x f64
//   ExperimentCount i32, 5 flag bytes (the four Measure* flags, BounceFilter), 7 padding bytes,
//   BounceTime f64
//   FixedVoltage f64
//   SetPickup, SetKReturn, SetPickupTime, SetDropoutTime 4 x f64
// Padding bytes are written back as they were read (zeros for a new object).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/report/ReportPage.h"

/// The identity of a tested relay (free texts).
struct TParamRele {
    std::string Type;      ///< relay type
    std::string Note;      ///< designation on the scheme
    std::string Location;  ///< place of installation
    std::string Nominal;   ///< nominal parameter
    friend bool operator==(const TParamRele&, const TParamRele&) = default;
};

/// The kind of a simple relay: which quantity the run changes.
enum TSimpleReleKind : int32_t { skVoltage = 0, skCurrent = 1, skFrequency = 2 };

/// The change law of the working value.
enum TChangeLaw : int32_t { clNonLinear = 0, clLinear = 1 };

/// What StepValue does to the working value.
enum class TValueStep { vsInitial, vsZero, vsBegin, vsEnd, vsRamp };

/// The characteristic being measured.
enum TReleCharacteristic : int32_t {
    rcNone = -1,
    rcPickup = 0,
    rcDropout = 1,
    rcPickupTime = 2,
    rcDropoutTime = 3,
};

/// The results of one experiment; 0 means not measured.
class TResultControl {
public:
    double Pickup = 0;       ///< value at pick-up (V, A or Hz)
    double Dropout = 0;      ///< value at drop-out
    double KReturn = 0;      ///< Dropout / Pickup
    double PickupTime = 0;   ///< s
    double DropoutTime = 0;  ///< s
};

/// One saved row of a tested relay: its identity, the settings and the fixed voltage at the
/// time it was saved, and the averages of the experiments.
class TSumResultControl {
public:
    TParamRele ParamRele;
    double SetPickup = 0, SetKReturn = 0, SetPickupTime = 0, SetDropoutTime = 0;
    double FixedVoltage = 0;  ///< V
    double Pickup = 0, Dropout = 0, KReturn = 0, PickupTime = 0, DropoutTime = 0;
};

/// How an object's file is recognised and reported.
struct TSimpleReleFileFormat {
    const TDataFileHeader* Header = nullptr;  ///< its version is the newest read
    TFileVersion Oldest;                      ///< the oldest version read
    TFileVersion Layout2;  ///< from this version on the configuration has layout 2
    const char* ReadError = "";
    const char* WriteError = "";
};

/// The header of the .smr file.
const TDataFileHeader& SimpleReleHeader();

/// The largest experiment count the object keeps; a larger count typed or read becomes this.
constexpr int32_t kMaxExperimentCount = 10000;

/// The test object of the simple-relay modules.
class TDataSimpleRele : public TGeneral {
public:
    TDataSimpleRele();
    ~TDataSimpleRele() override;
    TDataSimpleRele(const TDataSimpleRele&) = delete;
    TDataSimpleRele& operator=(const TDataSimpleRele&) = delete;

    // ---- stored ----
    TConfigGeneral Config;
    double SetPickup = 0;       ///< pick-up setting (V, A or Hz)
    double SetKReturn = 0;      ///< return-ratio setting
    double SetPickupTime = 0;   ///< s
    double SetDropoutTime = 0;  ///< s
    TParamRele ParamRele;
    double Frequency = 50;  ///< Hz; for a frequency relay the working value last packed
    int32_t IsAC = 0;       ///< 0 DC outputs, 1 AC outputs
    int32_t Kind = skVoltage;
    /// Voltage and frequency relays: 0 "U A-N", 1 "U B-N", 2 "U C-N", 3 "U A-B", 4 "U B-C",
    /// 5 "U C-A"; current relays: 0 "I A-N", 1 "I B-N", 2 "I C-N", 3 "I ABC-N".
    int32_t Connection = 0;
    int32_t Contact = 0;  ///< binary input of the relay contact, 0..7 for inputs 1..8
    int32_t Law = clNonLinear;
    double RampTime = 5;  ///< s, the time constant T of the law
    double ValueBegin = 0;
    double ValueEnd = 0;
    double PauseTime = 2;  ///< s
    int32_t ExperimentCount = 5;
    bool MeasurePickup = true, MeasureDropout = true, MeasurePickupTime = true,
         MeasureDropoutTime = true;
    bool BounceFilter = false;
    double BounceTime = 5;    ///< ms, 0..50
    double FixedVoltage = 0;  ///< V, applied to a frequency relay
    std::array<uint8_t, 4> LawPadding{};
    std::array<uint8_t, 7> FlagPadding{};

    // ---- not stored ----
    std::vector<std::unique_ptr<TResultControl>> Experiments;
    std::vector<std::unique_ptr<TSumResultControl>> Summaries;

    // ---- run state ----
    double PrevValue = 0;
    double Value = 0;  ///< the working value (V, A or Hz)
    int32_t PhaseIndex = 0;
    int32_t Characteristic = rcNone;
    int32_t PhaseCount = 0;
    int32_t ExperimentIndex = 0;

    /// The defaults; the identity, the values, the fixed voltage, the settings, the lists and
    /// the run state stay.
    virtual void SetDefaults();
    void ClearExperiments() { Experiments.clear(); }
    void ClearSummaries() { Summaries.clear(); }

    // ---- limits of the changed quantity ----
    double GetMinValue() const;
    double GetMaxValue() const;
    double GetMaxFixedVoltage() const;
    /// Decimals of the working value: 3 for current relays, 2 otherwise.
    int ValueDecimals() const { return Kind == skCurrent ? 3 : 2; }

    // ---- characteristics ----
    /// The number of enabled characteristics.
    int EnabledCharacteristics() const;
    /// Characteristic := the PhaseIndex-th enabled one (pick-up, drop-out, pick-up time,
    /// drop-out time), rcNone when there is none.
    void SelectCharacteristic();
    void GetCharacteristicName(std::string& Text) const;

    // ---- the working value ----
    /// One step of the change law. Dt: s since the previous tick; T: s since the measurement
    /// started.
    void StepValue(TValueStep Step, double Dt = 0, double T = 0);
    /// The six outputs of the working value: the AC output block (49 bytes) or the DC sample
    /// (12 bytes, values negated).
    void PackOutput(Bytes& Data, bool Live);
    /// Packs the output and hands it to the link (nothing while the port is unusable).
    void SendOutput(bool Live);
    /// The relay output mask (0xED and the mask byte) while the port is usable; a port error
    /// drops the link.
    void SendOutputMask(uint8_t Mask);
    /// The measured value at a time T (s from the launch) from the output steps the link
    /// recorded; 0 when no step had started by then.
    double GetValueAtTime(double T) const;
    /// The start (s from the launch) of the output step in force at T: the latest recorded
    /// output step, or a step time the test set reported, not later than T; 0 without any.
    double GetStepStartAtTime(double T) const;

    // ---- averaging ----
    /// A row of the identity, the settings, the fixed voltage and the averages of the
    /// experiments (each value over the experiments in which it is not 0).
    std::unique_ptr<TSumResultControl> MakeSummary() const;

    // ---- file ----
    void WriteBody(ByteWriter& F) const;
    /// Reads the body; Layout chooses the configuration block's layout. Nothing changes when
    /// it throws ReadError (also for a number that is not finite).
    void ReadBody(ByteReader& F, TFileVersion Layout);
    /// Writes the whole file by FileName; a failure shows the module's write error.
    virtual bool SaveToFile();
    /// Reads the file named by FileName (see the file layout above). A missing file clears
    /// FileName; a file that is not its own (another file, an older or newer version) or a
    /// damaged one shows why, applies SetDefaults and clears FileName. A file that exists but
    /// cannot be opened throws FileOpenError.
    bool LoadFromFile();
    /// The same over the bytes of a file.
    bool LoadFromData(const Bytes& Data);
    /// The file's bytes as SaveToFile writes them.
    Bytes SaveToData() const;

    /// The object's file format (header, versions, messages).
    virtual TSimpleReleFileFormat FileFormat() const;
    /// The object files this object reads.
    TObjectFileKind FileKind() const;
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can: the
    /// whole file is read into an object of its own, so that a file of another kind or version
    /// and a damaged one (the reason said) are refused before anything open changes.
    std::string OpenRefusal(const std::string& path) const;

    // ---- protocol ----
    /// The intermediate-relay page (the saved rows) appended to Reports.
    void AddReport(TReportComment Comments, TReportPages& Reports) const;

    /// The lines describing experiment `Experiment` (from 0) of the run for the results page;
    /// empty when there is no such experiment.
    std::vector<std::string> BuildRunResult(int Experiment) const;

protected:
    /// Sets the fields SetDefaults sets.
    void ApplyBaseDefaults();

private:
    bool ApplyRead(OwnFileRead result);
};

/// The output mask that switches off the outputs feeding a relay of that kind and connection
/// (bits 1..6 = Ua..Ic, 0 for the relay's outputs); 0 for an unknown pair.
uint8_t OutputMaskFor(int32_t Kind, int32_t Connection);

/// The connection items of a kind ("U A-N" ... or "I A-N" ...).
std::vector<std::string> ConnectionItems(int32_t Kind);
/// The number of connections of a kind.
int ConnectionCount(int32_t Kind);

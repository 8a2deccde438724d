/*
 * Turns one tested quantity, a voltage, current or frequency, into channel outputs for the test
 * set, and turns the record of sent steps back into the value present at a given moment.
 * SelectCharacteristic chooses what is measured from PhaseIndex, StepValue then moves Value by
 * that choice, and SendOutput packs Value by kind, connection and AC or DC. GetValueAtTime undoes
 * the same split, so the two must change together. Finished experiments are averaged into summary
 * rows for the protocol. The settings are stored as a header and a body whose field order is
 * shared by WriteBody and ReadBody.
 */
#include "testsys/modules/relays/DataSimpleRele.h"

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/ReadErrorReason.h"
#include "platform/SerialPort.h"
#include "testsys/modules/relays/FormReportSingleRele.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetPacking.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr const char* kReadErrorText = "Ошибка чтения данных промежуточных реле";
constexpr const char* kWriteErrorText = "Ошибка записи данных промежуточных реле";

constexpr const char* kCharacteristicNames[4] = {"Срабатывание", "Возврат", "Время срабатывания",
                                                 "Время возврата"};

/// A number of the body; one that is not finite makes the file damaged.
double ReadNumber(ByteReader& r) {
    const double x = r.F64();
    if (!std::isfinite(x))
        throw ExplainedReadError("a number of the relay object is not finite",
                                 "Значение не является числом: " + std::to_string(x) + ".");
    return x;
}

// Falls back to the first choice, not to the nearest: 9 in the range 0 to 3 gives 0. The values
// are list choices, so closeness means nothing.
int32_t InRange(int32_t v, int32_t lo, int32_t hi) {
    return v < lo || v > hi ? lo : v;
}

bool LinkUsable() {
    return DataModuleCom && !DataModuleCom->PortUnusable;
}

/// The configuration layout of a file of `version` in `format`.
TFileVersion ConfigLayout(const TSimpleReleFileFormat& format, TFileVersion version) {
    // The version that equals Layout2 already has the second layout; only older ones get the
    // first.
    return {version >= format.Layout2 ? 2 : 1, 0};
}

}  // namespace

const TDataFileHeader& SimpleReleHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("SMR", "V1.5", "Data of simple rele", "DUZU simple relays");
    return h;
}

// Both tables are indexed by Connection in the order of ConnectionItems. A frequency test uses the
// voltage table, since its signal goes out on the voltage channels. A connection outside the table
// gives 0.
uint8_t OutputMaskFor(int32_t Kind, int32_t Connection) {
    static constexpr uint8_t kVoltage[6] = {0x7C, 0x7A, 0x76, 0x78, 0x72, 0x74};
    static constexpr uint8_t kCurrent[4] = {0x6E, 0x5E, 0x3E, 0x0E};
    if (Kind == skCurrent) return Connection >= 0 && Connection < 4 ? kCurrent[Connection] : 0;
    return Connection >= 0 && Connection < 6 ? kVoltage[Connection] : 0;
}

// The position in this list is the Connection value stored in the file and tested throughout the
// class: for voltages 3 to 5 are the line pairs, for currents 3 is all phases together. The order
// therefore can't change freely.
std::vector<std::string> ConnectionItems(int32_t Kind) {
    if (Kind == skCurrent) return {"I A-N", "I B-N", "I C-N", "I ABC-N"};
    return {"U A-N", "U B-N", "U C-N", "U A-B", "U B-C", "U C-A"};
}

// Must match the number of items in ConnectionItems; ReadBody limits the stored connection by it.
int ConnectionCount(int32_t Kind) {
    return Kind == skCurrent ? 4 : 6;
}

// ---- object ---------------------------------------------------------------------------------

TDataSimpleRele::TDataSimpleRele() {
    ApplyBaseDefaults();
}

TDataSimpleRele::~TDataSimpleRele() = default;

// Sets the choices and times of the test only. The relay's description, the configuration,
// ValueBegin, ValueEnd, FixedVoltage and the set points are not touched here.
void TDataSimpleRele::ApplyBaseDefaults() {
    Frequency = 50;
    IsAC = 0;
    Kind = skVoltage;
    Connection = 0;
    Contact = 0;
    Law = clNonLinear;
    RampTime = 5;
    PauseTime = 2;
    ExperimentCount = 5;
    MeasurePickup = MeasureDropout = MeasurePickupTime = MeasureDropoutTime = true;
    BounceFilter = false;
    BounceTime = 5;
}

void TDataSimpleRele::SetDefaults() {
    ApplyBaseDefaults();
}

double TDataSimpleRele::GetMinValue() const {
    return Kind == skFrequency ? DeviceRangeTable.FreqMin : 0.0;
}

// The upper limit of Value, which StepValue applies after each step. With all three phases joined
// the current limit is three times that of one output, as PackOutput gives each a third: 20 A per
// output would allow 60 A.
double TDataSimpleRele::GetMaxValue() const {
    switch (Kind) {
        case skCurrent: {
            const double one = IsAC == 1 ? DeviceRangeTable.IMaxAC : DeviceRangeTable.IMaxDC;
            return Connection == 3 ? 3 * one : one;
        }
        case skFrequency:
            return DeviceRangeTable.FreqMax;
        default:
            return GetMaxFixedVoltage();
    }
}

// A line connection takes its voltage between two outputs in opposition, so twice one output's
// limit can be reached. It also serves GetMaxValue when the voltage is the tested quantity.
double TDataSimpleRele::GetMaxFixedVoltage() const {
    const double one = IsAC == 1 ? DeviceRangeTable.UMaxAC : DeviceRangeTable.UMaxDC;
    return Connection >= 3 && Connection <= 5 ? 2 * one : one;
}

int TDataSimpleRele::EnabledCharacteristics() const {
    return int(MeasurePickup) + int(MeasureDropout) + int(MeasurePickupTime) +
           int(MeasureDropoutTime);
}

// Finds the enabled characteristic number PhaseIndex, counting from 0. With only pickup and pickup
// time enabled, index 1 gives entry 2, the pickup time. An index past the last enabled one leaves
// rcNone. The flags must stand in the order of the rc values, because the array position is stored
// as the characteristic.
void TDataSimpleRele::SelectCharacteristic() {
    const bool enabled[4] = {MeasurePickup, MeasureDropout, MeasurePickupTime, MeasureDropoutTime};
    Characteristic = rcNone;
    int n = 0;
    for (int c = 0; c < 4; ++c) {
        if (!enabled[c]) continue;
        if (n == PhaseIndex) {
            Characteristic = c;
            return;
        }
        ++n;
    }
}

void TDataSimpleRele::GetCharacteristicName(std::string& Text) const {
    Text = Characteristic >= 0 && Characteristic < 4 ? kCharacteristicNames[Characteristic] : "";
}

// ---- the change law -------------------------------------------------------------------------

void TDataSimpleRele::StepValue(TValueStep Step, double Dt, double T) {
    // Kept before any change, so PrevValue is the value of the step before this one, even when the
    // step leaves Value as it was.
    PrevValue = Value;
    // A relay that operates on a falling value has ValueBegin above ValueEnd; equal limits count
    // as rising.
    const bool rising = ValueBegin <= ValueEnd;
    const bool frequency = Kind == skFrequency;
    switch (Step) {
        case TValueStep::vsInitial:
            // Puts the relay in the state its test starts from. With limits 40 and 100, pickup
            // starts at 0 and dropout at 100, where the relay should have operated. With 100 and
            // 40, pickup starts at 100 and dropout at 0. A frequency takes the range's own limit
            // in place of 0.
            switch (Characteristic) {
                case rcPickup:
                case rcPickupTime:
                    Value = frequency || !rising ? ValueBegin : 0.0;
                    break;
                case rcDropout:
                case rcDropoutTime:
                    Value = frequency || rising ? ValueEnd : 0.0;
                    break;
                default:
                    break;
            }
            break;
        case TValueStep::vsZero:
            Value = 0;
            break;
        case TValueStep::vsBegin:
            Value = ValueBegin;
            break;
        case TValueStep::vsEnd:
            Value = ValueEnd;
            break;
        case TValueStep::vsRamp: {
            // The time characteristics are measured on a jump, so a ramp step leaves their value
            // alone.
            if (Characteristic != rcPickup && Characteristic != rcDropout) break;
            const bool pickup = Characteristic == rcPickup;
            // Dropout runs the range backwards, from ValueEnd to ValueBegin.
            const double target = pickup ? ValueEnd : ValueBegin;
            if (Law == clLinear) {
                // A ramp time that is no time jumps to the end at once.
                const double from = pickup ? ValueBegin : ValueEnd;
                const double share = RampTime > 0 ? T / RampTime : 1;
                // A linear ramp from 40 to 100 in 5 s gives 40 + 60 x 0.4 = 64 at 2 s. A share of
                // 0 returns the start directly, so that no product of 0 and an infinite difference
                // is formed.
                Value = share == 0 ? from : from + (target - from) * share;
                if (std::isnan(Value)) Value = target;  // 0 x infinity of extreme values
            } else if (Dt > 0) {
                // (k Value + target) / (k + 1), written so that a huge k keeps the value.
                const double k = std::max(0.0, RampTime / Dt);
                if (std::isfinite(k)) {
                    // Each step covers 1 / (k + 1) of the remaining distance, so the change slows
                    // down towards the target. With RampTime 5 and Dt 0.5, k is 10, and a value of
                    // 40 with target 62 moves by 22 / 11 to 42. A RampTime of 0 reaches the target
                    // in one step.
                    const double next = Value + (target - Value) / (k + 1);
                    if (!std::isnan(next)) Value = next;
                }
            }
            break;
        }
    }
    // Applied to every kind of step, so ValueBegin or ValueEnd above the device's range is cut as
    // well. There is no lower limit here.
    const double max = GetMaxValue();
    if (Value > max) Value = max;
}

// ---- outputs --------------------------------------------------------------------------------

void TDataSimpleRele::PackOutput(Bytes& Data, bool Live) {
    std::array<double, 6> out{};    // Ua, Ub, Uc, Ia, Ib, Ic
    std::array<double, 6> angle{};  // degrees
    double v = Value;
    // AC output is packed as phasors with magnitude, angle and frequency, DC output as a single
    // sample of six signed values. The AC branch returns on its own.
    if (IsAC == 1) {
        if (Kind == skFrequency) {
            // In a frequency test Value is the frequency, so the amplitude has to come from
            // FixedVoltage. The member Frequency is overwritten and keeps the last value packed.
            Frequency = Value;
            v = FixedVoltage;
        }
        if (Kind == skCurrent) {
            if (Connection >= 0 && Connection <= 2) out[3 + Connection] = v;
            // The three outputs work together, so each carries a third and the relay gets the sum.
            if (Connection == 3) out[3] = out[4] = out[5] = v / 3;
        } else if (Connection >= 0 && Connection <= 2) {
            out[Connection] = v;
        } else if (Connection >= 3 && Connection <= 5) {
            // The pair wraps round: connection 3 gives outputs 0 and 1, connection 5 gives 2 and
            // 0.
            const int a = Connection - 3, b = (Connection - 2) % 3;
            out[a] = out[b] = v / 2;
            // The second output of the pair runs in opposition: A-B turns Ub, B-C Uc, C-A Ua.
            if (!Live) angle[b] = 180;
        }
        TOutputPhasors p;
        p.Magnitude = out;
        p.Angle = angle;
        p.Frequency.fill(Frequency);
        // A live change passes angles equal to the running angles: the test set keeps the
        // phases it runs, the opposition of a line connection included.
        std::array<double, 6> running{};
        PackVectorOutput(
            CurrentOutputScaling(), false, Live ? 1 : 0, p,
            {&running[0], &running[1], &running[2], &running[3], &running[4], &running[5]}, Data);
        return;
    }
    // DC has no angle, so the opposition of a line pair is made by sign: 100 V becomes +50 and
    // -50. A frequency test has no DC form and leaves all six values at 0.
    if (Kind == skVoltage) {
        if (Connection >= 0 && Connection <= 2) out[Connection] = v;
        if (Connection >= 3 && Connection <= 5) {
            const int a = Connection - 3, b = (Connection - 2) % 3;
            out[a] = v / 2;
            out[b] = -v / 2;
        }
    } else if (Kind == skCurrent) {
        if (Connection >= 0 && Connection <= 2) out[3 + Connection] = v;
        if (Connection == 3) out[3] = out[4] = out[5] = v / 3;
    }
    Data.assign(SampleSize, 0);
    int pos = 0;
    // The test set is sent the values with the sign turned. GetValueAtTime turns it back when it
    // reads the recorded steps.
    PackSample(Data, pos, -out[0], -out[1], -out[2], -out[3], -out[4], -out[5]);
}

// Packing comes before the link check, so a frequency test updates Frequency even when nothing can
// be sent.
void TDataSimpleRele::SendOutput(bool Live) {
    Bytes data;
    PackOutput(data, Live);
    if (data.empty() || !LinkUsable()) return;
    if (IsAC == 1)
        DataModuleCom->SendACOutput(data, Live);
    else
        DataModuleCom->SendDCOutput(data, Live);
}

// The command byte must be followed directly by its mask. A port error ends the connection here
// and is not passed on to the caller.
void TDataSimpleRele::SendOutputMask(uint8_t Mask) {
    if (!LinkUsable()) return;
    try {
        DataModuleCom->SendByte(CmdRelayChannelMask);
        DataModuleCom->SendByte(Mask);
    } catch (const SerialPortError&) {
        DataModuleCom->Disconnect();
    }
}

// The inverse of PackOutput: it joins the channel values of the step that was out at time T back
// into the tested quantity. 0 is returned when there is no link object, no step for that time, or
// the connection doesn't fit the kind.
double TDataSimpleRele::GetValueAtTime(double T) const {
    if (!DataModuleCom) return 0;
    const bool line = Connection >= 3 && Connection <= 5;
    // Both indexes are used only for a line pair. For other connections `b` may be negative, so it
    // must not be read without testing `line`.
    const int a = line ? Connection - 3 : Connection, b = (Connection - 2) % 3;
    if (IsAC == 1) {
        // The step the test set had out at the trip, as its own times say.
        const TOutputStepAC* step = DataModuleCom->OutputStepACAt(T);
        if (!step) return 0;
        const auto& o = step->Outputs;
        // PackOutput gives all six outputs the same frequency, so the first one is enough.
        if (Kind == skFrequency) return o[0].Frequency;
        if (Kind == skCurrent) {
            if (Connection == 3) return o[3].Magnitude + o[4].Magnitude + o[5].Magnitude;
            return Connection >= 0 && Connection <= 2 ? o[3 + Connection].Magnitude : 0.0;
        }
        // The halves run in opposition, so the voltage between them is the sum of the magnitudes:
        // 50 and 50 give 100.
        if (line) return o[a].Magnitude + o[b].Magnitude;
        return Connection >= 0 && Connection <= 2 ? o[Connection].Magnitude : 0.0;
    }
    const TOutputStepDC* step = DataModuleCom->OutputStepDCAt(T);
    if (!step) return 0;
    const auto& v = step->Values;  // as sent: negated
    if (Kind == skCurrent) {
        if (Connection == 3) return -(v[3] + v[4] + v[5]);
        return Connection >= 0 && Connection <= 2 ? -v[3 + Connection] : 0.0;
    }
    if (Kind == skFrequency) return 0;
    // For 100 V the recorded values are -50 and +50; their difference is -100, and the sign turn
    // gives 100.
    if (line) return -(v[a] - v[b]);
    return Connection >= 0 && Connection <= 2 ? -v[Connection] : 0.0;
}

// Gives the start of the step that was out at T, from which operating times can be counted. Two
// sources are compared, the record of sent steps and the times the test set reported, and 0 is
// returned when neither has one.
double TDataSimpleRele::GetStepStartAtTime(double T) const {
    if (!DataModuleCom) return 0;
    double start = 0;
    bool found = false;
    if (IsAC == 1) {
        if (const TOutputStepAC* s = DataModuleCom->OutputStepACAt(T)) {
            start = s->StartTime;
            found = true;
        }
    } else if (const TOutputStepDC* s = DataModuleCom->OutputStepDCAt(T)) {
        start = s->StartTime;
        found = true;
    }
    // A step the test set timed itself (the relay output mask) counts when it is later.
    if (DataModuleCom->StepTimeCount > 0) {
        const double reported = DataModuleCom->GetStepStartBefore(T);
        // A reported time counts only if it is not after T and is later than the recorded start.
        // With T at 1.500 and a recorded start of 1.200, a report of 1.350 is taken and one of
        // 1.600 is ignored.
        if (reported <= T && (!found || reported > start)) start = reported;
    }
    return start;
}

// ---- averaging ------------------------------------------------------------------------------

std::unique_ptr<TSumResultControl> TDataSimpleRele::MakeSummary() const {
    // The set points and relay description are copied into the row, so it keeps what the
    // experiments were run with when the settings change later. The caller owns the row.
    auto row = std::make_unique<TSumResultControl>();
    row->ParamRele = ParamRele;
    row->SetPickup = SetPickup;
    row->SetKReturn = SetKReturn;
    row->SetPickupTime = SetPickupTime;
    row->SetDropoutTime = SetDropoutTime;
    row->FixedVoltage = FixedVoltage;
    // 0 stands for a value that was not measured and is left out of both sum and count: 100, 0 and
    // 102 average to 101. If no experiment has the value, the result is 0 again, so the same
    // meaning carries on.
    auto average = [this](double TResultControl::*field) {
        double sum = 0;
        int n = 0;
        for (const auto& e : Experiments) {
            if ((*e).*field == 0) continue;
            sum += (*e).*field;
            ++n;
        }
        return n > 0 ? sum / n : 0.0;
    };
    row->Pickup = average(&TResultControl::Pickup);
    row->Dropout = average(&TResultControl::Dropout);
    // This is the mean of the experiments' own factors, not the averaged dropout divided by the
    // averaged pickup.
    row->KReturn = average(&TResultControl::KReturn);
    row->PickupTime = average(&TResultControl::PickupTime);
    row->DropoutTime = average(&TResultControl::DropoutTime);
    return row;
}

// ---- file -----------------------------------------------------------------------------------

TSimpleReleFileFormat TDataSimpleRele::FileFormat() const {
    // The header is a static object, so its address stays good after this returns.
    return {&SimpleReleHeader(), {1, 4}, {1, 5}, kReadErrorText, kWriteErrorText};
}

// The order and width of the fields are the file format: each change here needs the same one in
// ReadBody.
void TDataSimpleRele::WriteBody(ByteWriter& F) const {
    Config.Write(F);
    WriteFileString(F, ParamRele.Type);
    WriteFileString(F, ParamRele.Note);
    WriteFileString(F, ParamRele.Location);
    WriteFileString(F, ParamRele.Nominal);
    F.F64(Frequency);
    F.I32(IsAC);
    F.I32(Kind);
    F.I32(Connection);
    F.I32(Contact);
    F.I32(Law);
    // Padding bytes are written back as they were read, so loading and saving a file doesn't alter
    // them.
    F.Raw(LawPadding.data(), LawPadding.size());
    F.F64(RampTime);
    F.F64(ValueBegin);
    F.F64(ValueEnd);
    F.F64(PauseTime);
    F.I32(ExperimentCount);
    F.Bool(MeasurePickup);
    F.Bool(MeasureDropout);
    F.Bool(MeasurePickupTime);
    F.Bool(MeasureDropoutTime);
    F.Bool(BounceFilter);
    F.Raw(FlagPadding.data(), FlagPadding.size());
    F.F64(BounceTime);
    F.F64(FixedVoltage);
    F.F64(SetPickup);
    F.F64(SetKReturn);
    F.F64(SetPickupTime);
    F.F64(SetDropoutTime);
}

// Reads the whole body into locals before changing any member. A short body or a number that is
// not finite throws on the way, and the object then still holds its old settings, which
// OpenRefusal and ApplyRead can build on.
void TDataSimpleRele::ReadBody(ByteReader& F, TFileVersion Layout) {
    // Starts as a copy of the present configuration, so anything Read doesn't set for this layout
    // keeps its value.
    TConfigGeneral config = Config;
    config.Read(F, Layout);
    TParamRele param;
    param.Type = ReadFileString(F);
    param.Note = ReadFileString(F);
    param.Location = ReadFileString(F);
    param.Nominal = ReadFileString(F);
    const double frequency = ReadNumber(F);
    const int32_t isAC = F.I32();
    const int32_t kind = F.I32();
    const int32_t connection = F.I32();
    const int32_t contact = F.I32();
    const int32_t law = F.I32();
    std::array<uint8_t, 4> lawPadding{};
    F.Raw(lawPadding.data(), lawPadding.size());
    const double rampTime = ReadNumber(F);
    const double valueBegin = ReadNumber(F);
    const double valueEnd = ReadNumber(F);
    const double pauseTime = ReadNumber(F);
    const int32_t count = F.I32();
    bool flags[5];
    for (bool& f : flags) f = F.Bool();
    std::array<uint8_t, 7> flagPadding{};
    F.Raw(flagPadding.data(), flagPadding.size());
    const double bounceTime = ReadNumber(F);
    const double fixedVoltage = ReadNumber(F);
    const double setPickup = ReadNumber(F);
    const double setKReturn = ReadNumber(F);
    const double setPickupTime = ReadNumber(F);
    const double setDropoutTime = ReadNumber(F);

    // Everything was read: the object takes it. Choices outside their lists take the first.
    Config = config;
    ParamRele = param;
    Frequency = frequency;
    IsAC = InRange(isAC, 0, 1);
    Kind = InRange(kind, skVoltage, skFrequency);
    // Kind has to be assigned first, because the limit depends on it: connection 5 stays for a
    // voltage but becomes 0 for a current, which has only four.
    Connection = InRange(connection, 0, ConnectionCount(Kind) - 1);
    Contact = InRange(contact, 0, 7);
    Law = InRange(law, clNonLinear, clLinear);
    LawPadding = lawPadding;
    RampTime = rampTime;
    ValueBegin = valueBegin;
    ValueEnd = valueEnd;
    PauseTime = pauseTime;
    // A count is a quantity, so unlike the choices above it goes to the nearest limit: 0 becomes
    // 1.
    ExperimentCount = std::clamp(count, 1, kMaxExperimentCount);
    MeasurePickup = flags[0];
    MeasureDropout = flags[1];
    MeasurePickupTime = flags[2];
    MeasureDropoutTime = flags[3];
    BounceFilter = flags[4];
    FlagPadding = flagPadding;
    BounceTime = bounceTime;
    FixedVoltage = fixedVoltage;
    SetPickup = setPickup;
    SetKReturn = setKReturn;
    SetPickupTime = setPickupTime;
    SetDropoutTime = setDropoutTime;
}

// The same header and body order as a saved file, so the result can be given to LoadFromData.
Bytes TDataSimpleRele::SaveToData() const {
    ByteWriter w;
    const TDataFileHeader& h = *FileFormat().Header;
    w.Raw(h.Bytes.data(), h.Bytes.size());
    WriteBody(w);
    return w.Take();
}

bool TDataSimpleRele::SaveToFile() {
    const TSimpleReleFileFormat f = FileFormat();
    return WriteOwnFile(
        FileName, *f.Header, [this](ByteWriter& w) { WriteBody(w); }, f.WriteError);
}

TObjectFileKind TDataSimpleRele::FileKind() const {
    const TSimpleReleFileFormat f = FileFormat();
    return {f.Header, f.Oldest, f.ReadError};
}

// Decides what a failed read leaves behind. A missing file keeps the present settings, while one
// that was found but could not be read resets them to the defaults. In both cases the name is
// cleared, so the object is no longer tied to that file.
bool TDataSimpleRele::ApplyRead(OwnFileRead result) {
    if (result == OwnFileRead::Read) return true;
    if (result != OwnFileRead::Missing) SetDefaults();
    FileName.clear();
    return false;
}

// An empty name and a file that can't be read at all are treated alike, as missing, so neither
// resets the settings.
bool TDataSimpleRele::LoadFromFile() {
    if (FileName.empty()) return ApplyRead(OwnFileRead::Missing);
    const std::optional<Bytes> data = ReadWholeFile(FileName);
    if (!data) return ApplyRead(OwnFileRead::Missing);
    return LoadFromData(*data);
}

bool TDataSimpleRele::LoadFromData(const Bytes& Data) {
    const TSimpleReleFileFormat f = FileFormat();
    // The file's version reaches the lambda from the header, and ConfigLayout turns it into the
    // layout of the configuration block. The outcome goes through ApplyRead, so data from memory
    // and from disk fail in the same way.
    return ApplyRead(ReadObjectFileData(
        Data, FileName, FileKind(),
        [&](ByteReader& r, TFileVersion v) { ReadBody(r, ConfigLayout(f, v)); }));
}

std::string TDataSimpleRele::OpenRefusal(const std::string& path) const {
    const TSimpleReleFileFormat f = FileFormat();
    // A trial read: the body goes into a temporary object, so asking whether a file can be opened
    // changes nothing in this one.
    return ObjectFileRefusal(path, FileKind(), [&f](ByteReader& r, TFileVersion v) {
        // The body reads alike for every relay kind; only the header tells them apart.
        TDataSimpleRele read;
        read.ReadBody(r, ConfigLayout(f, v));
    });
}

// ---- protocol and results -------------------------------------------------------------------

void TDataSimpleRele::AddReport(TReportComment Comments, TReportPages& Reports) const {
    // Only the averaged rows in Summaries are printed, numbered from 1; single experiments are
    // shown by BuildRunResult. The unit follows Kind and heads both the pickup and dropout
    // columns.
    auto page = std::make_unique<TFormReportSingleRele>();
    page->SetComment(Comments);
    page->StampDateTime();
    page->SetNames(Config);
    const char* unit = Kind == skCurrent ? "I, А" : Kind == skFrequency ? "f, Гц" : "U, В";
    page->rlbVTrip->Text = unit;
    page->rlbVReturn->Text = unit;
    for (size_t i = 0; i < Summaries.size(); ++i)
        page->rmResult->Lines.push_back(SingleReleReportLine(int(i) + 1, *Summaries[i], Kind));
    page->rplControl->Text = FitToWidth(Config.NameControl, 50);
    Reports.push_back(std::move(page));
}

std::vector<std::string> TDataSimpleRele::BuildRunResult(int Experiment) const {
    // The negative check comes first, since a negative index would turn into a huge one when
    // converted to size_t.
    if (Experiment < 0 || size_t(Experiment) >= Experiments.size()) return {};
    const TResultControl& e = *Experiments[size_t(Experiment)];
    const int d = ValueDecimals();
    // 0 is shown as "-", in keeping with the averages, where it also means not measured.
    auto line = [](const char* name, double v, int digits) {
        return std::string(name) + ": " + (v == 0 ? std::string("-") : FormatFixed(v, digits));
    };
    // The return factor is placed after the two values it relates, so the lines do not follow the
    // order of the characteristic numbers. Times get four decimals whatever the kind.
    return {line(kCharacteristicNames[0], e.Pickup, d), line(kCharacteristicNames[1], e.Dropout, d),
            line("K возврата", e.KReturn, 3), line(kCharacteristicNames[2], e.PickupTime, 4),
            line(kCharacteristicNames[3], e.DropoutTime, 4)};
}

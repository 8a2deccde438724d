/*
 * Turns the sampled voltages and currents of the line ends into phasors before and during a fault,
 * names the fault type from their change, and converts a reactance into a distance along the line.
 * Calculate checks the input, fills both phasor sets and hands over to CalcLocation;
 * DetectFaultType and NegateCurrents work on stored phasors, so these must be filled first. The
 * rest feeds the samples to the preview and keeps the parameters in working and user files, which
 * share one body but have separate headers.
 */
#include "faultloc/DataKZ.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "faultloc/KZPhasors.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

constexpr const char* kWriteError = "Ошибка записи данных в файл";
constexpr const char* kReadError = "Ошибка чтения данных с файла";
constexpr const char* kNoSuchFile = "Файла с таким именем не существует!";
// A method file is a few kilobytes; a hostile one is not read into memory whole.
constexpr size_t kMaxFileSize = size_t(64) << 20;

/// The data range of the signals in use when no preview is open: from the earliest shifted
/// first sample to the latest shifted last sample.
void SignalRange(const std::vector<const TCfgSystem*>& ends,
                 const std::vector<const TDataAvar*>& data, double& lo, double& hi) {
    // With no samples at all the range stays inverted, lo at plus and hi at minus infinity, so the
    // window check in Calculate returns an error code.
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (size_t g = 0; g < ends.size(); ++g)
        for (int m = 0; m < kzQuantityCount; ++m) {
            const MasReal& t = data[g]->Times[m];
            if (t.empty()) continue;
            lo = std::min(lo, t.front() + ends[g]->TimeShift);
            hi = std::max(hi, t.back() + ends[g]->TimeShift);
        }
}

}  // namespace

// The order is tied to the numbers ClassifyFault returns: 0 to 2 one phase to earth, 3 to 5 two
// phases, 7 to 9 two phases to earth. Moving an entry would misname faults.
const std::array<std::string, 10> FaultTypeNames = {
    "Однофазное КЗ фазы A",
    "Однофазное КЗ фазы B",
    "Однофазное КЗ фазы C",
    "Двухфазное КЗ фаз А-B",
    "Двухфазное КЗ фаз B-C",
    "Двухфазное КЗ фаз C-A",
    "Трехфазное КЗ",
    "Двухфазное КЗ на землю фаз А-B",
    "Двухфазное КЗ на землю фаз B-C",
    "Двухфазное КЗ на землю фаз C-A",
};

std::string FaultTypeName(TKZFaultType type) {
    if (type < 0 || type >= static_cast<TKZFaultType>(FaultTypeNames.size())) return {};
    return FaultTypeNames[static_cast<size_t>(type)];
}

// ---- parameters and the common block ---------------------------------------------------

void TDataKZ::SetDefaults() {
    Name.clear();
    // With these values the one-period windows run from 0 to 0.02 s before the fault and from 0.1
    // to 0.12 s during it; the zero I1Setting selects the relative limits of ClassifyFault.
    F = 50;
    T = 0.1;
    TPred = 0;
    I1Setting = 0;
}

void TDataKZ::AssignBase(const TDataKZ& Source) {
    Name = Source.Name;
    F = Source.F;
    T = Source.T;
    TPred = Source.TPred;
    I1Setting = Source.I1Setting;
}

void TDataKZ::Write(ByteWriter& W) const {
    WriteFileString(W, Name);
    W.F64(F);
    W.F64(T);
    W.F64(TPred);
    W.F64(I1Setting);
}

void TDataKZ::Read(ByteReader& R) {
    Name = ReadFileString(R);
    F = R.F64();
    T = R.F64();
    TPred = R.F64();
    I1Setting = R.F64();
}

// ---- the common calculation ------------------------------------------------------------

int TDataKZ::Calculate(int Mode, TCfgSystem& SysA, TCfgSystem& SysB, TCfgSystem& SysC,
                       TDataAvar& FaultA, TDataAvar& FaultB, TDataAvar& FaultC) {
    RecordA = FaultA.IsComplete();
    RecordB = FaultB.IsComplete();
    RecordC = Mode == kzTwoEnded ? false : FaultC.IsComplete();
    if (int(RecordA) + int(RecordB) + int(RecordC) < 2) return kzNoSignal;
    if (SysA.Device.Sections.empty()) return kzLineParameters;
    if (Mode != kzTwoEnded && (SysB.Device.Sections.empty() || SysC.Device.Sections.empty()))
        return kzLineParameters;

    // The line ends in use, in group order.
    std::vector<const TCfgSystem*> ends;
    std::vector<TDataAvar*> data;
    auto use = [&](const TCfgSystem& s, TDataAvar& d) {
        ends.push_back(&s);
        data.push_back(&d);
    };
    if (Mode == kzOneEnded) {
        use(SysA, FaultA);
    } else if (Mode == kzTwoEnded) {
        use(SysA, FaultA);
        use(SysB, FaultB);
    } else {
        if (RecordA) use(SysA, FaultA);
        if (RecordB) use(SysB, FaultB);
        if (RecordC) use(SysC, FaultC);
    }

    double lo = 0, hi = 0;
    if (Preview) {
        lo = Preview->GetMinX();
        hi = Preview->GetMaxX();
    } else {
        SignalRange(ends, std::vector<const TDataAvar*>(data.begin(), data.end()), lo, hi);
    }

    // Phasors are collected here and copied out after both passes, so a return with an error code
    // from the loop leaves the earlier PreFault and Fault untouched.
    std::vector<std::array<TDataAnalys, 2>> records(ends.size());
    for (int pass = 0; pass < 2; ++pass) {
        const double t0 = pass == 0 ? TPred : T;
        // The window is one full period of F and must lie wholly in the data range. An F of 0
        // makes t1 infinite, which the check below turns into an error code.
        const double t1 = t0 + 1 / F;
        if (lo > t0 || hi < t1) return pass == 0 ? kzPreFaultInstant : kzCalcInstant;
        for (size_t g = 0; g < ends.size(); ++g) {
            std::array<TKZFourier, 6> q;
            for (int m = 0; m < kzQuantityCount; ++m) {
                const MasReal& t = data[g]->Times[m];
                if (t.empty()) return kzNoSignal;
                if (!PeriodPhasor(t, data[g]->Values[m], ends[g]->TimeShift,
                                  ends[g]->Device.Coefficients[m], t0, F, q[m]))
                    return q[m].Gap ? kzSignalGap : kzSignalOutside;
            }
            FillPhasorRecord(q, records[g][pass]);
        }
    }
    // DetectionQuantities reads System.FaultData, so the phasors written here reach it only if the
    // caller passed the systems' own FaultData.
    for (size_t g = 0; g < ends.size(); ++g) {
        data[g]->PreFault = records[g][0];
        data[g]->Fault = records[g][1];
    }
    return CalcLocation();
}

// ---- fault-type detection -------------------------------------------------------------

TKZDetection TDataKZ::DetectionQuantities(const TCfgSystem& System) {
    const TDataAnalys& P = System.FaultData.PreFault;
    const TDataAnalys& F = System.FaultData.Fault;
    const double k = 3 * std::sqrt(2.0);
    TKZDetection d;
    // The magnitude of the phasor difference, not the difference of magnitudes: a current turning
    // from 100 to -100 counts as a change of 200.
    d.dA = std::abs(F[kzPhaseI] - P[kzPhaseI]);
    d.dB = std::abs(F[kzPhaseI + 1] - P[kzPhaseI + 1]);
    d.dC = std::abs(F[kzPhaseI + 2] - P[kzPhaseI + 2]);
    d.s1 = std::abs(P[kzI1] - F[kzI1]) / k;
    d.s2 = std::abs(P[kzI2] - F[kzI2]) / k;
    // The zero-sequence entries count threefold here: s0 is the RMS value of the change of I0.
    d.s0 = std::abs(-3.0 * P[kzI0] + 3.0 * F[kzI0]) / k;
    return d;
}

TKZFaultType ClassifyFault(const TKZDetection& d, double i1Setting) {
    // Without a setting the limits scale with the positive-sequence change: for s1 = 100, th is
    // 10, and s2 = 95 with s0 = 3 means a fault between phases. The phase that changed least is
    // then the sound one, so a smallest dC gives 3, phases A-B. The comparisons are strict, so a
    // tie for the smallest gives kzTypeNone.
    if (i1Setting == 0) {
        const double th = 0.1 * d.s1;
        if (d.s2 > th && d.s0 < th) {  // between phases
            if (d.dC < d.dA && d.dC < d.dB) return 3;
            if (d.dA < d.dB && d.dA < d.dC) return 4;
            if (d.dB < d.dA && d.dB < d.dC) return 5;
            return kzTypeNone;
        }
        if (d.s0 > th) {
            // In a single-phase earth fault the sequence currents change by nearly equal amounts,
            // so s1 = 100 with s2 = 95 passes, while s2 = 40 goes on to two phases to earth. Here
            // the faulted phase is the one that changed most.
            if (std::abs(d.s1 - d.s2) <= 0.1 * d.s1) {  // one phase to earth
                if (d.dA > d.dB && d.dA > d.dC) return 0;
                if (d.dB > d.dA && d.dB > d.dC) return 1;
                if (d.dC > d.dA && d.dC > d.dB) return 2;
                return kzTypeNone;
            }
            if (d.dC < d.dA && d.dC < d.dB) return 7;  // two phases to earth
            if (d.dA < d.dB && d.dA < d.dC) return 8;
            if (d.dB < d.dA && d.dB < d.dC) return 9;
            return kzTypeNone;
        }
        // What remains is a balanced change. With no change at all th is 0, the strict comparisons
        // fail and the result is kzTypeNone, not a three-phase fault.
        return d.s2 < th && d.s0 < th ? kzThreePhase : kzTypeNone;
    }
    const double th = i1Setting;
    // With a setting each phase is judged alone, and s0 matters only when exactly two phases reach
    // the limit: at 50, changes of 120, 110 and 10 give 7 for s0 = 60 and 3 for s0 = 5.
    const bool a = d.dA >= th, b = d.dB >= th, c = d.dC >= th;
    const bool earth = d.s0 > th;
    if (a && !b && !c) return 0;
    if (!a && b && !c) return 1;
    if (!a && !b && c) return 2;
    if (a && b && !c) return earth ? 7 : 3;
    if (!a && b && c) return earth ? 8 : 4;
    if (a && !b && c) return earth ? 9 : 5;
    if (a && b && c) return kzThreePhase;
    return kzTypeNone;
}

void TDataKZ::DetectFaultType(const TCfgSystem& System) {
    FaultType = ClassifyFault(DetectionQuantities(System), I1Setting);
}

// ---- distance along the sections ------------------------------------------------------

int TDataKZ::DistanceFromReactance(const TCfgSystem& System, double X) {
    // Walks the sections outwards until their summed reactance reaches X, then interpolates inside
    // that section. Take two sections of 4 ohm and 10 km each and X = 6: the second brings sumX to
    // 8 and sumL to 20, so Distance = 20 - 10 + 10 * (6 - 4) / 4 = 15 km. CalcImpedances must have
    // run before, since LineLength is the outer limit.
    const TCfgDevice& dev = System.Device;
    if (dev.Sections.empty() || !std::isfinite(X)) return kzLineParameters;
    double sumX = 0, sumL = 0;
    for (const TCfgFider& s : dev.Sections) {
        const double x = dev.SectionX1(s);
        sumX += x;
        sumL += s.L;
        if (sumX >= X) {
            // Guards the division below, for example when X is 0 and the first section has no
            // reactance.
            if (x == 0) return kzLineParameters;
            Distance = sumL - s.L + s.L * (X - (sumX - x)) / x;
            if (!std::isfinite(Distance)) return kzLineParameters;  // line data of no number
            return Distance < 0 || Distance > System.LineLength ? kzOutside : kzFound;
        }
    }
    // Beyond every section: outside the line, the distance at the line's far end.
    Distance = System.LineLength;
    return kzOutside;
}

// ---- preview --------------------------------------------------------------------------

void TDataKZ::RefreshPreview(bool FullRange) {
    if (!Preview || !Preview->Head) return;
    const std::vector<TCfgSystem*> ends = Substations();
    MasData& channels = Preview->Head->Channels;
    for (size_t c = 0; c < channels.size(); ++c) {
        TData& ch = channels[c];
        ch.Times.clear();
        ch.Values.clear();
        // Channels come in groups of six per line end: channel 8 is end 1, quantity 2, its Uc.
        const size_t end = c / kzQuantityCount;
        const size_t m = c % kzQuantityCount;
        if (end < ends.size() && !ends[end]->FaultData.Values[m].empty()) {
            ch.Times = ends[end]->FaultData.Times[m];
            ch.Values = ends[end]->FaultData.Values[m];
        }
        if (ch.Times.empty()) {
            ch.Times.assign(2, 0.0);
            ch.Values.assign(2, 0.0);
        }
    }
    Preview->ClearWindows();
    Preview->LoadData();
    if (FullRange)
        Preview->SetFullXRange();
    else
        Preview->ApplyXRange();
    Preview->Arrange();
    Preview->Repaint();
}

// ---- files ----------------------------------------------------------------------------

bool TDataKZ::SaveWorkingFile(const std::string& folder) const {
    return WriteOwnFile(
        folder + WorkingFileName(), files_.Working, [this](ByteWriter& w) { WriteBody(w); },
        kWriteError);
}

bool TDataKZ::SaveUserFile(const std::string& fileName) const {
    return WriteOwnFile(
        fileName, files_.User, [this](ByteWriter& w) { WriteBody(w); }, kWriteError);
}

Bytes TDataKZ::WorkingFileBytes() const {
    ByteWriter w;
    w.Raw(files_.Working.Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

Bytes TDataKZ::UserFileBytes() const {
    ByteWriter w;
    w.Raw(files_.User.Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

OwnFileRead TDataKZ::LoadWorkingFile(const std::string& folder) {
    const std::string path = folder + WorkingFileName();
    try {
        const auto bytes = ReadWholeFile(path, kMaxFileSize);
        if (!bytes) {
            SetDefaults();
            return OwnFileRead::Missing;
        }
        return LoadWorkingData(*bytes, path);
    } catch (const FileOpenError&) {
        // A working file that cannot be opened must not stop the program's start.
        ShowError(FileErrorText(kReadError, path));
        ResetAfterRead();
        return OwnFileRead::Failed;
    }
}

OwnFileRead TDataKZ::LoadWorkingData(const Bytes& data, const std::string& path) {
    const TDataFileHeader& own = files_.Working;
    const OwnFileRead result = ReadOwnData(
        data, path, [&](const TDataFileHeader& h) { return HeaderMatchesExact(h, own); },
        [this](ByteReader& r, const TDataFileHeader&) { ReadBody(r); }, kReadError);
    if (result == OwnFileRead::Mismatch) SetDefaults();
    // The read may have stopped halfway with some fields already replaced, so the object cannot be
    // kept as it is.
    if (result == OwnFileRead::Failed) ResetAfterRead();
    return result;
}

OwnFileRead TDataKZ::LoadUserFile(const std::string& fileName) {
    try {
        const auto bytes = ReadWholeFile(fileName, kMaxFileSize);
        // A missing or unopenable user file leaves the current data as they are; the reset happens
        // in LoadUserData, on any outcome other than Read.
        if (!bytes) {
            ShowError(kNoSuchFile);
            return OwnFileRead::Missing;
        }
        return LoadUserData(*bytes, fileName);
    } catch (const FileOpenError&) {
        ShowError(FileErrorText(kReadError, fileName));
        return OwnFileRead::Failed;
    }
}

OwnFileRead TDataKZ::LoadUserData(const Bytes& data, const std::string& path) {
    const TDataFileHeader& own = files_.User;
    const bool exact = files_.UserVersionChecked;
    const OwnFileRead result = ReadOwnData(
        data, path,
        [&](const TDataFileHeader& h) {
            return exact ? HeaderMatchesExact(h, own) : HeaderMatchesTagAndTitle(h, own);
        },
        [this](ByteReader& r, const TDataFileHeader&) { ReadBody(r); }, kReadError);
    if (result != OwnFileRead::Read) ResetAfterRead();
    return result;
}

// ---- helpers of the methods ------------------------------------------------------------

void NegateCurrents(TCfgSystem& System) {
    // Reverses the reference direction of the currents and leaves the voltages alone. Both phasor
    // sets turn together, so the magnitudes in DetectionQuantities do not change; a second call
    // restores the signs.
    for (TDataAnalys* r : {&System.FaultData.PreFault, &System.FaultData.Fault})
        for (size_t i : {size_t(kzI1), size_t(kzI2), size_t(kzI0), size_t(kzPhaseI),
                         size_t(kzPhaseI + 1), size_t(kzPhaseI + 2)})
            (*r)[i] = -(*r)[i];
}

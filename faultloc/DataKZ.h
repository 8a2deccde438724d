#pragma once
// The base of the fault-location methods (one-ended, two-ended, branched line): the common
// parameters, the common part of a calculation (input checks, one period of every signal
// before and during the fault turned into phasors and symmetrical components), the fault-type
// detection, the conversion of a reactance into a distance along the line sections, the
// preview refresh and the common block of the method files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "faultloc/CfgSystem.h"
#include "graphlib/core/DataFileHeader.h"
#include "platform/ByteStream.h"

class TPoleGraph;

/// Result codes of a calculation; the dialogs show each with its own text.
enum TKZResult : int {
    kzFound = 0,             // distance found
    kzOutside = 1,           // fault outside the lines
    kzLineParameters = 2,    // a line end without sections, a zero section reactance
    kzPreFaultInstant = 3,   // the pre-fault period lies outside the data
    kzNoSignal = 4,          // fewer than two complete records, or a signal without samples
    kzSignalOutside = 5,     // a signal does not cover an analysed period
    kzTypeUndetermined = 6,  // fault type not found
    kzCalcInstant = 8,       // the fault period lies outside the data
    kzSignalGap = 9,         // an analysed period holds a sample the recorder did not take
    kzImpossible = -1,       // failed arithmetic, no faulted branch
};

/// Modes of TDataKZ::Calculate.
enum TKZMode : int { kzOneEnded = 0, kzBranched = 1, kzTwoEnded = 2 };

/// Fault type codes 0..9; -1 undetermined.
using TKZFaultType = int32_t;
inline constexpr TKZFaultType kzTypeNone = -1;
inline constexpr TKZFaultType kzThreePhase = 6;

/// The display names of fault types 0..9.
extern const std::array<std::string, 10> FaultTypeNames;
/// The name of a fault type; empty for -1 and any other code.
std::string FaultTypeName(TKZFaultType type);

/// The quantities the fault-type detection compares (peak values for dA, dB, dC).
struct TKZDetection {
    double dA = 0, dB = 0, dC = 0;  // |superimposed phase currents|
    double s1 = 0, s2 = 0, s0 = 0;  // changes of I1, I2 (a third of RMS) and of I0 (RMS)
};

/// The fault type from the detection quantities and the I1 setting (0: relative thresholds).
TKZFaultType ClassifyFault(const TKZDetection& d, double i1Setting);

/// The files of a method: the working file's name and the headers of its working and user
/// files, and whether a user file's version must match too.
struct TKZFileKind {
    const char* WorkingFileName;
    TDataFileHeader Working;
    TDataFileHeader User;
    bool UserVersionChecked;
};

class TDataKZ {
public:
    explicit TDataKZ(const TKZFileKind& files) : files_(files) {}
    virtual ~TDataKZ() = default;
    TDataKZ(const TDataKZ&) = delete;
    TDataKZ& operator=(const TDataKZ&) = delete;

    std::string Name;               // stored and copied; nothing shows it
    double F = 50;                  // [Hz] fundamental frequency
    double T = 0.1;                 // [s] start of the analysed fault period (marker "A")
    double TPred = 0;               // [s] start of the analysed pre-fault period (marker "N")
    double I1Setting = 0;           // [A] current threshold of the type detection; 0 relative
    TPoleGraph* Preview = nullptr;  // the dialog's preview while it is open; not owned

    // Results of the last calculation.
    bool RecordA = false, RecordB = false, RecordC = false;  // complete fault data per end
    TKZFaultType FaultType = kzTypeNone;
    double FaultResistance = 0;   // [ohm] one-ended single-phase faults
    double Distance = 0;          // [km] from the reference line end
    int32_t ReferenceSystem = 0;  // 1..3: the line end the distance counts from

    /// The method's own location step, run by Calculate after the phasors are ready.
    virtual int CalcLocation() = 0;
    /// The method's line ends in order (1, 2 or 3).
    virtual std::vector<TCfgSystem*> Substations() = 0;
    /// The method's whole calculation on its own line ends (the dialogs' Calculate button).
    virtual int Calculate() = 0;
    /// The method's defaults (the base's, the method's own values and its line ends').
    virtual void SetDefaults();

    /// Copies name, f, T, pre-fault instant and I1 setting.
    void AssignBase(const TDataKZ& Source);
    /// The common block: name, f, T, pre-fault instant, I1 setting.
    void Write(ByteWriter& W) const;
    void Read(ByteReader& R);

    /// The common calculation over up to three line ends; their phasor records are written
    /// into FaultA, FaultB, FaultC. Returns a TKZResult.
    int Calculate(int Mode, TCfgSystem& SysA, TCfgSystem& SysB, TCfgSystem& SysC, TDataAvar& FaultA,
                  TDataAvar& FaultB, TDataAvar& FaultC);

    /// The detection quantities of a line end's phasor records.
    static TKZDetection DetectionQuantities(const TCfgSystem& System);
    /// Sets FaultType from System's phasor records (which stay as they are).
    void DetectFaultType(const TCfgSystem& System);
    /// Sets Distance at which System's accumulated positive-sequence reactance reaches X;
    /// returns 0, 1 (outside the line, also beyond the last section), 2 (no sections, or a
    /// zero reactance where the distance falls). System's line length must be current.
    int DistanceFromReactance(const TCfgSystem& System, double X);

    /// Copies the fault data of the line ends into the preview's channels (6 per line end;
    /// a channel without samples gets two zero samples) and rebuilds the display.
    void RefreshPreview(bool FullRange);

    // --- Files: the working file in the program folder and the user's own files -------

    /// Writes folder + the working file's name; a failure shows "Ошибка записи данных в
    /// файл <mirvas.kzN>!" and leaves the old file.
    bool SaveWorkingFile(const std::string& folder) const;
    /// Reads folder + the working file's name. Missing or another header: the defaults
    /// silently; a read error (or a file that cannot be opened): "Ошибка чтения данных с
    /// файла <mirvas.kzN>!" and the defaults.
    OwnFileRead LoadWorkingFile(const std::string& folder);
    /// Writes a user file; a failure shows the write error with the file's name.
    bool SaveUserFile(const std::string& fileName) const;
    /// Reads a user file. Missing: "Файла с таким именем не существует!", nothing changes;
    /// another header: the reset without a message; a read error: the message with the
    /// file's name, then the reset; a file that cannot be opened: the message, nothing
    /// changes.
    OwnFileRead LoadUserFile(const std::string& fileName);

    /// The bytes the writers above write.
    Bytes WorkingFileBytes() const;
    Bytes UserFileBytes() const;

    /// The readers over a file's bytes already read (`path` names it in messages).
    OwnFileRead LoadWorkingData(const Bytes& data, const std::string& path);
    OwnFileRead LoadUserData(const Bytes& data, const std::string& path);

    /// The working file's name ("mirvas.kz1" ...).
    const char* WorkingFileName() const { return files_.WorkingFileName; }

protected:
    /// The method's body after the header.
    virtual void WriteBody(ByteWriter& W) const = 0;
    virtual void ReadBody(ByteReader& R) = 0;
    /// After a user file that is not the method's or could not be read: fault data emptied,
    /// the sections of the devices that carry the line dropped, the defaults.
    virtual void ResetAfterRead() = 0;

private:
    const TKZFileKind& files_;
};

/// Negates the current entries (I1, I2, I0, Ia, Ib, Ic) of both phasor records of a line end.
void NegateCurrents(TCfgSystem& System);

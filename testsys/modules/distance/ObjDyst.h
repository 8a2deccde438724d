#pragma once
// The test object of the distance-protection module: the test-set configuration, the distance
// vector diagram with its fault model, the harmonic, composite and recorded-waveform regimes,
// the result of the last run, the impedance-plane test (zones and test points), the
// zone-determination parameters and the power-swing regime, and the test settings a RIO
// test-object file brings in (kept in memory only).
//
// File .dys (little-endian): the 131-byte header "DST" / "V5.1" / "List of distation protects",
// then the configuration block, the distance diagram (vector diagram and its name), the
// harmonic regime, the composite regime, the recorded waveforms, the 236-byte fault model,
// the impedance-plane data, the zone-determination parameters and the swing regime, each as
// its own class writes it. The result is not stored. The harmonic and composite regimes refer
// to the harmonic and single-regime libraries by index, so those libraries are loaded before
// the object (the module window does it).
//
// RIO exchange (DystRio.cpp): import of the PROTECTIONDEVICE and TESTOBJECT dialects, export
// of PROTECTIONDEVICE.

#include <memory>
#include <string>
#include <string_view>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/testwin/ObjGlobal.h"

class TConfigGeneral;
class TDataAutoZones;
class TDataBeat;
class TDataResult;
class TDigram;
class TImpendansZona;
class TListRegimsGeneral;
class TParamDyst;
class TVectDiagramDyst;
class TVectHarmonic;

/// The header of .dys files.
const TDataFileHeader& DystObjectHeader();
/// Texts of the error boxes of the object file and of a RIO import.
inline constexpr const char* kDystReadError = "Ошибка чтения данных с файла";
inline constexpr const char* kDystWriteError = "Ошибка записи данных в файл";

/// Mutual coupling models of a RIO DISTANCE block.
enum : int32_t { kMutualKM = 0, kMutualRMRL = 1, kMutualZ0MZ1 = 2 };

/// The test settings of a RIO test-object file (DISTANCE and DEFAULTS blocks): read by the
/// import, used by no run, never written to the .dys file.
struct TDystRioSettings {
    bool DistanceActive = false;
    std::string PTConnection = "LINE";  // "LINE" or "BUS"
    bool ArcResistance = false;
    int32_t MutualModel = kMutualKM;
    bool ImpedanceCorrection = false;
    double MutualMagnitude = 0;  // KM or Z0MZ1
    double MutualAngle = 0;      // [deg]
    double RMRL = 0;
    double XMXL = 0;
    double BreakerTripTime = 0.1;   // [s]
    double BreakerCloseTime = 0.1;  // [s]
    double Perc52A = 0;             // [%]
    double Perc52B = 100;           // [%]
    double LineLength = 0;
    double PrefaultTime = 1.0;            // [s]
    double MaxFaultTime = 3.0;            // [s]
    double PostfaultTime = 0.5;           // [s]
    std::string FaultIncMode = "RANDOM";  // "RANDOM", "ZERO", "FIXED" or "MAXOFFSET"
    double FaultIncAngle = 0;             // [deg]
    bool DCOffset = false;
    std::string TimeReference = "FAULT";  // "FAULT" or "START"
    bool AllowReduction = false;
    bool KSIsKL = false;

    friend bool operator==(const TDystRioSettings&, const TDystRioSettings&) = default;
};

/// The object file a name gives: the name itself when it ends in .dys (in any case), else the
/// name with its extension replaced by ".dys".
std::string DystFileName(const std::string& fileName);

/// The RIO dialects (GetRioKind).
enum : int32_t { kDystRioProtectionDevice = 0, kDystRioTestObject = 1 };

class TObjDyst : public TObjGlobal {
public:
    /// The parts with their defaults, linked: the diagram's fault model is Model, the
    /// zone-determination parameters refer to the diagram, the swing shows the impedance
    /// test's zone set. The diagram's ranges come from the configuration.
    TObjDyst();
    ~TObjDyst();
    TObjDyst(const TObjDyst&) = delete;
    TObjDyst& operator=(const TObjDyst&) = delete;

    std::unique_ptr<TConfigGeneral> Config;
    std::unique_ptr<TParamDyst> Model;
    std::unique_ptr<TVectDiagramDyst> Diagram;
    std::unique_ptr<TVectHarmonic> Harmonic;
    std::unique_ptr<TListRegimsGeneral> Regimes;
    std::unique_ptr<TDigram> Digram;
    std::unique_ptr<TDataResult> Result;
    std::unique_ptr<TImpendansZona> Impedance;
    std::unique_ptr<TDataBeat> Swing;
    std::unique_ptr<TDataAutoZones> AutoZones;
    TDystRioSettings Rio;
    /// What the last RIO import refused and limited, said when the window opens with the
    /// imported object (after the open window's save question, as the other modules say it).
    TRioLimits RioLimits;

    /// The diagram's ranges from the configuration, every range replaced, the steps within the
    /// maxima.
    void ApplyRangesFromConfig();
    /// The links between the parts (after a part was replaced).
    void LinkParts();

    /// The .dys files read: V5.0 and V5.1.
    static TObjectFileKind FileKind();
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can: the
    /// whole file is read into an object of its own, so that a file of another kind or version
    /// and a damaged one (the reason said) are refused before anything open changes.
    static std::string OpenRefusal(const std::string& path);
    /// Reads FileName. Accepted are files with the own tag and title of V5.0 in the older
    /// layout (configuration without the primary values, impedance data without the zones'
    /// unit flag) and of V5.1 in the current one. A missing file gives no message; a foreign
    /// file (another tag or title, a version before 5.0), a file of a later version, which
    /// this program cannot know, and a damaged one say what is wrong, naming the file. Unless
    /// the file was read the object gets its defaults back (the ranges from the configuration,
    /// the nominal vectors) and loses its file name. True when the object was read.
    bool LoadFromFile();
    /// The same over a file's bytes (FileName names it in the message).
    bool LoadFromData(const Bytes& data);
    /// Writes the object to DystFileName(FileName) (FileName keeps the changed name), whole or
    /// not at all: a failure shows the write error naming the file and
    /// leaves the file that was there. True when written.
    bool SaveToFile();
    /// The file's bytes as SaveToFile writes them.
    Bytes FileBytes() const;

    // ---- RIO (DystRio.cpp) ----

    /// The dialect of a RIO file: Kind 0 when the first BEGIN line naming PROTECTIONDEVICE or
    /// TESTOBJECT names PROTECTIONDEVICE, 1 for TESTOBJECT. False for a missing file and a
    /// file without such a line.
    static bool GetRioKind(const std::string& fileName, int32_t& kind);
    /// Imports a PROTECTIONDEVICE file: device names, ratings, test current, tolerances,
    /// earth factors, source impedance and the zones (added to the zone set). False for a
    /// missing file, and for a file with a value that is no number (the error box names the
    /// file and the line; the object is then as it was before the import). What the import
    /// refused and limited is kept in RioLimits, not said.
    bool LoadRioProtectionDevice(const std::string& fileName);
    /// Imports a TESTOBJECT file (DEVICE, DISTANCE, ZONE shapes, DEFAULTS) on the same terms.
    bool LoadRioTestObject(const std::string& fileName);
    /// The same imports over a text already read; `fileName` names it in the error box.
    bool ImportRioText(std::string_view text, int32_t kind, const std::string& fileName);
    /// Writes the object's settings and zones as a PROTECTIONDEVICE file (replacing it whole
    /// or not at all; a failure shows the write error naming the file). The object keeps its
    /// file name. True when written.
    bool SaveRioProtectionDevice(const std::string& fileName) const;
    /// The text SaveRioProtectionDevice writes, UTF-8 (the file holds it in code page 1251).
    std::string RioProtectionDeviceText() const;

private:
    void ReadBody(ByteReader& f, int32_t mode);
    void WriteBody(ByteWriter& f) const;
    /// Every part back to a new object's values (after a damaged file).
    void ResetParts();
    /// What a new object shows: ranges from the configuration, nominal vectors.
    void SetDefaults();
};

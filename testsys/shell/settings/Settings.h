#pragma once
// The test system's persistent settings and the values derived from the test set's limits:
//   Calibrate.clb  calibration coefficients of the six outputs, switching delays of the eight
//                  binary outputs
//   Duzu.cft       port, program switches, graph configuration, colour sets of displays and
//                  reports
//   Duzu.cfn       the last object file of each of the 13 test modules
// All three live in the program folder, which every routine takes as a parameter (with its
// trailing '/'); nothing here depends on or changes the current folder. A reader whose file
// exists but cannot be opened throws FileOpenError (InitDeviceSettings catches it).
//
// The range table and the DAC scale factors are what the output packers of the test-set link
// use to turn volts and amperes into converter codes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/TextUtils.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

// --- Range table and DAC scale factors -------------------------------------------------------

/// Integer limits of the test set's outputs (effective values).
constexpr int kDeviceUMax = 125;  // V, AC voltage outputs Ua, Ub, Uc
constexpr int kDeviceIMax = 25;   // A, AC current outputs Ia, Ib, Ic

/// What the test set can output; every page and diagram limits its values to this table.
struct TDeviceRangeTable {
    double UMaxAC = 0;   // V, effective value
    double IMaxAC = 0;   // A, effective value
    double UMaxDC = 0;   // V: round(UMaxAC * 1.4)
    double IMaxDC = 0;   // A: IMaxAC / 2
    double FreqMin = 0;  // Hz
    double FreqMax = 0;  // Hz
};

/// The table derived from the two integer maxima.
constexpr TDeviceRangeTable MakeDeviceRangeTable(int uMax = kDeviceUMax, int iMax = kDeviceIMax) {
    const double dc = uMax * 1.4;  // rounded to the nearest volt, not truncated (175, not 174)
    return {double(uMax), double(iMax), double(static_cast<int64_t>(dc + 0.5)),
            iMax / 2.0,   1.0,          1000.0};
}

/// Scale factors from volts and amperes to converter codes.
///   code of an effective value      = value * DacFactorU (or DacFactorI): the maximum gives 65536
///   code of an instantaneous value  = value * DacFactorUPeak (or DacFactorIPeak): plus or minus
///                                     the maximum times sqrt(2) gives plus or minus 32767
/// How the calibration coefficients enter before the scaling is the packers' business.
struct TDacFactors {
    double DacFactorU = 0;      // codes per volt (effective)
    double DacFactorI = 0;      // codes per ampere (effective)
    double DacFactorUPeak = 0;  // codes per volt (instantaneous)
    double DacFactorIPeak = 0;  // codes per ampere (instantaneous)
};

constexpr double kSqrt2 = 1.414213562373095;

constexpr TDacFactors MakeDacFactors(int uMax = kDeviceUMax, int iMax = kDeviceIMax) {
    return {65536.0 / uMax, 65536.0 / iMax, 32767.0 / (uMax * kSqrt2), 32767.0 / (iMax * kSqrt2)};
}

/// The program-wide table and factors (filled with the defaults above before main runs, and
/// again by InitDeviceSettings).
extern TDeviceRangeTable DeviceRangeTable;
extern TDacFactors DacFactors;

// --- Calibrate.clb ----------------------------------------------------------------------------

/// Calibration coefficients, the test signals of the calibration window and the switching
/// delays of the binary outputs. Angles in degrees, voltages in volts, currents in amperes.
struct TCalibration {
    TDateTime CalibrationDate = 0;  // days since 1899-12-30
    std::string CalibratorName;     // UTF-8
    // AC magnitude coefficient and angle correction per output.
    double KUa = 0, KFiUa = 0, KUb = 0, KFiUb = 0, KUc = 0, KFiUc = 0;
    double KIa = 0, KFiIa = 0, KIb = 0, KFiIb = 0, KIc = 0, KFiIc = 0;
    double KF = 0;  // frequency coefficient
    // AC test signal of the calibration window: magnitude and angle per output, frequency (Hz).
    double MUa = 0, FiUa = 0, MUb = 0, FiUb = 0, MUc = 0, FiUc = 0;
    double MIa = 0, FiIa = 0, MIb = 0, FiIb = 0, MIc = 0, FiIc = 0, F = 0;
    // Step increments of the window's buttons.
    double StepU = 0, StepFiU = 0, StepI = 0, StepFiI = 0, StepF = 0;
    // DC coefficients and DC test values.
    double KDUa = 0, KDUb = 0, KDUc = 0, KDIa = 0, KDIb = 0, KDIc = 0;
    double DUa = 0, DUb = 0, DUc = 0, DIa = 0, DIb = 0, DIc = 0;
    double StepU_d = 0, StepI_d = 0;
    std::array<double, 8> TimeTripOut{};    // ms, delay of binary outputs 1..8 when closing
    std::array<double, 8> TimeReturnOut{};  // ms, delay of binary outputs 1..8 when opening

    friend bool operator==(const TCalibration&, const TCalibration&) = default;
};

inline constexpr const char* kCalibrationFileName = "Calibrate.clb";
const TDataFileHeader& CalibrationHeader();  // "CLB" "V3.1" "Calibrate koeficients"

/// Every field its default; CalibrationDate stays as it was.
void SetDefaultCalibration(TCalibration& cal);

/// Reads folder + "Calibrate.clb" (versions V3.1, V3.0, V1.0). A missing, foreign or unreadable
/// file gives the defaults with CalibrationDate = today; a read error also shows
/// "Ошибка чтения коэффициентов калибровки <calibrate.clb>!". Delays an older version does not
/// carry keep the values cal held.
OwnFileRead ReadCalibrationFile(const std::string& folder, TCalibration& cal, TDateTime today);
/// The same over the bytes of the file (nothing: the file is missing).
OwnFileRead ReadCalibrationData(const std::optional<Bytes>& data, TCalibration& cal,
                                TDateTime today);

/// Writes folder + "Calibrate.clb" (version V3.1). A failure shows
/// "Ошибка записи файла коэффициентов калибровки <calibrate.clb>!" and leaves the old file.
bool WriteCalibrationFile(const std::string& folder, const TCalibration& cal);

// --- Duzu.cft ---------------------------------------------------------------------------------

/// Colour of each of the 22 signals: Ua, Ub, Uc, Ia, Ib, Ic, binary inputs 1..8, outputs 1..8.
using TSignalColors = std::array<TColor, 22>;

/// The test system's settings record (Duzu.cft).
struct TSettings {
    int32_t PortNumber = 0;  // COM port number of the test set
    bool AutoSave = false;   // the main window's auto-save switch
    bool AddResult = false;  // the main window's add-result switch
    TConfigGraph StoredConfigGraph;
    TSignalColors DisplayColors{};  // screen
    TColor ReportBackgroundColor = 0;
    TColor ReportAxesColor = 0;
    TColor ReportTextColor = 0;
    bool ReportGridVisible = false;
    TColor ReportGridColor = 0;
    PenStyle ReportGridStyle = PenStyle::Solid;
    TSignalColors ReportColors{};  // protocol pages
    int32_t PortSpeed = 0;         // baud: 115200, 460800 or 921600

    friend bool operator==(const TSettings&, const TSettings&) = default;
};

inline constexpr const char* kSettingsFileName = "Duzu.cft";
const TDataFileHeader& SettingsHeader();  // "CFT" "V3.1" "Configuration file"

/// Byte offsets of Duzu.cft from the start of the file.
namespace SettingsFileOffset {
inline constexpr size_t PortNumber = 131, AutoSave = 135, AddResult = 136, StoredConfigGraph = 137,
                        DisplayColors = 641, ReportBackgroundColor = 729, ReportAxesColor = 733,
                        ReportTextColor = 737, ReportGridVisible = 741, ReportGridColor = 745,
                        ReportGridStyle = 749, ReportColors = 753, PortSpeed = 841;
}  // namespace SettingsFileOffset
constexpr size_t kSettingsFileSize = 845;
constexpr size_t kSettingsFileSizeWithoutSpeed = 841;

/// The settings defaults. StoredConfigGraph gets the graph library's defaults
/// (SetDefaultConfigGraph, which leaves the fields without a default as they were) and then the
/// test system's own values: LastWindowAxisBand 27, an empty abscissa name, abscissa divisions
/// not at the samples, five ordinate divisions and the ordinate scale 0.75.
void SetDefaultSettings(TSettings& settings);
/// A record made anew with every default.
TSettings DefaultSettings();

/// Reads folder + "Duzu.cft". A missing or foreign file gives the defaults silently; a read
/// error shows "Ошибка чтения файла конфигурации <duzu.cft>!" and gives the defaults. A file
/// that ends before PortSpeed gives 115200. The graph configuration is validated on load.
OwnFileRead ReadSettingsFile(const std::string& folder, TSettings& settings);
OwnFileRead ReadSettingsData(const std::optional<Bytes>& data, TSettings& settings);

/// Writes folder + "Duzu.cft" (845 bytes). A failure shows
/// "Ошибка записи файла конфигурации <duzu.cft>!" and leaves the old file.
bool WriteSettingsFile(const std::string& folder, const TSettings& settings);

// --- Duzu.cfn ---------------------------------------------------------------------------------

/// The last object file of each module: 0 independent source, 1 distance protection,
/// 2 intermediate relays, 3 voltage relays, 4 current relays, 5 overcurrent protection,
/// 6 frequency relays, 7 power relays, 8 synchronizer, 9 independent frequency,
/// 10 differential relays, 11 MRZS-05M, 12 MRZS-05L.
using TNameObj = std::array<std::string, 13>;

inline constexpr const char* kNamesFileName = "Duzu.cfn";
const TDataFileHeader& NamesHeader();  // "CFN" "V1.6" "Configuration file names"

void ClearNames(TNameObj& names);

/// Reads folder + "Duzu.cfn": a missing or foreign file empties the names; entries beyond the
/// stored count keep their values. A read error shows
/// "Ошибка чтения файла наименований <duzu.cfn>!" and empties the names.
OwnFileRead ReadNamesFile(const std::string& folder, TNameObj& names);
OwnFileRead ReadNamesData(const std::optional<Bytes>& data, TNameObj& names);

/// Writes folder + "Duzu.cfn". A failure shows "Ошибка записи файла наименований <duzu.cfn>!".
bool WriteNamesFile(const std::string& folder, const TNameObj& names);

// --- Program-wide state ----------------------------------------------------------------------

/// The program-wide records (their defaults until InitDeviceSettings has read the files).
extern TCalibration Calibration;
extern TSettings Settings;
extern TNameObj NameObj;

/// Start-up: reads Duzu.cfn, Duzu.cft and Calibrate.clb from the folder (a file that cannot be
/// opened does not stop the next one), then fills DeviceRangeTable and DacFactors.
void InitDeviceSettings(const std::string& folder, TDateTime today);

/// Today's local date as a date-time (days since 1899-12-30, no time of day).
TDateTime CurrentDate();

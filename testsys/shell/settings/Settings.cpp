/*
 * Holds the program-wide calibration, settings and object names and moves them to and from their
 * three files. Each kind has a header, a set of defaults, a reader and a writer; the readers fill
 * a copy and replace the caller's record only when the whole read succeeded, otherwise they set
 * the defaults. The body readers and writers are positional, so their field order must stay the
 * same on both sides. InitDeviceSettings loads all three at start-up and then rebuilds the two
 * device tables.
 */
#include "testsys/shell/settings/Settings.h"

#include <ctime>
#include <functional>
#include <stdexcept>

#include "graphlib/core/CivilDate.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

// Usable from program start; InitDeviceSettings assigns both tables again with the device limits
// passed explicitly.
TDeviceRangeTable DeviceRangeTable = MakeDeviceRangeTable();
TDacFactors DacFactors = MakeDacFactors();

namespace {
// Wraps the in-place filler so that the global record can be initialised with finished defaults.
TCalibration DefaultCalibration() {
    TCalibration c;
    SetDefaultCalibration(c);
    return c;
}
}  // namespace

// The defaults from the start; InitDeviceSettings reads the files over them.
TCalibration Calibration = DefaultCalibration();
TSettings Settings = DefaultSettings();
TNameObj NameObj;

namespace {

// Goes into the headers of all three files, so changing it affects how each of them is recognised
// or written.
constexpr const char* kMakerText = "DUZU settings";

// Messages name the files in lower case, whatever the folder.
constexpr const char* kCalibrationShownName = "calibrate.clb";
constexpr const char* kSettingsShownName = "duzu.cft";
constexpr const char* kNamesShownName = "duzu.cfn";

void ShowFileError(const char* message, const char* shownName) {
    ShowError(FileErrorText(message, shownName));
}

// --- Calibrate.clb ------------------------------------------------------------------------

// Fields 3..47 in file order.
constexpr double TCalibration::*kCoefficientFields[] = {
    &TCalibration::KUa,     &TCalibration::KFiUa,   &TCalibration::KUb,   &TCalibration::KFiUb,
    &TCalibration::KUc,     &TCalibration::KFiUc,   &TCalibration::KIa,   &TCalibration::KFiIa,
    &TCalibration::KIb,     &TCalibration::KFiIb,   &TCalibration::KIc,   &TCalibration::KFiIc,
    &TCalibration::KF,      &TCalibration::MUa,     &TCalibration::FiUa,  &TCalibration::MUb,
    &TCalibration::FiUb,    &TCalibration::MUc,     &TCalibration::FiUc,  &TCalibration::MIa,
    &TCalibration::FiIa,    &TCalibration::MIb,     &TCalibration::FiIb,  &TCalibration::MIc,
    &TCalibration::FiIc,    &TCalibration::F,       &TCalibration::StepU, &TCalibration::StepFiU,
    &TCalibration::StepI,   &TCalibration::StepFiI, &TCalibration::StepF, &TCalibration::KDUa,
    &TCalibration::KDUb,    &TCalibration::KDUc,    &TCalibration::KDIa,  &TCalibration::KDIb,
    &TCalibration::KDIc,    &TCalibration::DUa,     &TCalibration::DUb,   &TCalibration::DUc,
    &TCalibration::DIa,     &TCalibration::DIb,     &TCalibration::DIc,   &TCalibration::StepU_d,
    &TCalibration::StepI_d,
};
// The table drives both reading and writing. Fields 3 to 47 make 45 entries, and since each is
// stored as an 8-byte double, one entry too many or too few would shift everything behind it by 8
// bytes.
static_assert(std::size(kCoefficientFields) == 45);

// The layouts differ only in the relay delays after the coefficients: V10 has none, V30 one
// operate and one release time, V31 the full arrays of both.
enum class CalibrationLayout { None, V10, V30, V31 };

// Tag and title are compared first and the version separately, so that older calibration files
// remain readable. An unknown version gives None, which the reader's check rejects.
CalibrationLayout LayoutOf(const TDataFileHeader& h) {
    if (!HeaderMatchesTagAndTitle(h, CalibrationHeader())) return CalibrationLayout::None;
    const std::string version = h.VersionText();  // up to the first zero
    if (version == "V3.1") return CalibrationLayout::V31;
    if (version == "V3.0") return CalibrationLayout::V30;
    if (version == "V1.0") return CalibrationLayout::V10;
    return CalibrationLayout::None;
}

// Date, name and coefficients are common to the three layouts. Delays that the layout lacks are
// not touched, so they keep what the record held on entry.
void ReadCalibrationBody(ByteReader& r, CalibrationLayout layout, TCalibration& cal) {
    cal.CalibrationDate = r.F64();
    cal.CalibratorName = ReadFileString(r);
    for (auto field : kCoefficientFields) cal.*field = r.F64();
    if (layout == CalibrationLayout::V31) {
        for (double& t : cal.TimeTripOut) t = r.F64();
        for (double& t : cal.TimeReturnOut) t = r.F64();
    } else if (layout == CalibrationLayout::V30) {
        // This layout fills element 0 alone; the other relays keep their earlier delays, for
        // example 4.8 and 5.8 when the record still holds the defaults.
        cal.TimeTripOut[0] = r.F64();
        cal.TimeReturnOut[0] = r.F64();
    }
}

// --- Duzu.cft -----------------------------------------------------------------------------

void PadTo(ByteWriter& w, size_t offset) {
    // The check must come before the subtraction, which is unsigned: with 12 bytes written and an
    // offset of 10, the difference would wrap round to a huge count instead of -2.
    if (w.Size() > offset) throw std::logic_error("settings field written past its offset");
    w.Zeros(offset - w.Size());
}

void SkipTo(ByteReader& r, size_t offset) {
    // Reading past the offset means that the fields before it and the offset table disagree; the
    // unsigned subtraction below would wrap here too.
    if (r.Position() > offset) throw std::logic_error("settings field read past its offset");
    r.Skip(offset - r.Position());
}

void WriteColors(ByteWriter& w, const TSignalColors& colors) {
    for (TColor c : colors) w.I32(c);
}

void ReadColors(ByteReader& r, TSignalColors& colors) {
    for (TColor& c : colors) c = r.I32();
}

// The byte is checked against the last style before the cast, so a number outside the enumeration
// becomes a solid line instead of an invalid value.
PenStyle ReadPenStyle(ByteReader& r) {
    const uint8_t v = r.U8();
    return v <= static_cast<uint8_t>(PenStyle::InsideFrame) ? static_cast<PenStyle>(v)
                                                            : PenStyle::Solid;
}

namespace so = SettingsFileOffset;

// Mirrors ReadSettingsBody field by field, so a change here needs the same change there. The two
// PadTo calls fill gaps with zeros to bring the grid colour and the report colours to their fixed
// offsets.
void WriteSettingsBody(ByteWriter& w, const TSettings& s) {
    w.I32(s.PortNumber);
    w.Bool(s.AutoSave);
    w.Bool(s.AddResult);
    WriteConfigGraph(w, s.StoredConfigGraph);
    WriteColors(w, s.DisplayColors);
    w.I32(s.ReportBackgroundColor);
    w.I32(s.ReportAxesColor);
    w.I32(s.ReportTextColor);
    w.Bool(s.ReportGridVisible);
    PadTo(w, so::ReportGridColor);
    w.I32(s.ReportGridColor);
    w.U8(static_cast<uint8_t>(s.ReportGridStyle));
    PadTo(w, so::ReportColors);
    WriteColors(w, s.ReportColors);
    // Must stay last: the reader takes the end of the data at this point to mean that no speed was
    // stored.
    w.I32(s.PortSpeed);
}

// The reader covers the whole file (the header was read from it), so positions are file offsets.
void ReadSettingsBody(ByteReader& r, TSettings& s) {
    // Passes over whatever of the header is still unread, so the first field is taken from its
    // fixed place.
    SkipTo(r, so::PortNumber);
    s.PortNumber = r.I32();
    s.AutoSave = r.Bool();
    s.AddResult = r.Bool();
    s.StoredConfigGraph = ReadConfigGraph(r);
    ReadColors(r, s.DisplayColors);
    s.ReportBackgroundColor = r.I32();
    s.ReportAxesColor = r.I32();
    s.ReportTextColor = r.I32();
    s.ReportGridVisible = r.Bool();
    SkipTo(r, so::ReportGridColor);
    s.ReportGridColor = r.I32();
    s.ReportGridStyle = ReadPenStyle(r);
    SkipTo(r, so::ReportColors);
    ReadColors(r, s.ReportColors);
    // A file written before the port speed existed ends here.
    s.PortSpeed = r.AtEnd() ? 115200 : r.I32();
}

/// The own-file flow over bytes already read (none: a missing file). Read errors are reported
/// by the callers, which name the files in their own way.
OwnFileRead ReadOptionalData(const std::optional<Bytes>& data,
                             const std::function<bool(const TDataFileHeader&)>& check,
                             const std::function<void(ByteReader&, const TDataFileHeader&)>& body) {
    // With no data neither callback runs. Missing is kept apart from Failed because the callers
    // show a message only for Failed.
    if (!data) return OwnFileRead::Missing;
    return ReadOwnData(*data, {}, check, body, {});
}

}  // namespace

// --- Calibrate.clb ----------------------------------------------------------------------------

const TDataFileHeader& CalibrationHeader() {
    // Newly written files carry this version, while LayoutOf accepts two older ones beside it.
    static const TDataFileHeader h =
        TDataFileHeader::Make("CLB", "V3.1", "Calibrate koeficients", kMakerText);
    return h;
}

void SetDefaultCalibration(TCalibration& c) {
    // The date is held over because the next line replaces the whole record. The calibrator's name
    // is not, so it is reset with the rest.
    const double date = c.CalibrationDate;
    c = TCalibration{};
    c.CalibrationDate = date;
    c.KUa = c.KUb = c.KUc = c.KIa = c.KIb = c.KIc = 1.0;
    c.KF = 1.0;
    c.MUa = c.MUb = c.MUc = 57.74;
    // Voltages, and currents below, form a balanced three-phase set: the second and third phases
    // lie 120 degrees either side of the first.
    c.FiUa = 0.0;
    c.FiUb = -120.0;
    c.FiUc = 120.0;
    c.MIa = c.MIb = c.MIc = 1.0;
    c.FiIa = 0.0;
    c.FiIb = -120.0;
    c.FiIc = 120.0;
    c.F = 50.0;
    c.StepU = 0.0001;
    c.StepFiU = 0.001;
    c.StepI = 0.0001;
    c.StepFiI = 0.001;
    c.StepF = 0.001;
    c.KDUa = c.KDUb = c.KDUc = c.KDIa = c.KDIb = c.KDIc = 1.0;
    c.StepU_d = 0.0001;
    c.StepI_d = 0.0001;
    c.TimeTripOut.fill(4.8);
    c.TimeReturnOut.fill(5.8);
}

// No separator is inserted between folder and name, here or in the other file functions. An
// exception from opening the file passes to the caller.
OwnFileRead ReadCalibrationFile(const std::string& folder, TCalibration& cal, TDateTime today) {
    return ReadCalibrationData(ReadWholeFile(folder + kCalibrationFileName), cal, today);
}

OwnFileRead ReadCalibrationData(const std::optional<Bytes>& data, TCalibration& cal,
                                TDateTime today) {
    // Reading into a copy keeps a body that breaks off halfway from leaving a mixed record. It
    // starts from the caller's values because older layouts do not supply every delay.
    TCalibration read = cal;
    const OwnFileRead result = ReadOptionalData(
        data, [](const TDataFileHeader& h) { return LayoutOf(h) != CalibrationLayout::None; },
        [&](ByteReader& r, const TDataFileHeader& h) {
            // The layout is worked out again since the check above can only answer yes or no.
            ReadCalibrationBody(r, LayoutOf(h), read);
        });
    if (result == OwnFileRead::Read) {
        cal = std::move(read);
        return result;
    }
    if (result == OwnFileRead::Failed)
        ShowFileError("Ошибка чтения коэффициентов калибровки", kCalibrationShownName);
    // Reached for a missing file as well, which gets the defaults without a message here.
    SetDefaultCalibration(cal);
    // Set separately because SetDefaultCalibration deliberately keeps the date it finds.
    cal.CalibrationDate = today;
    return result;
}

// Writes the full V3.1 layout whatever version was read, so saving brings an older file up to
// date. All operate delays come before all release delays, as ReadCalibrationBody expects.
bool WriteCalibrationFile(const std::string& folder, const TCalibration& c) {
    return WriteOwnFile(
        folder + kCalibrationFileName, CalibrationHeader(),
        [&](ByteWriter& w) {
            w.F64(c.CalibrationDate);
            WriteFileString(w, c.CalibratorName);
            for (auto field : kCoefficientFields) w.F64(c.*field);
            for (double t : c.TimeTripOut) w.F64(t);
            for (double t : c.TimeReturnOut) w.F64(t);
        },
        "Ошибка записи файла коэффициентов калибровки", kCalibrationShownName);
}

// --- Duzu.cft ---------------------------------------------------------------------------------

const TDataFileHeader& SettingsHeader() {
    // Settings have no choice of layouts by version as calibration has; the optional port speed at
    // the end is the one variation the reader allows.
    static const TDataFileHeader h =
        TDataFileHeader::Make("CFT", "V3.1", "Configuration file", kMakerText);
    return h;
}

void SetDefaultSettings(TSettings& s) {
    s.PortNumber = 1;
    s.AutoSave = true;
    s.AddResult = true;

    // The graph library's defaults, with the test system's own values over them: a taller
    // abscissa strip, an unnamed time axis with evenly spaced divisions and a flatter ordinate
    // of five divisions.
    TConfigGraph& g = s.StoredConfigGraph;
    SetDefaultConfigGraph(g);
    g.LastWindowAxisBand = 27;
    g.AxisX.Name.clear();
    g.AxisX.TicksAtSamples = false;
    g.AxisY.TickCount = 5;
    g.AxisY.Scale = 0.75;

    // Colours are 0x00BBGGRR, so 0x000000FF is red and 0x00FF0000 blue. The position in the list
    // is what ties a colour to its signal, and the file keeps the same order.
    s.DisplayColors = {0x0000FFFF, 0x0000FF00, 0x000000FF, 0x0000FFFF, 0x0000FF00, 0x000000FF,
                       0x0000FFFF, 0x0000FF00, 0x000000FF, 0x00FFFF00, 0x00FF00FF, 0x00FF0000,
                       0x00FFFFFF, 0x00008080, 0x00FFFF00, 0x0000FF00, 0x0000FFFF, 0x00FF00FF,
                       0x000000FF, 0x00008080, 0x00FF0000, 0x00FFFFFF};
    s.ReportBackgroundColor = clWhite;
    s.ReportAxesColor = clSilver;
    s.ReportTextColor = clBlack;
    s.ReportGridVisible = true;
    s.ReportGridColor = RGB(230, 230, 230);
    s.ReportGridStyle = PenStyle::Solid;
    // A separate set for the white report background: the first entry is 0x0000D2D2, a darker
    // yellow than the display's 0x0000FFFF.
    s.ReportColors = {0x0000D2D2, 0x0000C800, 0x000000FF, 0x0000D2D2, 0x0000C800, 0x000000FF,
                      0x00000080, 0x00008000, 0x00008080, 0x00800000, 0x00800080, 0x00808000,
                      0x000000FF, 0x00000000, 0x00008000, 0x00000080, 0x00800000, 0x00008080,
                      0x00808000, 0x00800080, 0x00000000, 0x000000FF};
    // The same speed stands in ReadSettingsBody for files that end without one; keep the two
    // equal.
    s.PortSpeed = 115200;
}

TSettings DefaultSettings() {
    TSettings s;
    SetDefaultSettings(s);
    return s;
}

OwnFileRead ReadSettingsFile(const std::string& folder, TSettings& settings) {
    return ReadSettingsData(ReadWholeFile(folder + kSettingsFileName), settings);
}

OwnFileRead ReadSettingsData(const std::optional<Bytes>& data, TSettings& settings) {
    // As with calibration, a failed read never leaves half of the new settings in the caller's
    // record.
    TSettings read = settings;
    const OwnFileRead result = ReadOptionalData(
        data, [](const TDataFileHeader& h) { return HeaderMatchesExact(h, SettingsHeader()); },
        [&](ByteReader& r, const TDataFileHeader&) { ReadSettingsBody(r, read); });
    if (result == OwnFileRead::Read) {
        settings = std::move(read);
        return result;
    }
    if (result == OwnFileRead::Failed) ShowFileError(kConfigReadError, kSettingsShownName);
    // Replaces the caller's values altogether, so settings held before a missing or unreadable
    // file do not survive the call.
    SetDefaultSettings(settings);
    return result;
}

bool WriteSettingsFile(const std::string& folder, const TSettings& settings) {
    return WriteOwnFile(
        folder + kSettingsFileName, SettingsHeader(),
        [&](ByteWriter& w) { WriteSettingsBody(w, settings); }, kConfigWriteError,
        kSettingsShownName);
}

// --- Duzu.cfn ---------------------------------------------------------------------------------

const TDataFileHeader& NamesHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("CFN", "V1.6", "Configuration file names", kMakerText);
    return h;
}

// Empties the entries but keeps their number, which the reader and writer use as the size of the
// list.
void ClearNames(TNameObj& names) {
    for (std::string& n : names) n.clear();
}

OwnFileRead ReadNamesFile(const std::string& folder, TNameObj& names) {
    return ReadNamesData(ReadWholeFile(folder + kNamesFileName), names);
}

OwnFileRead ReadNamesData(const std::optional<Bytes>& data, TNameObj& names) {
    TNameObj read = names;
    const OwnFileRead result = ReadOptionalData(
        data, [](const TDataFileHeader& h) { return HeaderMatchesExact(h, NamesHeader()); },
        [&](ByteReader& r, const TDataFileHeader&) {
            const int32_t count = r.I32();
            // The count comes from the file, so it is also limited by the array. A count of 3
            // fills entries 0 to 2 and leaves the rest as the caller had them; zero or a negative
            // count reads none.
            for (int32_t k = 0; k < count && k < static_cast<int32_t>(read.size()); ++k)
                read[static_cast<size_t>(k)] = ReadFileString(r);
        });
    if (result == OwnFileRead::Read) {
        names = std::move(read);
        return result;
    }
    if (result == OwnFileRead::Failed)
        ShowFileError("Ошибка чтения файла наименований", kNamesShownName);
    ClearNames(names);
    return result;
}

bool WriteNamesFile(const std::string& folder, const TNameObj& names) {
    return WriteOwnFile(
        folder + kNamesFileName, NamesHeader(),
        [&](ByteWriter& w) {
            // The count goes first, so a reader whose array has another size knows how many names
            // follow.
            w.I32(static_cast<int32_t>(names.size()));
            for (const std::string& n : names) WriteFileString(w, n);
        },
        "Ошибка записи файла наименований", kNamesShownName);
}

// --- Start-up ---------------------------------------------------------------------------------

void InitDeviceSettings(const std::string& folder, TDateTime today) {
    // A file that cannot be opened must not keep the program from starting: its owner keeps
    // its defaults and the next file is read.
    const auto guarded = [](auto&& read, auto&& fallback) {
        // The readers deal with missing and malformed data themselves; this catches what is thrown
        // past them, such as a failure to open the file.
        try {
            read();
        } catch (const std::exception&) {
            fallback();
        }
    };
    guarded([&] { ReadNamesFile(folder, NameObj); }, [] { ClearNames(NameObj); });
    guarded([&] { ReadSettingsFile(folder, Settings); }, [] { Settings = DefaultSettings(); });
    guarded([&] { ReadCalibrationFile(folder, Calibration, today); },
            [&] {
                // The exception left ReadCalibrationFile before its own default branch could run,
                // so both the defaults and today's date are set here.
                SetDefaultCalibration(Calibration);
                Calibration.CalibrationDate = today;
            });
    // Built from the device limits and not from the files, so the tables come out the same
    // whichever reads failed.
    DeviceRangeTable = MakeDeviceRangeTable(kDeviceUMax, kDeviceIMax);
    DacFactors = MakeDacFactors(kDeviceUMax, kDeviceIMax);
}

TDateTime CurrentDate() {
    return static_cast<TDateTime>(LocalDateDays());
}

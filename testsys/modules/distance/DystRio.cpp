// The RIO exchange of the distance object: import of the PROTECTIONDEVICE and TESTOBJECT
// dialects (settings here, zone shapes through the zone library's reader, one line at a time),
// export of PROTECTIONDEVICE.
//
// An import works on copies of the parts it changes (configuration, fault model, zone set,
// RIO test settings) and hands them over only when the whole text was read: a value that is
// no number leaves the object as it was and names the file and the line in its error box. A
// value outside its range, or a word a key does not know, takes the key's fallback and is
// noted (TRioReplacements), as the zones left out are; the window says them after the import.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioZones.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ObjDyst.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Passed to ReadWholeFile as its size limit, so an import or a kind check takes in at most 64 MiB
// at once.
constexpr size_t kMaxRioFileSize = size_t(64) << 20;  // settings exports are a few kilobytes
constexpr double kSqrt3 = 1.7320508075688772;
// Serves as an upper bound for settings that have no limit of their own. ToNumber refuses
// infinities, so a value compared with this bound is finite and passes.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The view borrows the bytes, so the Bytes object must outlive it. The callers keep theirs in a
// local variable until the parse has ended.
std::string_view AsText(const Bytes& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

/// A number of the file; anything else ends the import.
double ToNumber(const std::string& text) {
    double v = 0;
    // The finiteness test also stops text that parses to an infinity or a NaN, which would slip
    // through later range checks and calculations. ReadError is the type ImportRioText catches to
    // name the failing line.
    if (!TryStrToFloat(text, v) || !std::isfinite(v)) throw ReadError("not a number: " + text);
    return v;
}

TComplex Polar(double magnitude, double angle) {
    return PolarToComplex({magnitude, angle});
}

/// What an import changes, read aside.
struct ImportTarget {
    // ImportRioText fills these from the live object before reading, so a setting the file does
    // not mention keeps its present value when the parts are handed back.
    TConfigGeneral Config;
    TParamDyst Model;
    TZonaData Zones;
    TDystRioSettings Rio;
    // Set by the TESTOBJECT key IMPPRIM. The PROTECTIONDEVICE reader has no key for it, so such an
    // import leaves the flag as it was.
    bool ZonesPrimary = false;
};

// ---- PROTECTIONDEVICE ----

class DeviceSettingsReader {
public:
    DeviceSettingsReader(ImportTarget& t, TRioMaxima& maxima, TRioReplacements& replaced)
        : t_(t), maxima_(maxima), replaced_(replaced) {}

    /// Line `number` (from 1) of the text.
    void Line(const std::string& line, size_t number) {
        const std::string word = ExtractFirstWord(line);
        const std::string rest = ExtractAfterFirstWord(line);
        // Splits at commas only, with fields counted from 1; for "100, 5, 50" field 3 holds the
        // frequency.
        auto text = [&rest](int n) { return ExtractField(n, ',', rest); };
        auto field = [&text](int n) { return ToNumber(text(n)); };
        // Field n within lo..hi, else the fallback, noted.
        auto within = [&](int n, double lo, double hi, double fallback, double shown = 1) {
            // The value is divided by `shown` before the comparison, so lo, hi and fallback are in
            // the object's units while the file may use others. A field that is no number throws
            // here, before any fallback is considered.
            const double v = field(n) / shown;
            if (v >= lo && v <= hi) return v;
            // The fallback is multiplied back by `shown`, so the note gives it in the file's
            // units, next to the file's own text.
            replaced_.Add(word, text(n), TRioReplacements::Shown(fallback * shown), n);
            return fallback;
        };
        TConfigGeneral& c = t_.Config;
        TParamDyst& m = t_.Model;
        const double uMax = DeviceRangeTable.UMaxAC;
        const double iMax = DeviceRangeTable.IMaxAC;
        // A word outside this chain is passed over without a note. Zone lines take that way,
        // because ImportRioText hands the same line to the zone reader first.
        if (word == "DEVICE") {
            c.NameDevice = rest;
        } else if (word == "SUBSTATION") {
            c.NameStation = rest;
        } else if (word == "FEEDER") {
            c.NameFider = rest;
        } else if (word == "RATING") {
            // Line to line in the file, line to earth in the object; the test set's limits
            // hold.
            const double u = field(1) / kSqrt3, i = field(2);
            // A file value of 100 becomes 100 / 1.732 = 57.735. The fallback is the nearest limit
            // instead of a fixed number: if uMax were 300, a file value of 600 would give 346.4,
            // be stored as 300 and be noted as 519.615.
            c.RangeAC.URange.Default = within(1, 0, uMax, std::clamp(u, 0.0, uMax), kSqrt3);
            c.RangeAC.IRange.Default = within(2, 0, iMax, std::clamp(i, 0.0, iMax));
            // A frequency outside the table's range leaves the present nominal frequency in place,
            // since the fallback is the field itself.
            c.FreqNom = within(3, DeviceRangeTable.FreqMin, DeviceRangeTable.FreqMax, c.FreqNom);
        } else if (word == "MAX") {
            // Both fields are read without the root of three that RATING uses, and the export
            // writes the maximum voltage the same way.
            const double u = field(1), i = field(2);
            // The test set's limits hold whatever the file says; a maximum it cannot give is
            // refused in the shared limiting step.
            c.RangeAC.URange.Max = std::clamp(u, 0.0, uMax);
            c.RangeAC.IRange.Max = std::clamp(i, 0.0, iMax);
            // The notes take the file's unclamped u and i, with the line and its number. After the
            // clamping above, the configuration no longer shows that the file asked for more, so
            // LimitImportedConfig needs these to tell.
            maxima_.Note(true, u, "PROTECTIONDEVICE", number, line);
            maxima_.Note(false, i, "PROTECTIONDEVICE", number, line);
        } else if (word == "ITEST") {
            m.SetCurrent = within(1, 0, iMax, 2.0);
        } else if (word == "CURRGROUND") {
            // Any word but LINE selects the busbar side. The TESTOBJECT key CTSTARTPOINT falls
            // back the other way, to LINE, so the two cannot share one default.
            m.CTDirection = RemoveSpaces(rest) == "LINE" ? kCTIntoLine : kCTToBusbars;
            replaced_.Word(word, RemoveSpaces(rest), {"LINE", "BUS"}, "BUS");
        } else if (word == "LINEANGLE") {
            // As the zone set's line angle (the zone reader notes the same line).
            const std::string angle = ExtractFieldSkipEmpty(1, ',', ' ', rest);
            // The text is converted before the range is looked at: "abc" ends the import, while
            // 400 is replaced by 75 and noted.
            m.LineAngle = replaced_.Within(word, ToNumber(angle), angle, -360, 360, 75);
        } else if (word == "RE/RL") {
            // The factor goes into the model at once, but the choice of earth model waits in
            // earthModel_ until Finish. A file holding both kinds of factors thus keeps all the
            // values and uses the model of the last one.
            m.RERL = field(1);
            earthModel_ = kEarthModelRERL;
        } else if (word == "XE/XL") {
            m.XEXL = field(1);
            earthModel_ = kEarthModelRERL;
        } else if (word == "KL") {
            // The two fields are real and imaginary part here, also for KS and ZS below. The
            // TESTOBJECT keys of the same names give magnitude and angle instead.
            m.KL = {field(1), field(2)};
            earthModel_ = kEarthModelKL;
        } else if (word == "KS") {
            m.KS = {field(1), field(2)};
        } else if (word == "ZS") {
            m.ZS = {field(1), field(2)};
        }
    }

    /// The earth model of the factors read last (RE/RL and XE/XL when the file gave none).
    void Finish() { t_.Model.EarthModel = earthModel_; }

private:
    ImportTarget& t_;
    TRioMaxima& maxima_;
    TRioReplacements& replaced_;
    // Starts as RE/RL and not as the object's present model, so a file without any earth factor
    // switches a kL object to RE/RL when Finish runs.
    TEarthModelKind earthModel_ = kEarthModelRERL;
};

// ---- TESTOBJECT ----

class TestObjectSettingsReader {
public:
    TestObjectSettingsReader(ImportTarget& t, TRioMaxima& maxima, TRioReplacements& replaced)
        : t_(t), maxima_(maxima), replaced_(replaced) {}

    /// Line `number` (from 1) of the text.
    void Line(std::string line, size_t number) {
        // Tabs become spaces first, because the word and field extraction below works with spaces.
        // The line is taken by value for this reason.
        std::replace(line.begin(), line.end(), '\t', ' ');
        const std::string word = ExtractFirstWord(line);
        // Kept in a member because the field helpers (Text, F, Word, Yes) read it. It must be set
        // before DistanceLine or DefaultsLine is called.
        rest_ = ExtractAfterFirstWord(line);
        if (word == "BEGIN") {
            const std::string block = RemoveSpaces(rest_);
            // Blocks are not stacked: a BEGIN replaces the current block, and an END returns to 0.
            // After an inner block has ended, the remaining lines of the outer one are ignored
            // until another BEGIN.
            block_ = block == "DEVICE" ? 1 : block == "DISTANCE" ? 2 : block == "DEFAULTS" ? 7 : 0;
            return;
        }
        if (word == "END") {
            block_ = 0;
            return;
        }
        if (block_ == 1) {
            try {
                maxima_.DeviceLine(t_.Config, word, line, number);
            } catch (const RioConvertError& e) {
                // ImportRioText catches ReadError around each line, so the conversion error is
                // translated to that type and gets the same error box with the line number.
                throw ReadError(e.what());
            }
        } else if (block_ == 2) {
            DistanceLine(word);
        } else if (block_ == 7) {
            DefaultsLine(word);
        }
    }

private:
    // Commas and spaces both separate fields and empty fields are skipped, so "0.5, 30" and "0.5
    // 30" give the same two values.
    std::string Text(int n) const { return ExtractFieldSkipEmpty(n, ',', ' ', rest_); }
    double F(int n) const { return ToNumber(Text(n)); }
    /// Field n of `key` within lo..hi, else the fallback, noted (the field named when the key
    /// has two).
    double Within(const std::string& key, int n, double lo, double hi, double fallback,
                  bool pair = false) {
        // The field number is passed on only for keys with two values; 0 stands for a key with a
        // single value, where naming the field would add nothing.
        return replaced_.Within(key, F(n), Text(n), lo, hi, fallback, pair ? n : 0);
    }
    std::string Word() const { return RemoveSpaces(rest_); }
    /// The word of `key` among `known`; another is noted with the word the reader takes.
    std::string Word(const std::string& key, std::initializer_list<std::string_view> known,
                     const std::string& taken) {
        // Only notes an unknown word; the word returned is still the file's own. Each caller must
        // therefore map anything unexpected to the same choice it passed as `taken`, or the note
        // and the setting would disagree.
        replaced_.Word(key, Word(), known, taken);
        return Word();
    }
    bool Yes(const std::string& key) { return RioTestObjectYes(rest_, key, replaced_); }
    /// Magnitude (below 0: 0) and angle (outside -360..360: angleFallback) of fields 1 and 2.
    TComplex PolarFields(const std::string& key, double angleFallback) {
        // A negative magnitude becomes 0 instead of turning the vector round, so -0.5 at 30
        // degrees gives 0 and not 0.5 at 210 degrees.
        const double magnitude = Within(key, 1, 0, kInf, 0, true);
        const double angle = Within(key, 2, -360, 360, angleFallback, true);
        return Polar(magnitude, angle);
    }

    void DistanceLine(const std::string& word) {
        TParamDyst& m = t_.Model;
        TDystRioSettings& s = t_.Rio;
        if (word == "ACTIVE") {
            s.DistanceActive = Yes(word);
        } else if (word == "LINEANGLE") {
            m.LineAngle = Within(word, 1, -360, 360, 75);
        } else if (word == "PTCONN") {
            s.PTConnection = Word(word, {"BUS", "LINE"}, "LINE") == "BUS" ? "BUS" : "LINE";
        } else if (word == "CTSTARTPOINT") {
            m.CTDirection =
                Word(word, {"BUS", "LINE"}, "LINE") == "BUS" ? kCTToBusbars : kCTIntoLine;
        } else if (word == "IMPCORR") {
            s.ImpedanceCorrection = Yes(word);
        } else if (word == "IMPPRIM") {
            t_.ZonesPrimary = Yes(word);
        } else if (word == "ARCRES") {
            s.ArcResistance = Yes(word);
        } else if (word == "KL") {
            // Each earth factor key selects its model at once, so the last one in the file
            // decides. A file with none of them keeps the object's present model, unlike the
            // PROTECTIONDEVICE reader, which sets one in Finish.
            m.KL = PolarFields(word, 0);
            m.EarthModel = kEarthModelKL;
        } else if (word == "RERL_XEXL") {
            // The two ratios have no range check, so negative ones are accepted. Only a field that
            // is no number is refused.
            m.RERL = F(1);
            m.XEXL = F(2);
            m.EarthModel = kEarthModelRERL;
        } else if (word == "Z0Z1") {
            // kL = (Z0/Z1 - 1) / 3: the loop impedance (1 + kL) Z1 of a phase-to-earth fault is
            // (2 Z1 + Z0) / 3.
            const TComplex ratio = PolarFields(word, 0);
            // The 1 is subtracted from the real part alone, as it is a real number. For Z0/Z1 = 4
            // at 0 degrees kL is (4 - 1) / 3 = 1, and the loop impedance 2 Z1 agrees with (2 + 4)
            // / 3 Z1.
            m.KL = {(ratio.Re - 1) / 3, ratio.Im / 3};
            m.EarthModel = kEarthModelKL;
        } else if (word == "KM" || word == "Z0MZ1") {
            s.MutualMagnitude = Within(word, 1, 0, kInf, 0, true);
            s.MutualAngle = Within(word, 2, -360, 360, 0, true);
            // KM and Z0MZ1 share one pair of fields, so MutualModel is what tells how the stored
            // magnitude and angle are to be read. The last mutual key in the file decides.
            s.MutualModel = word == "KM" ? kMutualKM : kMutualZ0MZ1;
        } else if (word == "RMRL_XMXL") {
            s.RMRL = Within(word, 1, 0, kInf, 0, true);
            s.XMXL = Within(word, 2, 0, kInf, 0, true);
            s.MutualModel = kMutualRMRL;
        } else if (word == "TCBTRIP") {
            s.BreakerTripTime = Within(word, 1, 0, 1200, 0.1);
        } else if (word == "TCBCLOSE") {
            s.BreakerCloseTime = Within(word, 1, 0, 1200, 0.1);
        } else if (word == "PERC52A") {
            s.Perc52A = Within(word, 1, 0, 100, 0);
        } else if (word == "PERC52B") {
            s.Perc52B = Within(word, 1, 0, 100, 100);
        } else if (word == "LINELENGTH") {
            s.LineLength = Within(word, 1, 0, kInf, 0);
        }
    }

    void DefaultsLine(const std::string& word) {
        TParamDyst& m = t_.Model;
        TDystRioSettings& s = t_.Rio;
        if (word == "TESTMODE") {
            const std::string v =
                Word(word, {"CONSTCURR", "CONSTVOLT", "CONSTSOURCEIMP"}, "CONSTCURR");
            // The final branch catches both CONSTCURR and an unknown word, in agreement with the
            // word given to the note above.
            m.FixedKind = v == "CONSTVOLT"        ? kFixedVoltage
                          : v == "CONSTSOURCEIMP" ? kFixedSourceZ
                                                  : kFixedCurrent;
        } else if (word == "ITEST") {
            m.SetCurrent = Within(word, 1, 0, DeviceRangeTable.IMaxAC, 2.0);
        } else if (word == "VTEST") {
            m.SetVoltage = Within(word, 1, 0, DeviceRangeTable.UMaxAC, 10.0);
        } else if (word == "TPREFAULT") {
            s.PrefaultTime = Within(word, 1, 0, kInf, 1.0);
        } else if (word == "TMAXFAULT") {
            s.MaxFaultTime = Within(word, 1, 0, kInf, 3.0);
        } else if (word == "TPOSTFAULT") {
            s.PostfaultTime = Within(word, 1, 0, kInf, 0.5);
        } else if (word == "FAULTINCMODE") {
            const std::string v = Word(word, {"RANDOM", "ZERO", "FIXED", "MAXOFFSET"}, "RANDOM");
            // The setting is stored as text, so the word is compared with the known ones before it
            // is kept. Without this an unknown word would be stored although the note says RANDOM
            // was taken.
            s.FaultIncMode =
                v == "ZERO" || v == "FIXED" || v == "MAXOFFSET" || v == "RANDOM" ? v : "RANDOM";
        } else if (word == "FAULTINCANGLE") {
            s.FaultIncAngle = Within(word, 1, -360, 360, 0);
        } else if (word == "DCOFFSET") {
            s.DCOffset = Yes(word);
        } else if (word == "TREF") {
            s.TimeReference =
                Word(word, {"FAULT", "START"}, "FAULT") == "START" ? "START" : "FAULT";
        } else if (word == "ALLOWRED") {
            s.AllowReduction = Yes(word);
        } else if (word == "ZS") {
            // An angle outside -360..360 falls back to 75 degrees for ZS and KS, but to 0 for KL
            // and Z0Z1.
            m.ZS = PolarFields(word, 75);
        } else if (word == "KS") {
            m.KS = PolarFields(word, 75);
        } else if (word == "KSISKL") {
            s.KSIsKL = Yes(word);
        }
    }

    ImportTarget& t_;
    TRioMaxima& maxima_;
    TRioReplacements& replaced_;
    int block_ = 0;  // 1 DEVICE, 2 DISTANCE, 7 DEFAULTS, 0 any other
    std::string rest_;
};

std::optional<Bytes> ReadRioFile(const std::string& fileName) {
    try {
        return ReadWholeFile(fileName, kMaxRioFileSize);
    } catch (const FileOpenError&) {
        // Only a file that cannot be opened gives an empty result, and the callers then return
        // false without a message of their own. Another exception passes through to them.
        return std::nullopt;
    }
}

// ---- export ----

std::string F3(double x) {
    // Three decimals are all an exported number keeps, so 0.12345 is written as 0.123 and an
    // export read back can differ from the object in the later digits.
    return FormatFixed(x, 3);
}

/// A keyword line: `indent` spaces, the keyword in a 15-character field, the value.
std::string KeyLine(int indent, const std::string& keyword, const std::string& value) {
    return std::string(static_cast<size_t>(indent), ' ') + FitToWidth(keyword, 15) + value;
}

double Deg(double radians) {
    return radians * 180 / M_PI;
}

/// 0..360.
double Norm(double a) {
    // fmod keeps the sign of its first argument, so -10 stays -10 here and the next line lifts it
    // to 350. Without that step the turning test for arcs would compare negative angles.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

void WriteCharacteristic(std::vector<std::string>& out, const TZonaGeneral& zone) {
    if (const auto* e = dynamic_cast<const TZonaEllipse*>(&zone)) {
        if (e->WidthRatio == 1 || e->WidthRatio == 0) {
            // c is the distance of the centre from the origin along the zone's angle, and Reach -
            // c is the radius. With Reach 10 and Offset 20, c = 0.8 * 10 / 2 = 4 and the radius is
            // 6, so the circle runs from -2 to 10 on that axis.
            const double c = (1 - e->Offset / 100) * e->Reach / 2;
            out.push_back("       CIRCLEP " + F3(c) + ", " + F3(e->Angle) + ", " +
                          F3(e->Reach - c));
            return;
        }
        // An ellipse is no circle: its outline as a polygon keeps its shape.
        TZonaEllipse copy;
        // The outline is built on a copy because the zone is const and BareShape and Points would
        // change in it.
        copy.Assign(*e);
        copy.BareShape = true;
        copy.BuildOutline(1.0, 0);
        bool first = true;
        for (const TDrawPoint& p : copy.Points) {
            out.push_back(KeyLine(6, first ? "START" : "LINE", F3(p.X) + ", " + F3(p.Y)));
            first = false;
        }
        out.push_back("      CLOSE");
        return;
    }
    const auto* poly = dynamic_cast<const TZonaPolyLine*>(&zone);
    // A zone of another type writes nothing, not even CLOSE.
    if (!poly) return;
    // px, py hold the end of the element written last. An arc element stores a point on its way
    // and its end, but not its start, so the start must come from here.
    double px = 0, py = 0;
    bool first = true;
    for (const TZoneElement& element : poly->Elements) {
        if (const auto* l = std::get_if<TLinePoint>(&element)) {
            out.push_back(KeyLine(6, first ? "START" : "LINE", F3(l->X) + ", " + F3(l->Y)));
            px = l->X, py = l->Y;
        } else {
            const TArcPoint& a = std::get<TArcPoint>(element);
            if (first) {  // an outline that begins with an arc begins at its end
                out.push_back(KeyLine(6, "START", F3(a.X2) + ", " + F3(a.Y2)));
                px = a.X2, py = a.Y2;
                first = false;
                continue;
            }
            const double r1 = std::hypot(px, py), r2 = std::hypot(a.X2, a.Y2);
            // The ARC line has one radius, and its angles are taken from the origin, so only an
            // arc whose two ends lie about equally far from the origin fits it. Radii 10 and 10.4
            // are written as an arc of 10.2; with 10 and 12 the arc becomes a straight line to its
            // end.
            if (std::fabs(r1 - r2) > 1.0) {
                out.push_back(KeyLine(6, "LINE", F3(a.X2) + ", " + F3(a.Y2)));
            } else {
                const double a1 = Deg(std::atan2(py, px)), a2 = Deg(std::atan2(a.Y2, a.X2));
                const double am = Deg(std::atan2(a.Y1, a.X1));
                // Counter-clockwise when the arc's own point lies on the way from its start to
                // its end turning left, whether or not that way passes the direction 0.
                const bool ccw = Norm(am - a1) < Norm(a2 - a1);
                out.push_back(KeyLine(6, "ARC",
                                      F3((r1 + r2) / 2) + ", " + F3(a1) + ", " + F3(a2) + ", " +
                                          (ccw ? "CCW" : "CW")));
            }
            px = a.X2, py = a.Y2;
        }
        first = false;
    }
    out.push_back("      CLOSE");
}

bool IsEarthSet(int32_t loop) {
    // The range test relies on the codes of the three single earth loops following one another
    // from AN to CN.
    return loop == kFaultLoopSinglePhase || (loop >= kFaultLoopAN && loop <= kFaultLoopCN);
}

/// The zones of one list in phase and earth pairs.
template <class Zone>
void WriteZoneList(std::vector<std::string>& out, const std::vector<std::unique_ptr<Zone>>& zones) {
    // Marks zones already dealt with, so a zone taken as the partner of an earlier one does not
    // get a second block of its own.
    std::vector<bool> written(zones.size(), false);
    auto partner = [&](const std::string& name, int32_t loop, int32_t type) -> const Zone* {
        for (size_t k = 0; k < zones.size(); ++k) {
            const Zone& z = *zones[k];
            // A partner must have the same zone type and the exact name and loop set, and must
            // still be free. With two zones of one name the first free one is taken.
            if (written[k] || z.FaultLoop != loop || z.ZoneType != type || z.Name != name) continue;
            written[k] = true;
            return &z;
        }
        return nullptr;
    };
    for (size_t k = 0; k < zones.size(); ++k) {
        if (written[k]) continue;
        const Zone& z = *zones[k];
        written[k] = true;
        // A non-tripping zone has no block in this dialect.
        if (z.ZoneType == kZoneNonTripping) continue;
        const Zone* phase = nullptr;
        const Zone* earth = nullptr;
        if (z.FaultLoop == kFaultLoopAll) {
            // A zone for all loops fills both sides, so its shape and trip time are written twice,
            // once for phase and once for earth.
            phase = earth = &z;
        } else if (IsEarthSet(z.FaultLoop)) {
            earth = &z;
            const std::string& n = z.Name;
            // At least three characters leave a name after "-E" is cut off. "Z1-E" looks for the
            // phase zone "Z1", while a zone named just "-E" stays alone.
            if (z.FaultLoop == kFaultLoopSinglePhase && n.size() >= 3 &&
                n.compare(n.size() - 2, 2, "-E") == 0)
                phase = partner(n.substr(0, n.size() - 2), kFaultLoopPhaseToPhase, z.ZoneType);
        } else {
            // Phase-to-phase loops, one of them or the three-phase loop.
            phase = &z;
            if (z.FaultLoop == kFaultLoopPhaseToPhase)
                earth = partner(z.Name + "-E", kFaultLoopSinglePhase, z.ZoneType);
        }
        const char* kind = z.ZoneType == kZoneExtended   ? "ZONE-OVERREACH"
                           : z.ZoneType == kZoneStarting ? "ZONE-START"
                                                         : "ZONE";
        out.push_back(std::string("  BEGIN ") + kind);
        // A pair takes the phase zone's name, so "Z1" and "Z1-E" become one block named Z1. An
        // earth zone without a partner keeps its full name.
        out.push_back(KeyLine(4, "NAME", phase ? phase->Name : earth->Name));
        // TIME1 carries the earth zone's trip time and TIMEM the phase zone's. A missing side gets
        // 0.000 and, further down, no characteristic.
        out.push_back(earth ? KeyLine(4, "TIME1", F3(earth->TripTime))
                            : "    TIME1           0.000");
        out.push_back(phase ? KeyLine(4, "TIMEM", F3(phase->TripTime))
                            : "    TIMEM           0.000");
        if (phase) {
            out.push_back("    BEGIN TRIPCHAR");
            WriteCharacteristic(out, *phase);
            out.push_back("    END TRIPCHAR");
        }
        if (earth) {
            out.push_back("    BEGIN TRIPCHAR-EARTH");
            WriteCharacteristic(out, *earth);
            out.push_back("    END TRIPCHAR-EARTH");
        }
        out.push_back(z.ZoneType == kZoneStarting ? "  END ZONE-START" : "  END ZONE");
    }
}

}  // namespace

// ---- import ----

bool TObjDyst::GetRioKind(const std::string& fileName, int32_t& kind) {
    const std::optional<Bytes> data = ReadRioFile(fileName);
    int32_t k = 0;
    if (!data || !GetRioZoneKindOfText(AsText(*data), k)) return false;
    // `kind` is written only after the text was recognised, so the caller's value survives a
    // failure.
    kind = k == kRioProtectionDevice ? kDystRioProtectionDevice : kDystRioTestObject;
    return true;
}

bool TObjDyst::LoadRioProtectionDevice(const std::string& fileName) {
    const std::optional<Bytes> data = ReadRioFile(fileName);
    return data && ImportRioText(AsText(*data), kDystRioProtectionDevice, fileName);
}

bool TObjDyst::LoadRioTestObject(const std::string& fileName) {
    const std::optional<Bytes> data = ReadRioFile(fileName);
    return data && ImportRioText(AsText(*data), kDystRioTestObject, fileName);
}

bool TObjDyst::ImportRioText(std::string_view text, int32_t kind, const std::string& fileName) {
    ImportTarget t;
    t.Config = *Config;
    t.Model = *Model;
    t.Rio = Rio;
    // The zones themselves are not copied: t.Zones starts without any and receives only those of
    // the file. The tolerances and the line angle are carried over below, so that a file silent
    // about them does not reset them.
    t.ZonesPrimary = Impedance->ZonesPrimary;
    TZonaData& zones = Impedance->Zones;
    t.Zones.ZTolRel = zones.ZTolRel;
    t.Zones.ZTolAbs = zones.ZTolAbs;
    t.Zones.TTolPlus = zones.TTolPlus;
    t.Zones.TTolMinus = zones.TTolMinus;
    t.Zones.TTolRel = zones.TTolRel;
    t.Zones.LineAngle = zones.LineAngle;

    const int32_t zoneKind =
        kind == kDystRioProtectionDevice ? kRioProtectionDevice : kRioTestObject;
    TRioReplacements replaced;
    // The readers and the maxima hold references to t and to `replaced`, so those must be declared
    // before them and live until the end of the import.
    TRioZoneReader zoneReader(zoneKind, t.Zones, &replaced);
    TRioMaxima maxima(t.Config, &replaced);
    DeviceSettingsReader device(t, maxima, replaced);
    TestObjectSettingsReader testObject(t, maxima, replaced);
    const std::vector<std::string> lines = SplitRioLines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        try {
            // Comes before both readers, because a replacement noted by either of them belongs to
            // this line.
            replaced.At(n + 1, RioLineAsRead(lines[n], zoneKind));
            zoneReader.Line(lines[n]);
            if (kind == kDystRioProtectionDevice)
                device.Line(lines[n], n + 1);
            else
                testObject.Line(lines[n], n + 1);
        } catch (const ReadError&) {
            std::string line = lines[n];
            // A keyword may be followed by a tab; with spaces in its place the message shows the
            // keyword alone.
            std::replace(line.begin(), line.end(), '\t', ' ');
            ShowError(FileErrorText(kDystReadError, fileName) + "\nСтрока " +
                      std::to_string(n + 1) + ": " + ExtractFirstWord(line));
            // Nothing has been written to the live object yet, so leaving here drops the half-read
            // copies and needs no undo.
            return false;
        }
    }
    if (kind == kDystRioProtectionDevice) device.Finish();
    zoneReader.Finish();
    replaced.TextEnded({"PROTECTIONDEVICE", "ZONE", "ZONE-OVERREACH", "ZONE-START", "TESTOBJECT",
                        "DEVICE", "DISTANCE", "DEFAULTS"},
                       "прочитанное до конца файла принято");
    // Runs on the copy once all lines are read, when the maxima noted along the way are complete,
    // and before the copy replaces the live configuration.
    const TRioLimits limited = LimitImportedConfig(t.Config, maxima);

    *Config = t.Config;
    *Model = t.Model;
    Rio = t.Rio;
    Impedance->ZonesPrimary = t.ZonesPrimary;
    // Zones brought in are shown whole, on the impedance plane and under the swing's locus.
    if (!t.Zones.Ellipses.empty() || !t.Zones.PolyLines.empty()) {
        Impedance->AutoScale = true;
        Swing->AutoScale = true;
        zones.AutoScale = true;
    }
    zones.TakeZones(t.Zones);
    zones.ZTolRel = t.Zones.ZTolRel;
    zones.ZTolAbs = t.Zones.ZTolAbs;
    zones.TTolPlus = t.Zones.TTolPlus;
    zones.TTolMinus = t.Zones.TTolMinus;
    zones.TTolRel = t.Zones.TTolRel;
    zones.LineAngle = t.Zones.LineAngle;
    // Must follow the assignment of *Config above, so that it works from the imported ranges and
    // not from the old ones.
    ApplyRangesFromConfig();
    RioLimits = limited;
    return true;
}

// ---- export ----

std::string TObjDyst::RioProtectionDeviceText() const {
    const TConfigGeneral& c = *Config;
    const TParamDyst& m = *Model;
    const TZonaData& z = Impedance->Zones;
    std::vector<std::string> out;
    out.push_back("BEGIN PROTECTIONDEVICE");
    out.push_back(KeyLine(2, "DEVICE", c.NameDevice));
    out.push_back(KeyLine(2, "SUBSTATION", c.NameStation));
    out.push_back(KeyLine(2, "FEEDER", c.NameFider));
    out.push_back(KeyLine(2, "RATING",
                          F3(c.RangeAC.URange.Default * kSqrt3) + ", " +
                              F3(c.RangeAC.IRange.Default) + ", " + F3(c.FreqNom)));
    out.push_back(KeyLine(2, "MAX", F3(c.RangeAC.URange.Max) + ", " + F3(c.RangeAC.IRange.Max)));
    out.push_back("  I>>            0.000");
    out.push_back("  IE>>           0.000");
    out.push_back(KeyLine(2, "ITEST", F3(m.SetCurrent)));
    out.push_back(KeyLine(2, "TOL-T", F3(z.TTolPlus) + ", " + F3(z.TTolRel)));
    out.push_back(KeyLine(2, "TOL-Z", F3(z.ZTolRel) + ", " + F3(z.ZTolAbs)));
    out.push_back(m.CTDirection == kCTIntoLine ? "  CURRGROUND     LINE" : "  CURRGROUND     BUS");
    out.push_back(KeyLine(2, "LINEANGLE", F3(m.LineAngle)));
    // Only the factors of the active earth model are written. The import picks the model from the
    // factors it reads, so writing both kinds would make KL win for every object.
    if (m.EarthModel == kEarthModelRERL) {
        out.push_back(KeyLine(2, "RE/RL", F3(m.RERL)));
        out.push_back(KeyLine(2, "XE/XL", F3(m.XEXL)));
    } else {
        out.push_back(KeyLine(2, "KL", F3(m.KL.Re) + ", " + F3(m.KL.Im)));
    }
    out.push_back(KeyLine(2, "KS", F3(m.KS.Re) + ", " + F3(m.KS.Im)));
    out.push_back(KeyLine(2, "ZS", F3(m.ZS.Re) + ", " + F3(m.ZS.Im)));
    out.push_back("  IMPCORR        FALSE");
    // Each call pairs zones within its own list. A polygon "Z1" and an ellipse "Z1-E" therefore
    // become two separate blocks.
    WriteZoneList(out, z.PolyLines);
    WriteZoneList(out, z.Ellipses);
    out.push_back("END PROTECTIONDEVICE");
    std::string text;
    for (const std::string& line : out) text += line + "\r\n";
    return text;
}

bool TObjDyst::SaveRioProtectionDevice(const std::string& fileName) const {
    try {
        // The text is converted to code page 1251 as a whole just before writing, and a WriteError
        // ends in an error box and false.
        WriteFileAtomic(fileName, ToCp1251(RioProtectionDeviceText()));
        return true;
    } catch (const WriteError& e) {
        ShowError(FileWriteErrorText(kDystWriteError, fileName, e));
        return false;
    }
}

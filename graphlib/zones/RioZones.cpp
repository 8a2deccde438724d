/*
 * Turns the text of a RIO settings export into the polyline and ellipse zones of a TZonaData. The
 * first BEGIN that names one of the two dialects, PROTECTIONDEVICE or TESTOBJECT, picks the line
 * reader. That reader gets the text line by line and keeps the open block, the pending zone values
 * and the shape under construction between calls. A shape joins the set when its end is read.
 * Replaced values and dropped zones are noted in a TRioReplacements, which has to be moved to each
 * line before the reader sees it, and Finish has to follow the last line.
 */
#include "graphlib/zones/RioZones.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioReplacements.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"

namespace {

double Rad(double degrees) {
    return degrees * M_PI / 180;
}
double Deg(double radians) {
    return radians * 180 / M_PI;
}

/// A number of the file; anything else ends the import.
double ToNumber(const std::string& text) {
    double v;
    if (!TryStrToFloat(text, v)) throw ReadError("RIO: not a number: " + text);
    return v;
}

std::string Upper(std::string s) {
    // Maps the ASCII letters alone, by arithmetic instead of the locale's toupper, so the bytes of
    // other characters pass through unchanged.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
    });
    return s;
}

/// The angle [degrees, 0..360] of p seen from (cx, cy).
double AngleFrom(double cx, double cy, double x, double y) {
    // atan2 gives -180..180, which the normalization makes positive: a point straight below the
    // centre is seen at 270, not -90.
    return NormalizeAnglePositive(Deg(std::atan2(y - cy, x - cx)));
}

/// How far apart two directions are around the circle [degrees, 0..180].
double AngleDistance(double a, double b) {
    // The shorter way round counts: 350 and 10 differ by 340, and min(340, 20) gives 20. The fmod
    // keeps the result in range when the two inputs are more than a full turn apart.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

void NewZoneLook(TZonaGeneral& z) {
    z.Colour = clLime;
    z.PenStyle = PenStyle::Solid;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

/// A number of a zone's shape (an impedance in ohms, an angle in degrees, a ratio) beyond this,
/// or one that is no finite number, leaves the zone out: no relay's zone reaches a megohm, and
/// beyond it the drawing and the test's arithmetic lose their meaning.
constexpr double kMaxShapeValue = 1e6;

bool ShapeValue(double v) {
    // NaN fails the comparison, so this one test rejects it together with the infinities and the
    // values beyond the limit.
    return std::fabs(v) <= kMaxShapeValue;
}

/// Whether text is a decimal number (an optional sign, digits with an optional '.', an
/// optional exponent) whose first significant digit stands above the units: of the numbers a
/// double cannot hold, those too large rather than too small.
bool DecimalAboveOne(std::string_view s) {
    // Finds the decimal place of the first non-zero digit and shifts it by the exponent. "1e999"
    // has one digit before the point and first = 0, so 1 - 0 - 1 + 999 = 998 and the answer is
    // true; "1e-999" gives -999 and false. "0.001e5" has first = 3, so 1 - 3 - 1 + 5 = 2: the
    // value is 100, whose leading digit stands two places above the units.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    long long digits = 0, beforePoint = 0, first = -1;  // first: the first non-zero digit
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] == '.' && !point) {
            point = true;
            continue;
        }
        if (s[i] < '0' || s[i] > '9') break;
        if (s[i] != '0' && first < 0) first = digits;
        ++digits;
        if (!point) ++beforePoint;
    }
    // Zero has no significant digit, so it is not too large whatever exponent follows it.
    if (digits == 0 || first < 0) return false;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t start = i;
        // The cap keeps the exponent from overflowing on a long run of digits.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000LL);
        if (i == start) return false;
        if (negative) exponent = -exponent;
    }
    // The whole text must have been consumed: with anything left over, such as a unit, it is no
    // decimal number and the caller raises its error.
    return i == s.size() && beforePoint - first - 1 + exponent > 0;
}

/// A number of a zone's shape. What stands for no finite number ("nan", "inf", "infinity"
/// in any case and with a sign, or a decimal number too large for a double such as 1e999) is
/// NaN, which leaves the zone out like any value beyond the limit; anything else that is no
/// number ends the import.
double ShapeNumber(const std::string& text) {
    double v;
    // The special words are looked at only after the normal conversion fails. The NaN returned for
    // them fails ShapeValue, so they cost one zone, while the exception below costs the whole
    // import.
    if (TryStrToFloat(text, v)) return v;
    std::string word = Upper(RemoveSpaces(text));
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.erase(0, 1);
    if (word == "NAN" || word == "INF" || word == "INFINITY" || DecimalAboveOne(word))
        return std::numeric_limits<double>::quiet_NaN();
    throw ReadError("RIO: not a number: " + text);
}

/// The ranges of the times, the tolerances and the line angle, the same in both dialects: a time
/// or time tolerance below 0 is 0, a relative tolerance outside 0..100 % is 5 %, an absolute
/// impedance tolerance below 0 is 0.05 ohm, a line angle outside -360..360 degrees is 75.
double TimeValue(TRioReplacements& r, const std::string& key, double v, const std::string& text,
                 int field = 0) {
    // field tells which value of a line is meant: the TOL lines hold two and pass 1 or 2, lines
    // with a single value leave it 0.
    return r.Within(key, v, text, 0, kInf, 0, field);
}
double PercentTolerance(TRioReplacements& r, const std::string& key, double v,
                        const std::string& text, int field = 0) {
    return r.Within(key, v, text, 0, 100, 5, field);
}
double ImpedanceTolerance(TRioReplacements& r, const std::string& key, double v,
                          const std::string& text, int field = 0) {
    return r.Within(key, v, text, 0, kInf, 0.05, field);
}
double LineAngle(TRioReplacements& r, const std::string& key, double v, const std::string& text) {
    return r.Within(key, v, text, -360, 360, 75);
}

// ---- PROTECTIONDEVICE ----

class ProtectionDeviceReader {
public:
    ProtectionDeviceReader(TZonaData& set, TRioReplacements& replaced)
        : set_(set), replaced_(replaced) {}

    // The tolerance and line angle words are taken before the block is looked at, so they work in
    // any block and change the set's defaults at once. Zones created further down copy those
    // defaults; zones created before keep what they had.
    void Line(const std::string& line) {
        const std::string word = ExtractFirstWord(line);
        const std::string rest = ExtractAfterFirstWord(line);
        if (word == "BEGIN") return Begin(RemoveSpaces(rest));
        if (word == "TOL-T") {
            const std::string plus = ExtractField(1, ',', rest), rel = ExtractField(2, ',', rest);
            // This dialect gives one absolute time tolerance, which serves both the plus and the
            // minus side.
            set_.TTolPlus = set_.TTolMinus = TimeValue(replaced_, word, ToNumber(plus), plus, 1);
            set_.TTolRel = PercentTolerance(replaced_, word, ToNumber(rel), rel, 2);
        } else if (word == "TOL-Z") {
            const std::string rel = ExtractField(1, ',', rest), abs = ExtractField(2, ',', rest);
            set_.ZTolRel = PercentTolerance(replaced_, word, ToNumber(rel), rel, 1);
            set_.ZTolAbs = ImpedanceTolerance(replaced_, word, ToNumber(abs), abs, 2);
        } else if (word == "LINEANGLE") {
            const std::string angle = ExtractFieldSkipEmpty(1, ',', ' ', rest);
            set_.LineAngle = LineAngle(replaced_, word, ToNumber(angle), angle);
        } else if (block_ == Block::Zone) {
            ZoneLine(word, rest);
        } else if (block_ == Block::Characteristic) {
            CharacteristicLine(word, rest);
        }
    }

    /// The end of the text: a characteristic without its CLOSE or END is left out.
    void Finish() { DropOpenPolyLine(); }

private:
    enum class Block { None, Zone, Characteristic };

    void Begin(const std::string& name) {
        // Cleared first, so the lines of a block with an unknown name are skipped. The type, name
        // and times read in a ZONE block stay pending here and are used by the characteristic
        // block that follows it.
        block_ = Block::None;
        if (name == "ZONE" || name == "ZONE-OVERREACH" || name == "ZONE-START") {
            zoneType_ = name == "ZONE"             ? kZoneTripping
                        : name == "ZONE-OVERREACH" ? kZoneExtended
                                                   : kZoneStarting;
            block_ = Block::Zone;
        } else if (name == "TRIPCHAR" || name == "TRIPCHAR-EARTH") {
            earth_ = name == "TRIPCHAR-EARTH";
            block_ = Block::Characteristic;
        }
    }

    void ZoneLine(const std::string& word, const std::string& rest) {
        // A time below 0 is 0, as the other dialect's TRIPTIME.
        if (word == "NAME")
            name_ = rest;
        else if (word == "TIME1")
            time1_ = TimeValue(replaced_, word, ToNumber(rest), rest);
        else if (word == "TIMEM")
            timeM_ = TimeValue(replaced_, word, ToNumber(rest), rest);
    }

    void DropOpenPolyLine() {
        // Reached when a new START or the end of the text finds a polyline still open. A polyline
        // with a bad value was already noted on the line that held it, so it goes without a second
        // note.
        if (polyLine_ && !badShape_)
            replaced_.AddAt(startLine_, "START", startValue_,
                            "зона " + polyLine_->Name + " отброшена: нет CLOSE или END");
        polyLine_.reset();
    }

    /// The fields of a shape line as numbers; false (the zone noted as left out) when one of
    /// them lies beyond what a zone can hold.
    bool ShapeFields(const std::string& word, const std::string& rest, int count,
                     const std::string& zone) {
        // Stops at the first bad field, so a line yields one note however many of its fields are
        // out of range.
        for (int n = 1; n <= count; ++n)
            if (!ShapeValue(ShapeNumber(ExtractField(n, ',', rest)))) {
                replaced_.Add(word, rest, "зона " + zone + " отброшена");
                return false;
            }
        return true;
    }

    void CharacteristicLine(const std::string& word, const std::string& rest) {
        if (word == "START") {
            const double x = ShapeNumber(ExtractField(1, ',', rest));
            const double y = ShapeNumber(ExtractField(2, ',', rest));
            DropOpenPolyLine();  // an unclosed one before is dropped
            // A missing CLOSE shows up only much later, so the place and value of the START are
            // kept for the note.
            startLine_ = replaced_.Line();
            startValue_ = rest;
            polyLine_ = std::make_unique<TZonaPolyLine>();
            NewZone(*polyLine_, set_.PolyLines.size());
            polyLine_->Elements.push_back(TLinePoint{x, y});
            // Comes after NewZone because the note needs the zone's name. A bad polyline stays
            // open, so that its remaining lines are still parsed and a word that is no number
            // still ends the import.
            badShape_ = !ShapeFields(word, rest, 2, polyLine_->Name);
        } else if (word == "LINE" && polyLine_) {
            const double x = ShapeNumber(ExtractField(1, ',', rest));
            const double y = ShapeNumber(ExtractField(2, ',', rest));
            polyLine_->Elements.push_back(TLinePoint{x, y});
            if (!badShape_) badShape_ = !ShapeFields(word, rest, 2, polyLine_->Name);
        } else if (word == "ARC" && polyLine_) {
            Arc(rest);
            if (!badShape_) badShape_ = !ShapeFields(word, rest, 3, polyLine_->Name);
        } else if (word == "CIRCLE" || word == "CIRCLEP") {
            Circle(word, rest);
        } else if (word == "CLOSE" || word == "END") {
            // A polyline with a bad value is discarded by the reset below. The block ends as well,
            // so a further characteristic needs a BEGIN of its own.
            if (polyLine_ && !badShape_) set_.PolyLines.push_back(std::move(polyLine_));
            polyLine_.reset();
            block_ = Block::None;
        }
    }

    void Arc(const std::string& rest) {
        // Fields are radius, start angle, end angle and direction, with the centre at the origin.
        // An arc element stores its middle and end points, since it starts where the previous
        // element stops: 2, 0, 90, CCW gives the middle at 45 degrees, (1.414, 1.414), and the end
        // (0, 2).
        const double r = ShapeNumber(ExtractField(1, ',', rest));
        const double a1 = NormalizeAnglePositive(ShapeNumber(ExtractField(2, ',', rest)));
        const double a2 = NormalizeAnglePositive(ShapeNumber(ExtractField(3, ',', rest)));
        // Anything but CCW, a missing field included, means clockwise. The other dialect defaults
        // the opposite way.
        const bool ccw = RemoveSpaces(ExtractField(4, ',', rest)) == "CCW";
        const double m = Rad(ArcMiddleAngle(a1, a2, ccw));
        if (polyLine_->Elements.empty())
            polyLine_->Elements.push_back(TLinePoint{r * std::cos(Rad(a1)), r * std::sin(Rad(a1))});
        polyLine_->Elements.push_back(TArcPoint{r * std::cos(m), r * std::sin(m),
                                                r * std::cos(Rad(a2)), r * std::sin(Rad(a2))});
    }

    // "CIRCLE" r0, x0, c: centre (r0, x0), radius c; "CIRCLEP" d, phi, c: centre at distance
    // d in direction phi.
    void Circle(const std::string& word, const std::string& rest) {
        // An ellipse zone is described from the origin: Reach is the distance to the far side of
        // the circle through its centre, Angle the direction of the centre. Centre (3, 4) with
        // radius 10 gives d = 5, Reach 15 and Angle 53.13.
        const bool polar = word == "CIRCLEP";
        const double f1 = ShapeNumber(ExtractField(1, ',', rest));
        const double f2 = ShapeNumber(ExtractField(2, ',', rest));
        const double c = ShapeNumber(ExtractField(3, ',', rest));
        auto zone = std::make_unique<TZonaEllipse>();
        NewZone(*zone, set_.Ellipses.size());
        // A circle is complete on its one line, so the block ends here without waiting for CLOSE,
        // also when the circle is left out.
        block_ = Block::None;
        if (!ShapeFields(word, rest, 3, zone->Name)) return;
        const double d = polar ? f1 : std::hypot(f1, f2);
        zone->Reach = d + c;
        zone->Angle = polar ? f2 : Deg(std::atan2(f2, f1));
        // The part of the circle behind the origin, as a percentage of Reach; it equals (c - d) /
        // (c + d) * 100. With d = 5 and c = 10 it is (1 - 10 / 15) * 100 = 33.3, and a circle
        // through the origin, d = c, gives 0. The test avoids dividing by a zero Reach.
        zone->Offset = zone->Reach != 0 ? (1 - 2 * d / zone->Reach) * 100 : 0;
        zone->WidthRatio = 1.0;
        set_.Ellipses.push_back(std::move(zone));
    }

    // Name, time, loops, kind and tolerances of a new zone; `count` zones of its kind exist.
    // A generated number and the earth suffix stay in the pending name for later zones.
    void NewZone(TZonaGeneral& z, size_t count) {
        if (RemoveSpaces(name_).empty()) name_ = std::to_string(count + 1);
        // With NAME Z1, a TRIPCHAR zone is called Z1 and a TRIPCHAR-EARTH zone after it Z1-E,
        // until another NAME line replaces the pending name.
        if (earth_) name_ += "-E";
        z.Name = name_;
        z.Active = true;
        NewZoneLook(z);
        // TIME1 and the single-phase loop go with the earth characteristic, TIMEM and the
        // phase-to-phase loop with the other one.
        z.TripTime = earth_ ? time1_ : timeM_;
        z.FaultLoop = earth_ ? kFaultLoopSinglePhase : kFaultLoopPhaseToPhase;
        z.ZoneType = zoneType_;
        // Copies the tolerances as they stand now, so TOL lines have to come before the
        // characteristic they are meant for.
        set_.CopyDefaultTolerancesTo(z);
    }

    TZonaData& set_;
    TRioReplacements& replaced_;
    size_t startLine_ = 0;  // the START of the polyline under construction
    std::string startValue_;
    Block block_ = Block::None;
    // Type, name and times hold until another line sets them, so several characteristics can share
    // the values of one ZONE block.
    int32_t zoneType_ = kZoneTripping;
    bool earth_ = false;
    std::string name_;
    double time1_ = 0;  // [s] single-phase trip time
    double timeM_ = 0;  // [s] multi-phase trip time
    // Owned here between START and CLOSE, then moved into the set; null means no polyline is open,
    // and LINE and ARC are ignored.
    std::unique_ptr<TZonaPolyLine> polyLine_;
    bool badShape_ = false;  // the polyline holds a value no zone can hold: it is left out
};

// ---- TESTOBJECT ----

struct PendingZone {
    // The values of the ZONE block, copied into a zone when the BEGIN of its shape is read.
    std::string Label;
    int32_t Index = 0;
    bool Active = false;
    double TripTime = 0;
    int32_t FaultLoop = 0;
    int32_t ZoneType = 0;
    double ZTolRel = 0, ZTolAbs = 0, TTolPlus = 0, TTolMinus = 0, TTolRel = 0;
};

int32_t ZoneTypeOf(const std::string& s) {
    // An unknown word counts as tripping. ZoneLine hands the same words and the same fallback to
    // the notes, so a change here has to be made there too.
    if (s == "TRIPPING") return kZoneTripping;
    if (s == "EXTENDED") return kZoneExtended;
    if (s == "STARTING") return kZoneStarting;
    if (s == "NONTRIPPING") return kZoneNonTripping;
    return kZoneTripping;
}

int32_t FaultLoopOf(const std::string& s) {
    // The position in this table is the stored loop code: "LN" gives 0 and "L1L2L3" gives 9.
    // Reordering the entries would change the meaning of imported zones, and the loop bound has to
    // match their number.
    static const char* const kLoops[] = {"LN",  "LL",   "ALL",  "L1N",  "L2N",
                                         "L3N", "L1L2", "L2L3", "L3L1", "L1L2L3"};
    for (int32_t i = 0; i < 10; ++i)
        if (s == kLoops[i]) return i;
    return kFaultLoopAll;
}

}  // namespace

bool RioTestObjectYes(const std::string& value, const std::string& key,
                      TRioReplacements& replaced) {
    // Case and spaces do not matter. A word outside the list counts as no, which is also the
    // fallback given for the note.
    const std::string v = Upper(RemoveSpaces(value));
    replaced.Word(key, v, {"YES", "TRUE", "NO", "FALSE"}, "FALSE");
    return v == "YES" || v == "TRUE";
}

namespace {

class TestObjectReader {
public:
    TestObjectReader(TZonaData& set, TRioReplacements& replaced) : set_(set), replaced_(replaced) {}

    // Tabs become spaces first because the fields are split at commas and spaces. BEGIN and END
    // are handled before the block is looked at; other lines go to the handler of the current
    // block, and those of DEVICE, DEFAULTS and unknown blocks are skipped.
    void Line(std::string line) {
        std::replace(line.begin(), line.end(), '\t', ' ');
        const std::string word = ExtractFirstWord(line);
        rest_ = ExtractAfterFirstWord(line);
        if (word == "BEGIN") return Begin(RemoveSpaces(rest_));
        if (word == "END") return End(RemoveSpaces(rest_));
        switch (block_) {
            case 2:
                DistanceLine(word);
                break;
            case 3:
                ZoneLine(word);
                break;
            case 4:
                ShapeLine(word);
                break;
            case 5:
                MhoLine(word);
                break;
            case 6:
                LensLine(word);
                break;
            default:
                break;
        }
    }

    /// The end of the text: a shape still open is left out.
    void Finish() {
        // Begin clears both pointers before it creates one, so at most one shape is open. It is
        // noted here but not released, which Begin does itself when it calls this for a shape that
        // was never ended.
        if ((polyLine_ || ellipse_) && !badShape_)
            Dropped(polyLine_ ? *static_cast<TZonaGeneral*>(polyLine_.get()) : *ellipse_,
                    "нет END " + shapeBlock_);
    }

private:
    std::string Text(int n) const { return ExtractFieldSkipEmpty(n, ',', ' ', rest_); }
    double F(int n) const { return ToNumber(Text(n)); }

    /// Field n of a line of the shape under construction; a value no zone can hold leaves the
    /// zone out (noted once, on the line).
    double S(const std::string& word, int n) {
        // The bad value is returned all the same, so the caller goes on building the shape; End
        // throws the result away because badShape_ is set.
        const double v = ShapeNumber(Text(n));
        if (!ShapeValue(v) && !badShape_) {
            badShape_ = true;
            // The shape under construction is either a polyline or an ellipse, and the note takes
            // its name from whichever is set.
            const TZonaGeneral* zone =
                polyLine_ ? static_cast<const TZonaGeneral*>(polyLine_.get()) : ellipse_.get();
            replaced_.Add(word, rest_, "зона " + (zone ? zone->Name : "") + " отброшена");
        }
        return v;
    }

    /// A shape left out, noted at its BEGIN line.
    void Dropped(const TZonaGeneral& zone, const std::string& why) {
        replaced_.AddAt(shapeLine_, "BEGIN " + shapeBlock_, "",
                        "зона " + zone.Name + " отброшена: " + why);
    }

    void Begin(const std::string& name) {
        const bool shape = name == "SHAPE" || name == "LENSTOMATOSHAPE" || name == "MHOSHAPE";
        if (shape) {
            // Has to run before the resets and before shapeBlock_ and shapeLine_ are overwritten,
            // since its note speaks of the previous shape.
            Finish();  // a shape before it that was never ended
            polyLine_.reset();
            ellipse_.reset();
            badShape_ = false;
            shapeBlock_ = name;
            shapeLine_ = replaced_.Line();
        }
        // Zero skips the lines of blocks not listed below. The enclosing block is not remembered,
        // so once a shape begins, the reader is no longer in its ZONE.
        block_ = 0;
        if (name == "DEVICE") {
            block_ = 1;
        } else if (name == "DISTANCE") {
            block_ = 2;
        } else if (name == "ZONE") {
            block_ = 3;
        } else if (name == "SHAPE" || name == "LENSTOMATOSHAPE") {
            block_ = name == "SHAPE" ? 4 : 6;
            polyLine_ = std::make_unique<TZonaPolyLine>();
            NewZone(*polyLine_, set_.PolyLines.size());
            // A shape that was never ended may have left elements behind. Width and ratio start at
            // zero for each lens, so End can tell whether either was given.
            shape_.clear();
            lensWidth_ = lensRatio_ = 0;
        } else if (name == "MHOSHAPE") {
            block_ = 5;
            ellipse_ = std::make_unique<TZonaEllipse>();
            NewZone(*ellipse_, set_.Ellipses.size());
        } else if (name == "DEFAULTS") {
            block_ = 7;
        }
    }

    void End(const std::string& name) {
        // Releasing the shape first makes the branches below, which test the pointers, skip it
        // without a second note.
        if (badShape_ && (name == "SHAPE" || name == "MHOSHAPE" || name == "LENSTOMATOSHAPE")) {
            polyLine_.reset();  // left out, and said on the line that held the value
            ellipse_.reset();
        }
        if (name == "SHAPE" && polyLine_) EndShape();
        if (name == "MHOSHAPE" && ellipse_) {
            // OFFSET was held in ohms and now becomes a percentage of the reach: 2 ohms on a reach
            // of 10 give 20. This waits for END because the OFFSET line may come before the REACH
            // line.
            ellipse_->Offset = ellipse_->Reach != 0 ? ellipse_->Offset / ellipse_->Reach * 100 : 0;
            ellipse_->WidthRatio = 1.0;
            set_.Ellipses.push_back(std::move(ellipse_));
        }
        if (name == "LENSTOMATOSHAPE" && polyLine_) {
            // Without a width or a ratio the half width would be zero and the lens would collapse
            // into a straight line.
            if (lensWidth_ != 0 || lensRatio_ != 0) {
                BuildLensElements(lensAngle_, lensReach_, lensOffset_, lensWidth_, lensRatio_,
                                  polyLine_->Elements);
                set_.PolyLines.push_back(std::move(polyLine_));
            } else {
                Dropped(*polyLine_, "нет ни WIDTH, ни AB");
            }
            polyLine_.reset();
        }
        // The reader does not go back to the enclosing ZONE, so keys after the end of its shape
        // are skipped; the values of a zone have to stand before its shape.
        block_ = 0;
    }

    void EndShape() {
        // Polyline and elements move into locals first, so the reader holds no open shape on
        // whichever path this returns.
        std::unique_ptr<TZonaPolyLine> zone = std::move(polyLine_);
        std::vector<TShapeElementC> shape = std::move(shape_);
        shape_.clear();
        // Has to come before the vertex search: one arc would be intersected with itself, and two
        // circles with the same centre have no crossing, so the shape would be dropped. The start
        // and end angles of the arc are not used.
        if (shape.size() == 1 && std::holds_alternative<TArcC>(shape[0])) {
            set_.Ellipses.push_back(CircleFromArc(*zone, std::get<TArcC>(shape[0])));
            return;
        }
        std::vector<TPointC> vertices;
        // Needs a test of its own because CalcShapeVertices succeeds on an empty shape.
        if (shape.empty()) return Dropped(*zone, "в фигуре нет элементов");
        if (!CalcShapeVertices(shape, vertices))
            return Dropped(*zone, "соседние элементы фигуры не пересекаются");
        ShapeToElements(shape, vertices, zone->Elements);
        set_.PolyLines.push_back(std::move(zone));
    }

    // A shape of one arc: the circle of that arc as an ellipse zone with the shape's fields.
    static std::unique_ptr<TZonaEllipse> CircleFromArc(const TZonaPolyLine& from,
                                                       const TArcC& arc) {
        auto e = std::make_unique<TZonaEllipse>();
        e->Name = from.Name;
        e->Active = from.Active;
        e->Colour = from.Colour;
        e->PenStyle = from.PenStyle;
        e->TripTime = from.TripTime;
        e->FaultLoop = from.FaultLoop;
        e->ZTolRel = from.ZTolRel;
        e->ZTolAbs = from.ZTolAbs;
        e->TTolPlus = from.TTolPlus;
        e->TTolMinus = from.TTolMinus;
        e->TTolRel = from.TTolRel;
        e->ZoneType = from.ZoneType;
        e->Index = from.Index;
        // The same description as in ProtectionDeviceReader's Circle: centre (3, 4) and radius 10
        // give d = 5, Reach 15 and Offset (10 - 5) / 15 * 100 = 33.3.
        const double d = std::hypot(arc.X, arc.Y);
        e->Angle = Deg(std::atan2(arc.Y, arc.X));
        e->Reach = arc.Radius + d;
        e->Offset = e->Reach != 0 ? (arc.Radius - d) / (arc.Radius + d) * 100 : 0;
        e->WidthRatio = 1.0;
        return e;
    }

    // The tolerance keys of the DISTANCE and ZONE blocks; false for another key.
    bool Tolerance(const std::string& word, double& tPlus, double& tMinus, double& tRel,
                   double& zRel, double& zAbs) {
        // Writes through the references, so the DISTANCE block can fill the set's defaults and the
        // ZONE block the pending zone with the same range rules.
        if (word == "TTOLPLUS")
            tPlus = TimeValue(replaced_, word, F(1), Text(1));
        else if (word == "TTOLMINUS")
            tMinus = TimeValue(replaced_, word, F(1), Text(1));
        else if (word == "TTOLREL")
            tRel = PercentTolerance(replaced_, word, F(1), Text(1));
        else if (word == "ZTOLREL")
            zRel = PercentTolerance(replaced_, word, F(1), Text(1));
        else if (word == "ZTOLABS")
            zAbs = ImpedanceTolerance(replaced_, word, F(1), Text(1));
        else
            return false;
        return true;
    }

    void DistanceLine(const std::string& word) {
        if (word == "LINEANGLE")
            set_.LineAngle = LineAngle(replaced_, word, F(1), Text(1));
        else
            Tolerance(word, set_.TTolPlus, set_.TTolMinus, set_.TTolRel, set_.ZTolRel,
                      set_.ZTolAbs);
    }

    void ZoneLine(const std::string& word) {
        PendingZone& p = pending_;
        // Tolerance keys are used up here; the rest of the method deals with the keys a ZONE block
        // has to itself.
        if (Tolerance(word, p.TTolPlus, p.TTolMinus, p.TTolRel, p.ZTolRel, p.ZTolAbs)) return;
        if (word == "TYPE") {
            p.ZoneType = ZoneTypeOf(RemoveSpaces(rest_));
            replaced_.Word(word, RemoveSpaces(rest_),
                           {"TRIPPING", "EXTENDED", "STARTING", "NONTRIPPING"}, "TRIPPING");
        } else if (word == "FAULTLOOP") {
            p.FaultLoop = FaultLoopOf(RemoveSpaces(rest_));
            replaced_.Word(
                word, RemoveSpaces(rest_),
                {"LN", "LL", "ALL", "L1N", "L2N", "L3N", "L1L2", "L2L3", "L3L1", "L1L2L3"}, "ALL");
        } else if (word == "LABEL") {
            // Quotes are stripped only as a pair. The length test matters for a lone quote, which
            // is both front and back and would otherwise ask substr for a wrapped-around length.
            p.Label = rest_.size() >= 2 && rest_.front() == '"' && rest_.back() == '"'
                          ? rest_.substr(1, rest_.size() - 2)
                          : rest_;
        } else if (word == "TRIPTIME") {
            p.TripTime = TimeValue(replaced_, word, F(1), Text(1));
        } else if (word == "ACTIVE") {
            p.Active = RioTestObjectYes(rest_, word, replaced_);
        } else if (word == "INDEX") {
            const double v = std::nearbyint(F(1));
            // Converting a double outside the int32 range is undefined, so it is clamped first:
            // 3e10 becomes 2147483647.
            p.Index = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        }
    }

    void ShapeLine(const std::string& word) {
        // LINE gives a point and a direction, ARC a centre, radius, two angles and a turn.
        // Elements are only collected here, since their corner points depend on the neighbours and
        // are computed at END.
        if (word == "LINE") {
            shape_.push_back(TLineC{S(word, 1), S(word, 2), S(word, 3)});
        } else if (word == "LINEP") {
            // The polar form gives the point by distance and direction: 2 at 90 degrees is the
            // point (0, 2). The third field is the line's own direction, as in LINE.
            const double d = S(word, 1), phi = Rad(S(word, 2));
            shape_.push_back(TLineC{d * std::cos(phi), d * std::sin(phi), S(word, 3)});
        } else if (word == "ARC" || word == "ARCP") {
            TArcC arc;
            if (word == "ARC") {
                arc.X = S(word, 1);
                arc.Y = S(word, 2);
            } else {
                const double d = S(word, 1), phi = Rad(S(word, 2));
                arc.X = d * std::cos(phi);
                arc.Y = d * std::sin(phi);
            }
            arc.Radius = S(word, 3);
            arc.StartAngle = NormalizeAnglePositive(S(word, 4));
            arc.EndAngle = NormalizeAnglePositive(S(word, 5));
            // Only CW turns clockwise; a missing or other word means counterclockwise.
            arc.CounterClockwise = ExtractFieldSkipEmpty(6, ',', ' ', rest_) == "CW" ? 0 : 1;
            shape_.push_back(arc);
        }
    }

    void MhoLine(const std::string& word) {
        if (!ellipse_) return;
        if (word == "ANGLE")
            ellipse_->Angle = S(word, 1);
        else if (word == "REACH")
            ellipse_->Reach = S(word, 1);
        else if (word == "OFFSET")
            ellipse_->Offset = S(word, 1);  // [ohm] until END
    }

    void LensLine(const std::string& word) {
        // A value the lens cannot hold does not carry over to the next lens either.
        const auto set = [&](double& value) {
            // S has already marked the zone as left out; the earlier stored value stays in place
            // for a later lens.
            const double v = S(word, 1);
            if (ShapeValue(v)) value = v;
        };
        if (word == "ANGLE")
            set(lensAngle_);
        else if (word == "REACH")
            set(lensReach_);
        else if (word == "OFFSET")
            set(lensOffset_);
        else if (word == "WIDTH")
            set(lensWidth_);
        else if (word == "AB")
            set(lensRatio_);
    }

    void NewZone(TZonaGeneral& z, size_t count) const {
        // The pending label is not changed by a generated number, so each shape without a label
        // gets a number from the count at its own BEGIN, and several shapes under one ZONE share a
        // given label.
        z.Name = RemoveSpaces(pending_.Label).empty() ? std::to_string(count + 1) : pending_.Label;
        z.Index = pending_.Index;
        z.Active = pending_.Active;
        NewZoneLook(z);
        z.TripTime = pending_.TripTime;
        z.FaultLoop = pending_.FaultLoop;
        z.ZoneType = pending_.ZoneType;
        z.ZTolRel = pending_.ZTolRel;
        z.ZTolAbs = pending_.ZTolAbs;
        z.TTolPlus = pending_.TTolPlus;
        z.TTolMinus = pending_.TTolMinus;
        z.TTolRel = pending_.TTolRel;
    }

    TZonaData& set_;
    TRioReplacements& replaced_;
    std::string shapeBlock_;  // the shape block under construction and its BEGIN line
    size_t shapeLine_ = 0;
    int block_ =
        0;  // 1 DEVICE, 2 DISTANCE, 3 ZONE, 4 SHAPE, 5 MHOSHAPE, 6 LENSTOMATOSHAPE, 7 DEFAULTS
    std::string rest_;
    // Not cleared between ZONE blocks: a key that a later block omits keeps the value read before.
    PendingZone pending_;
    std::unique_ptr<TZonaPolyLine> polyLine_;
    std::unique_ptr<TZonaEllipse> ellipse_;
    std::vector<TShapeElementC> shape_;
    bool badShape_ = false;  // the shape holds a value no zone can hold: it is left out
    // The lens direction, reach and reverse reach carry over to the next lens.
    double lensAngle_ = 0, lensReach_ = 0, lensOffset_ = 0, lensWidth_ = 0, lensRatio_ = 0;
};

// ---- shape geometry ----

bool IsVertical(double direction) {
    // The tangent of 90 degrees, taken in radians, is a huge finite number and not infinity, so
    // vertical lines have to be recognized by their direction before a slope is used.
    const double a = std::fabs(direction);
    return a == 90 || a == 270;
}

bool LinesMeet(const TLineC& l1, const TLineC& l2, TPointC& p) {
    // Parallel (also opposite) directions never meet.
    if (std::fabs(std::sin(Rad(l1.Angle - l2.Angle))) < 1e-12) return false;
    // Writes each line as y = k * x + b. Through (0, 0) at 45 degrees and (4, 0) at 135 degrees,
    // k1 = 1, b1 = 0, k2 = -1 and b2 = 4, so X = 4 / 2 = 2 and Y = 2.
    const double k1 = std::tan(Rad(l1.Angle)), b1 = l1.Y - k1 * l1.X;
    const double k2 = std::tan(Rad(l2.Angle)), b2 = l2.Y - k2 * l2.X;
    if (k1 == k2) return false;
    // A vertical line fixes X itself, and Y comes from the other line. Both cannot be vertical,
    // since parallel lines have already returned.
    if (!IsVertical(l1.Angle)) {
        p.X = IsVertical(l2.Angle) ? l2.X : (b2 - b1) / (k1 - k2);
        p.Y = b1 + k1 * p.X;
    } else {
        p.X = l1.X;
        p.Y = b2 + k2 * p.X;
    }
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// The two crossings, the one with the larger R first.
void OrderCrossings(TPointC s[2]) {
    // The fixed order makes the choice on a tie in Nearer independent of how the crossings were
    // computed; with equal X the larger Y goes first.
    if (s[1].X > s[0].X || (s[1].X == s[0].X && s[1].Y > s[0].Y)) std::swap(s[0], s[1]);
}

bool LineCircleCrossings(const TLineC& l, const TArcC& c, TPointC s[2]) {
    // With (ux, uy) of length one, t is the distance along the line, and its crossings solve t * t
    // + 2 * bq * t + (dx * dx + dy * dy - R * R) = 0. The X axis and a circle at (3, 0) with
    // radius 1 give bq = -3, disc = 1 and t = 4 or 2. The line counts as endless in both
    // directions.
    const double ux = std::cos(Rad(l.Angle)), uy = std::sin(Rad(l.Angle));
    const double dx = l.X - c.X, dy = l.Y - c.Y;
    const double bq = ux * dx + uy * dy;
    const double disc = bq * bq - (dx * dx + dy * dy - c.Radius * c.Radius);
    // The negated test also catches NaN. A line that just touches has disc = 0 and yields the same
    // point twice.
    if (!(disc >= 0) || !std::isfinite(disc)) return false;
    const double root = std::sqrt(disc);
    const double t1 = -bq + root, t2 = -bq - root;
    s[0] = {l.X + t1 * ux, l.Y + t1 * uy};
    s[1] = {l.X + t2 * ux, l.Y + t2 * uy};
    OrderCrossings(s);
    return true;
}

bool CircleCrossings(const TArcC& c1, const TArcC& c2, TPointC s[2]) {
    const double dx = c2.X - c1.X, dy = c2.Y - c1.Y;
    const double d = std::hypot(dx, dy);
    // Circles with a common centre have no centre line, and d is a divisor below.
    if (!(d > 0) || !std::isfinite(d)) return false;
    const double r1 = c1.Radius, r2 = c2.Radius;
    // The crossings lie on a chord across the centre line, at distance a from the first centre and
    // h to either side. Centres (0, 0) and (6, 0) with both radii 5 give a = 3 and h = 4, so the
    // crossings are (3, 4) and (3, -4).
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);  // along the centre line from c1
    const double h2 = r1 * r1 - a * a;
    // Rounding can push h2 slightly below zero for circles that just touch, so a small margin
    // relative to the radius is allowed and then clamped to zero before the root.
    if (!(h2 >= -1e-12 * std::max(1.0, r1 * r1))) return false;
    const double h = std::sqrt(std::max(0.0, h2));
    const double mx = c1.X + a * dx / d, my = c1.Y + a * dy / d;
    s[0] = {mx - h * dy / d, my + h * dx / d};
    s[1] = {mx + h * dy / d, my - h * dx / d};
    OrderCrossings(s);
    return true;
}

// The crossing whose direction from (cx, cy) is nearer to `target`; the second on a tie.
TPointC Nearer(const TPointC s[2], double cx, double cy, double target) {
    const double d1 = AngleDistance(AngleFrom(cx, cy, s[0].X, s[0].Y), target);
    const double d2 = AngleDistance(AngleFrom(cx, cy, s[1].X, s[1].Y), target);
    return d1 < d2 ? s[0] : s[1];
}

}  // namespace

double ArcMiddleAngle(double a1, double a2, bool counterClockwise) {
    // From 350 to 10 counterclockwise the span is -340 + 360 = 20 and the middle 360; clockwise it
    // is 340 and the middle 180. Equal angles give a span of zero, not a full turn. The result may
    // lie outside 0..360, which the callers' sine and cosine do not mind.
    double span = std::fmod(counterClockwise ? a2 - a1 : a1 - a2, 360.0);
    if (span < 0) span += 360;
    return counterClockwise ? a1 + span / 2 : a1 - span / 2;
}

bool CalcShapeJunction(const TShapeElementC& a, const TShapeElementC& b, TPointC& junction) {
    // The junction is where a stops and b starts, so the order of the arguments matters. When the
    // result is false, junction must not be used.
    const auto* lineA = std::get_if<TLineC>(&a);
    const auto* lineB = std::get_if<TLineC>(&b);
    TPointC s[2];
    if (lineA && lineB) return LinesMeet(*lineA, *lineB, junction);
    if (lineA || lineB) {
        const TLineC& line = lineA ? *lineA : *lineB;
        const TArcC& arc = lineA ? std::get<TArcC>(b) : std::get<TArcC>(a);
        if (!LineCircleCrossings(line, arc, s)) return false;
        // A line leading into an arc meets it near the arc's start angle, a line leaving one near
        // its end angle. For the X axis followed by a unit circle at the origin with start angle
        // 0, the crossings are seen at 0 and 180 degrees, and (1, 0) is taken.
        junction = Nearer(s, arc.X, arc.Y, lineA ? arc.StartAngle : arc.EndAngle);
        return true;
    }
    const TArcC& first = std::get<TArcC>(a);
    if (!CircleCrossings(first, std::get<TArcC>(b), s)) return false;
    // Between two arcs the end angle of the first decides alone; the start angle of the second is
    // not consulted.
    junction = Nearer(s, first.X, first.Y, first.EndAngle);
    return true;
}

bool CalcShapeVertices(const std::vector<TShapeElementC>& shape, std::vector<TPointC>& vertices) {
    const size_t n = shape.size();
    vertices.assign(n, {});
    // vertices[i] is the point where element i starts. The junction of elements i and i + 1
    // therefore goes to slot i + 1, and that of the last element with the first wraps round to
    // slot 0. A failure leaves the later slots at their initial value.
    for (size_t i = 0; i < n; ++i)
        if (!CalcShapeJunction(shape[i], shape[(i + 1) % n], vertices[(i + 1) % n])) return false;
    return true;
}

void ShapeToElements(const std::vector<TShapeElementC>& shape, const std::vector<TPointC>& vertices,
                     std::vector<TZoneElement>& elements) {
    const size_t n = std::min(shape.size(), vertices.size());
    if (n == 0) return;
    elements.push_back(TLinePoint{vertices[0].X, vertices[0].Y});
    for (size_t i = 0; i < n; ++i) {
        const TPointC& from = vertices[i];
        const TPointC& to = vertices[(i + 1) % n];
        if (std::holds_alternative<TLineC>(shape[i])) {
            // The last line adds no point because the outline closes back to the first vertex.
            // Three lines thus give three points.
            if (i + 1 < n) elements.push_back(TLinePoint{to.X, to.Y});
            continue;
        }
        const TArcC& arc = std::get<TArcC>(shape[i]);
        // The angles are taken from the computed vertices instead of the arc's own fields, so the
        // middle point belongs to the arc actually spanned between the junctions.
        const double a1 = AngleFrom(arc.X, arc.Y, from.X, from.Y);
        const double a2 = AngleFrom(arc.X, arc.Y, to.X, to.Y);
        const double m = Rad(ArcMiddleAngle(a1, a2, arc.CounterClockwise == 1));
        // An arc is added even when it is the last element, since its middle point is needed to
        // show the curve back to the first vertex.
        elements.push_back(TArcPoint{arc.X + arc.Radius * std::cos(m),
                                     arc.Y + arc.Radius * std::sin(m), to.X, to.Y});
    }
}

void BuildLensElements(double Angle, double Reach, double Offset, double Width, double Ratio,
                       std::vector<TZoneElement>& elements) {
    // The lens has its tips at Reach along the direction and at Offset behind the origin, joined
    // by two arcs. Angle 0, Reach 10, Offset 2 and Width 6 give the tips (-2, 0) and (10, 0), a =
    // 4 and b = 3, so the arcs have their middles at (4, -3) and (4, 3).
    const double phi = Rad(Angle);
    const TPointC start{-Offset * std::cos(phi), -Offset * std::sin(phi)};
    const TPointC far{Reach * std::cos(phi), Reach * std::sin(phi)};
    const double a = (Reach - Offset) / 2;  // the lens centre along the direction
    // A positive width wins over the ratio, which is taken of Reach alone: Reach 10 and Ratio 0.6
    // also give a half width of 3.
    const double b = Width > 0 ? Width / 2 : Reach * Ratio / 2;  // half width
    // Polar form of the arc middle (a, b), so that turning it by the lens angle is a plain
    // addition of angles.
    const double rho = std::hypot(a, b);
    const double delta = std::atan2(b, a);
    elements.push_back(TLinePoint{start.X, start.Y});
    elements.push_back(
        TArcPoint{rho * std::cos(phi - delta), rho * std::sin(phi - delta), far.X, far.Y});
    // The second arc returns to the first tip and so closes the outline.
    elements.push_back(
        TArcPoint{rho * std::cos(phi + delta), rho * std::sin(phi + delta), start.X, start.Y});
}

// Empty lines are kept, because ReadRioZones counts the entries to tell where a note belongs:
// "a\r\n\r\nb" gives "a", "" and "b". A line end at the very end of the text adds no extra entry.
std::vector<std::string> SplitRioLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        const size_t stop = end == std::string_view::npos ? bytes.size() : end;
        lines.push_back(FromCp1251(bytes.substr(start, stop - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
        // The pair CR LF is one line end; a CR or LF alone is one too.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

bool GetRioZoneKindOfText(std::string_view bytes, int32_t& Kind) {
    // The first BEGIN naming a known dialect decides, and other blocks before it are passed over.
    // Kind is left untouched when none is found.
    for (const std::string& line : SplitRioLines(bytes)) {
        if (ExtractFirstWord(line) != "BEGIN") continue;
        const std::string block = RemoveSpaces(ExtractAfterFirstWord(line));
        if (block == "PROTECTIONDEVICE" || block == "TESTOBJECT") {
            Kind = block == "PROTECTIONDEVICE" ? kRioProtectionDevice : kRioTestObject;
            return true;
        }
    }
    return false;
}

struct TRioZoneReader::Impl {
    TRioReplacements own;  // when the caller keeps none
    // At most one of the two readers is set; with an unknown kind both stay null, and Line and
    // Finish do nothing.
    std::unique_ptr<ProtectionDeviceReader> device;
    std::unique_ptr<TestObjectReader> testObject;
};

TRioZoneReader::TRioZoneReader(int32_t Kind, TZonaData& set, TRioReplacements* replaced)
    : impl_(std::make_unique<Impl>()) {
    // The readers keep references to the set and the notes, so both have to outlive this object
    // when the caller supplies them.
    TRioReplacements& r = replaced ? *replaced : impl_->own;
    if (Kind == kRioProtectionDevice)
        impl_->device = std::make_unique<ProtectionDeviceReader>(set, r);
    if (Kind == kRioTestObject) impl_->testObject = std::make_unique<TestObjectReader>(set, r);
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TRioZoneReader::~TRioZoneReader() = default;

void TRioZoneReader::Line(const std::string& line) {
    if (impl_->device) impl_->device->Line(line);
    if (impl_->testObject) impl_->testObject->Line(line);
}

void TRioZoneReader::Finish() {
    if (impl_->device) impl_->device->Finish();
    if (impl_->testObject) impl_->testObject->Finish();
}

std::string RioLineAsRead(std::string line, int32_t Kind) {
    // The same replacement as in TestObjectReader, so the line given to the notes matches the one
    // the reader splits.
    if (Kind == kRioTestObject) std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

// A ReadError passes through to the caller and leaves in the set whatever was added before it, so
// a caller who needs all or nothing has to read into a spare set, as ImportRio does.
void ReadRioZones(std::string_view bytes, int32_t Kind, TZonaData& set,
                  TRioReplacements* replaced) {
    TRioReplacements own;
    TRioReplacements& r = replaced ? *replaced : own;
    // Handed &r instead of the caller's pointer: with null the reader would fall back to notes of
    // its own, which the At calls below would not reach.
    TRioZoneReader reader(Kind, set, &r);
    size_t number = 0;
    for (const std::string& line : SplitRioLines(bytes)) {
        // Comes before the reader because notes raised while reading a line, and the remembered
        // BEGIN and START places, rely on the current position. Counting starts at 1.
        r.At(++number, RioLineAsRead(line, Kind));
        reader.Line(line);
    }
    reader.Finish();
}

// ---- the zone set's file operations ----

namespace {

constexpr size_t kMaxRioFileSize = size_t(64) << 20;  // settings exports are a few kilobytes

std::string_view AsText(const Bytes& data) {
    // A view only: the bytes have to stay alive as long as it is used.
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

void CopyDefaults(const TZonaData& from, TZonaData& to) {
    to.ZTolRel = from.ZTolRel;
    to.ZTolAbs = from.ZTolAbs;
    to.TTolPlus = from.TTolPlus;
    to.TTolMinus = from.TTolMinus;
    to.TTolRel = from.TTolRel;
    to.LineAngle = from.LineAngle;
}

}  // namespace

bool TZonaData::GetRioZoneKind(const std::string& FileName, int32_t& Kind) {
    try {
        const auto data = ReadWholeFile(FileName, kMaxRioFileSize);
        // A missing file and a text without a known block both give false, as does a file that
        // cannot be opened.
        return data && GetRioZoneKindOfText(AsText(*data), Kind);
    } catch (const FileOpenError&) {
        return false;
    }
}

OwnFileRead TZonaData::ImportRio(const std::string& FileName, std::vector<std::string>* replaced) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(FileName, kMaxRioFileSize);
    } catch (const FileOpenError&) {
        return OwnFileRead::Failed;
    }
    // The outcomes are kept apart: Missing for no file, Mismatch for a text without a known
    // dialect, Failed for a file that cannot be opened or holds a value that ends the import.
    if (!data) return OwnFileRead::Missing;
    int32_t kind = 0;
    if (!GetRioZoneKindOfText(AsText(*data), kind)) return OwnFileRead::Mismatch;

    // The file is read into a set of its own; this one changes only when all of it was read.
    TZonaData imported;
    // Start from the present defaults, so a file without tolerance or line angle lines keeps them,
    // and PROTECTIONDEVICE zones copy them when the file gives no others.
    CopyDefaults(*this, imported);
    TRioReplacements notes;
    try {
        ReadRioZones(AsText(*data), kind, imported, &notes);
    } catch (const ReadError&) {
        return OwnFileRead::Failed;
    }
    // Reached only after a complete read; on the failures above, the caller's list and the present
    // zones stay as they were.
    if (replaced) *replaced = notes.Lines();
    ClearZones();
    TakeZones(imported);
    CopyDefaults(imported, *this);
    return OwnFileRead::Read;
}

// The RIO import of the differential test object: the DEVICE block into the configuration, the
// DIFFERENTIAL block into the settings and tolerances, the first two WINDING blocks into the
// windings, the DIFFBIAS, DIFF and BIAS blocks into the operate settings, and every CHARHARM
// and TRIPCHAR block as a new harmonic or bias characteristic.
//
// Lines hold a keyword and its value; "BEGIN <name>" opens a block and "END" goes back to no
// block, whatever was open (blocks do not nest). Keywords, values and block names are compared
// as they stand. A single number is the value's first blank-separated field; a pair is the first
// two fields of the value split at commas and blanks (runs count as one), and a pair without a
// second field has none. Numbers use '.' as the decimal separator; a value that does not convert
// or lies outside its range gives that key's fallback and never ends the import; every fallback
// taken, and every block left out, is noted (TRioReplacements).

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioZones.h"
#include "testsys/modules/relays/ObjDifferential.h"
#include "testsys/shell/config/RioImport.h"

namespace {

enum class RioBlock {
    None,
    Device,
    Differential,
    Winding,
    DiffBias,
    Diff,
    Bias,
    CharHarm,
    TripChar,
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kWindings = 2;

RioBlock BlockOf(const std::string& name) {
    if (name == "DEVICE") return RioBlock::Device;
    if (name == "DIFFERENTIAL") return RioBlock::Differential;
    if (name == "WINDING") return RioBlock::Winding;
    if (name == "DIFFBIAS") return RioBlock::DiffBias;
    if (name == "DIFF") return RioBlock::Diff;
    if (name == "BIAS") return RioBlock::Bias;
    if (name == "CHARHARM") return RioBlock::CharHarm;
    if (name == "TRIPCHAR") return RioBlock::TripChar;
    return RioBlock::None;  // LINEDIFF and every other block: skipped
}

/// The value's first field as an integer; false when it does not convert.
bool Integer(const std::string& value, int32_t& out) {
    return TryStrToInt(ExtractField(1, ' ', value), out);
}

/// Field `index` (1 or 2) of a pair: the fields of the value split at commas and blanks, runs
/// counting as one; empty past the last one.
std::string PairText(const std::string& value, int index) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : value + ' ') {
        if (c == ',' || c == ' ') {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return static_cast<int>(fields.size()) < index ? std::string()
                                                   : fields[static_cast<size_t>(index - 1)];
}

const std::initializer_list<std::string_view> kYesNo = {"TRUE", "YES", "FALSE", "NO"};

class RioReader {
public:
    RioReader(TObjDifferential& o, TRioMaxima& maxima, TRioReplacements& replaced)
        : o_(o), maxima_(maxima), replaced_(replaced) {}

    /// Line `number` (from 1) with its tabs turned into blanks.
    void Line(const std::string& line, size_t number) {
        const std::string key = ExtractFirstWord(line);
        const std::string value = ExtractAfterFirstWord(line);
        if (key == "BEGIN") {
            Begin(RemoveSpaces(value));
            return;
        }
        if (key == "END") {
            block_ = RioBlock::None;
            return;
        }
        switch (block_) {
            case RioBlock::Device:
                maxima_.DeviceLine(o_.Config, key, line, number);
                break;
            case RioBlock::Differential:
                DifferentialKey(key, value);
                break;
            case RioBlock::Winding:
                WindingKey(key, value);
                break;
            case RioBlock::DiffBias:
                if (key == "ACTIVE") o_.DiffBiasActive = Yes(key, value);
                break;
            case RioBlock::Diff:
                DiffKey(key, value);
                break;
            case RioBlock::Bias:
                BiasKey(key, value);
                break;
            case RioBlock::CharHarm:
                CharacteristicKey(o_.LibHH, key, value);
                break;
            case RioBlock::TripChar:
                CharacteristicKey(o_.LibGH, key, value);
                break;
            case RioBlock::None:
                break;
        }
    }

private:
    /// The value's first blank-separated field as a number within lo..hi, else `fallback`,
    /// noted.
    double Number(const std::string& key, const std::string& value, double lo, double hi,
                  double fallback) {
        return replaced_.Number(key, ExtractField(1, ' ', value), lo, hi, fallback);
    }
    /// Field `index` (1 or 2) of a pair within lo..hi, else `fallback`, noted.
    double PairField(const std::string& key, const std::string& value, int index, double lo,
                     double hi, double fallback) {
        return replaced_.Number(key, PairText(value, index), lo, hi, fallback, index);
    }
    /// An integer within lo..hi, else `fallback`, noted.
    int32_t IntegerWithin(const std::string& key, const std::string& value, int32_t lo, int32_t hi,
                          int32_t fallback) {
        int32_t n = 0;
        if (Integer(value, n) && n >= lo && n <= hi) return n;
        replaced_.Add(key, ExtractField(1, ' ', value), std::to_string(fallback));
        return fallback;
    }
    bool Yes(const std::string& key, const std::string& value) {
        replaced_.Word(key, value, kYesNo, "FALSE");
        return value == "TRUE" || value == "YES";
    }

    void Begin(const std::string& name) {
        block_ = BlockOf(name);
        if (block_ == RioBlock::Winding) {
            if (++winding_ == kWindings)
                replaced_.Add("BEGIN WINDING", "",
                              "обмотка пропущена, как и следующие: в объекте их " +
                                  std::to_string(kWindings));
        } else if (block_ == RioBlock::CharHarm) {
            TLibDiffHaracter c;
            c.Name = std::to_string(o_.LibHH.size() + 1);
            o_.LibHH.push_back(c);
        } else if (block_ == RioBlock::TripChar) {
            TLibDiffHaracter c;
            c.Name = std::to_string(o_.LibGH.size() + 1);
            c.NumHarm = 1.0;
            o_.LibGH.push_back(c);
        }
    }

    void DifferentialKey(const std::string& key, const std::string& value) {
        TDiffTolerance& t = o_.Tolerance;
        if (key == "WINDING-COUNT") {
            // The object holds two windings: a count above that keeps the first two.
            o_.WindingCount = IntegerWithin(key, value, 0, kWindings, kWindings);
        } else if (key == "REF_WINDING") {
            refName_ = RemoveQuotes(value);
        } else if (key == "OBJECT-TYPE") {
            o_.ObjectType = value == "GENERATOR" ? 1
                            : value == "BUSBAR"  ? 2
                            : value == "MOTOR"   ? 3
                                                 : 0;
            replaced_.Word(key, value, {"TRANSFORMER", "GENERATOR", "BUSBAR", "MOTOR"},
                           "TRANSFORMER");
        } else if (key == "ITOL") {
            t.TolIDiffR = PairField(key, value, 1, 0, 100, 2.0);
            t.TolIDiffA = PairField(key, value, 2, 0, kInf, 0.05);
        } else if (key == "TTOL") {
            t.TolTDiffR = PairField(key, value, 1, 0, 100, 3.0);
            t.TolTDiffA = PairField(key, value, 2, 0, kInf, 0.01);
        } else if (key == "TREF") {
            o_.TimeRef = value == "GSTART" ? 1 : 0;
            replaced_.Word(key, value, {"FAULT", "GSTART"}, "FAULT");
        } else if (key == "TRET") {
            o_.TRet = Number(key, value, 0, kInf, 0.25);
            o_.TPause = o_.TRet;
        } else if (key == "TMAX") {
            o_.TMax = Number(key, value, 0, kInf, 1.5);
        } else if (key == "IREF") {
            o_.IRef = value == "INOM-CT" ? 1 : 0;
            replaced_.Word(key, value, {"INOM-PO", "INOM-CT"}, "INOM-PO");
        } else if (key == "USECT") {
            o_.UseCT = Yes(key, value);
        } else if (key == "CONVRELAY") {
            o_.ConvRelay = Yes(key, value);
        }
    }

    void WindingKey(const std::string& key, const std::string& value) {
        if (winding_ < 0 || winding_ >= kWindings) return;
        TWinding& w = o_.Windings[static_cast<size_t>(winding_)];
        if (key == "NAME") {
            w.Name = RemoveQuotes(value);
            if (w.Name == refName_) o_.RefWinding = winding_;
        } else if (key == "INULL-ELIMINATION") {
            w.INullElimination =
                IntegerWithin(key, value, 0, std::numeric_limits<int32_t>::max(), 0);
        } else if (key == "CONNECTION") {
            w.Connection = value == "D" ? 1 : value == "Z" ? 2 : 0;
            replaced_.Word(key, value, {"Y", "D", "Z"}, "Y");
        } else if (key == "CONNECTIONNUMBER") {
            w.ConnectionNumber = IntegerWithin(key, value, 0, 11, 0);
        } else if (key == "NOM-PD-PH") {
            w.NomPdPh = Number(key, value, 0, kInf, 0);
        } else if (key == "NOM-CT-PH") {
            w.NomCtPh = Number(key, value, 0, kInf, 0);
        } else if (key == "NOM-PD-N") {
            w.NomPdN = Number(key, value, 0, kInf, 0);
        } else if (key == "NOM-CT-N") {
            w.NomCtN = Number(key, value, 0, kInf, 0);
        } else if (key == "VN") {
            w.VN = Number(key, value, 0, kInf, 0);
        } else if (key == "SN") {
            w.SN = Number(key, value, 0, kInf, 0);
        } else if (key == "GROUNDING-CT-PH") {
            w.GroundingCtPh = value == "BUS" ? 0 : 1;
        } else if (key == "GROUNDING-CT-N") {
            w.GroundingCtN = value == "BUS" ? 0 : 1;
        } else if (key == "GROUNDING-TRF") {
            w.GroundingTrf = Yes(key, value);
        }
    }

    void DiffKey(const std::string& key, const std::string& value) {
        if (key == "IDIFF>>")
            o_.IdiffMax = Number(key, value, 0, kInf, 0);
        else if (key == "TDIFF>>")
            o_.TdiffMax = Number(key, value, 0, kInf, 0);
        else if (key == "IDIFF>")
            o_.IdiffMin = Number(key, value, 0, kInf, 0);
        else if (key == "TDIFF>")
            o_.TdiffMin = Number(key, value, 0, kInf, 0);
    }

    void BiasKey(const std::string& key, const std::string& value) {
        TDiffBias& b = o_.Bias;
        if (key == "DEFBIAS") {
            const int32_t n = IntegerWithin(key, value, 1, 4, 1);
            b.TypBias = n == 2 || n == 3 ? bfAbsSum : n == 4 ? bfMax : bfSum;
        } else if (key == "BIASDIVISOR") {
            // A divisor of 0 would divide by zero.
            const double d = Number(key, value, 0, kInf, 1.0);
            if (d == 0) replaced_.Add(key, ExtractField(1, ' ', value), "1");
            b.Divisor = d > 0 ? d : 1.0;
        } else if (key == "TOLHARM") {
            b.TolIHarmA = PairField(key, value, 1, 0, kInf, 0.1);
            b.TolIHarmR = PairField(key, value, 2, 0, 100, 3.0);
        }
    }

    void CharacteristicKey(std::vector<TLibDiffHaracter>& lib, const std::string& key,
                           const std::string& value) {
        if (lib.empty()) return;
        TLibDiffHaracter& c = lib.back();
        if (key == "ORDER-HARM" && block_ == RioBlock::CharHarm) {
            c.NumHarm = Number(key, value, 0, kInf, 0);
        } else if (key == "DELAYHARM" && block_ == RioBlock::CharHarm) {
            c.DelayHarm = Number(key, value, 0, kInf, 0);
        } else if (key == "START" || key == "LINE" || key == "STOP") {
            if (key != "START" && c.Points.empty()) {
                replaced_.Add(key, value, "точка без START отброшена");
                return;
            }
            const TDiffPair p{PairField(key, value, 2, 0, kInf, 0),
                              PairField(key, value, 1, 0, kInf, 0)};
            if (key == "START") {
                if (!c.Points.empty())
                    replaced_.Add(
                        key, value,
                        "прежние точки (" + std::to_string(c.Points.size()) + ") отброшены");
                c.Points = {p};
            } else {
                c.Points.push_back(p);
            }
            if (key == "STOP") c.Closed = true;
        }
    }

    TObjDifferential& o_;
    TRioMaxima& maxima_;
    TRioReplacements& replaced_;
    RioBlock block_ = RioBlock::None;
    int32_t winding_ = -1;
    std::string refName_;
};

}  // namespace

TRioLimits TObjDifferential::ImportRio(std::string_view text) {
    TRioReplacements replaced;
    TRioMaxima maxima(Config, &replaced);
    RioReader reader(*this, maxima, replaced);
    ForEachRioLine(text, replaced, [&reader](const std::string& line, size_t number) {
        reader.Line(line, number);
        return true;
    });
    replaced.TextEnded({"DEVICE", "DIFFERENTIAL", "WINDING", "DIFFBIAS", "DIFF", "BIAS", "CHARHARM",
                        "TRIPCHAR", "LINEDIFF"},
                       "прочитанное до конца файла принято");
    TRioLimits limited = LimitImportedConfig(Config, maxima);
    Diagram.SetRangeFromConfig(true);
    return limited;
}

// The RIO import of the overcurrent test object: the DEVICE block into the configuration, the
// OVERCURRENT block into the tolerances and directions, and each of its GROUP blocks (with
// UNIT and TABLE blocks inside) as a new characteristic of the library.
//
// Lines hold a keyword and its value; "BEGIN <name>" opens a block and "END" goes back to no
// block, whatever was open (blocks do not nest in the reader); the name after END decides what
// is finished. Keywords, values and block names are compared as they stand. Numbers are
// comma-separated fields of the value with '.' as the decimal separator; a value that does not
// convert or lies outside its range gives that key's fallback and never ends the import. The
// import ends at the end of the text or at "END OVERCURRENT". Every fallback taken, and every
// characteristic, stage or table point left out, is noted (TRioReplacements).

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioZones.h"
#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
/// A pick-up current beyond this many times the test set's greatest current no relay has.
constexpr double kImpossiblePickUp = 1000;

enum class RioBlock { None, Device, Overcurrent, Group, Unit, Table };

RioBlock BlockOf(const std::string& name) {
    if (name == "DEVICE") return RioBlock::Device;
    if (name == "OVERCURRENT") return RioBlock::Overcurrent;
    if (name == "GROUP") return RioBlock::Group;
    if (name == "UNIT") return RioBlock::Unit;
    if (name == "TABLE") return RioBlock::Table;
    return RioBlock::None;
}

int FieldCount(const std::string& value) {
    return static_cast<int>(std::count(value.begin(), value.end(), ',')) + 1;
}

/// The text of field `index` (from 1) of a comma-separated value; empty past the last one.
std::string FieldText(const std::string& value, int index) {
    return index > FieldCount(value) ? std::string() : ExtractField(index, ',', value);
}

/// Field `index` (from 1) of a comma-separated value as a number; false when it does not
/// convert or the value has fewer fields.
bool Field(const std::string& value, int index, double& out) {
    double v = 0;
    if (index > FieldCount(value) || !TryStrToFloat(ExtractField(index, ',', value), v) ||
        !std::isfinite(v))
        return false;
    out = v;
    return true;
}

const std::initializer_list<std::string_view> kYesNo = {"TRUE", "YES", "FALSE", "NO"};

/// A curve of a predefined name: definite time for any name it does not know.
std::unique_ptr<TDataParentHIT> PredefinedCurve(const std::string& name) {
    if (name == "INVERSE") return std::make_unique<TDataHInverse>(name);
    if (name == "VERY_INVERSE") return std::make_unique<TDataHVeryInverse>(name);
    if (name == "EXTR_INVERSE") return std::make_unique<TDataHExtraInverse>(name);
    return std::make_unique<TDataHDeftime>(name);
}

/// The state of one import.
class RioReader {
public:
    RioReader(TObjOvercurrent& o, TRioMaxima& maxima, TRioReplacements& replaced)
        : o_(o), maxima_(maxima), replaced_(replaced) {}

    /// Line `number` (from 1) with its tabs turned into blanks; false after "END OVERCURRENT".
    bool Line(const std::string& line, size_t number) {
        const std::string key = ExtractFirstWord(line);
        const std::string value = ExtractAfterFirstWord(line);
        if (key == "BEGIN") {
            Begin(RemoveSpaces(value));
            return true;
        }
        if (key == "END") return End(RemoveSpaces(value));
        switch (block_) {
            case RioBlock::Device:
                maxima_.DeviceLine(o_.Config, key, line, number);
                break;
            case RioBlock::Overcurrent:
                OvercurrentKey(key, value);
                break;
            case RioBlock::Group:
                GroupKey(key, value);
                break;
            case RioBlock::Unit:
                UnitKey(key, value);
                break;
            case RioBlock::Table:
                TableKey(key, value);
                break;
            case RioBlock::None:
                break;
        }
        return true;
    }

    /// The end of the import: a characteristic still under construction is left out, and a
    /// text that ends inside the OVERCURRENT block says so.
    void Finish(bool endOfText) {
        if (DropOpenGroup()) return;
        DropPendingStage();
        if (endOfText)
            replaced_.TextEnded({"OVERCURRENT", "GROUP", "UNIT", "TABLE"},
                                "прочитанное до конца файла принято");
    }

private:
    void Begin(const std::string& name) {
        block_ = BlockOf(name);
        switch (block_) {
            case RioBlock::Group:
                // A stage that lives in a characteristic still under construction goes with it.
                if (stage_ && !pending_ && InCharacteristic()) stage_ = nullptr;
                DropOpenGroup();
                groupLine_ = replaced_.Line();
                characteristic_ = std::make_unique<TDataComplexHIT>();
                group_ = -1;
                names_.clear();
                break;
            case RioBlock::Unit:
                DropPendingStage();
                pending_ = std::make_unique<TDataOneHIT>();
                stage_ = pending_.get();
                unitLine_ = replaced_.Line();
                break;
            case RioBlock::Table:
                if (stage_) SetCurve(std::make_unique<TDataHTable>());
                break;
            default:
                break;
        }
    }

    bool End(const std::string& name) {
        block_ = RioBlock::None;
        if (name == "TABLE") {
            AddStage();
        } else if (name == "UNIT") {
            DropPendingStage();
            stage_ = nullptr;
        } else if (name == "GROUP") {
            if (characteristic_) {
                characteristic_->Name = names_;
                TDataComplexHIT* c = characteristic_.get();
                o_.Library.push_back(std::move(characteristic_));
                if (THITRef* a = o_.GroupAssignment(group_)) *a = c;
            }
        } else if (name == "OVERCURRENT") {
            return false;
        }
        return true;
    }

    /// Field `index` of a key's value within lo..hi, else the fallback, noted.
    double Number(const std::string& key, const std::string& value, int index, double lo, double hi,
                  double fallback) {
        return replaced_.Number(key, FieldText(value, index), lo, hi, fallback,
                                FieldCount(value) > 1 || index > 1 ? index : 0);
    }

    void OvercurrentKey(const std::string& key, const std::string& value) {
        TToleranceIT& t = o_.Tolerance;
        const double iNom = o_.NominalCurrent();
        if (key == "ITOL") {
            t.CurrentPercent = Number(key, value, 1, 0, 100, 10);
            // Relative to the nominal current in the file, in amperes in the object.
            t.CurrentAbs = Number(key, value, 2, 0, kInf, 0.1) * iNom;
        } else if (key == "TTOL") {
            t.TimePercent = Number(key, value, 1, 0, 100, 3);
            t.TimeAbs = Number(key, value, 2, 0, kInf, 0.1);
        } else if (key == "PTCONN") {
            o_.VTDirection = value == "BUS" ? 1 : 0;
            replaced_.Word(key, value, {"BUS", "LINE"}, "LINE");
        } else if (key == "CTSTARPOINT") {
            o_.CTDirection = value == "BUS" ? 1 : 0;
            replaced_.Word(key, value, {"BUS", "LINE"}, "LINE");
        } else if (key == "DIRECTIONAL") {
            o_.Directional = !(value == "FALSE" || value == "NO");
            replaced_.Word(key, value, kYesNo, "TRUE");
        }
    }

    void GroupKey(const std::string& key, const std::string& value) {
        if (key != "NAME") return;
        group_ = value == "LN"   ? ocGroupLN
                 : value == "LL" ? ocGroupLL
                 : value == "I2" ? ocGroupI2
                 : value == "I0" ? ocGroupI0
                                 : -1;
        replaced_.Word(key, value, {"LN", "LL", "I2", "I0"},
                       "характеристика не назначена ни одному виду замыкания");
    }

    void UnitKey(const std::string& key, const std::string& value) {
        if (!stage_) return;
        if (key == "ACTIVE") {
            stage_->Active = value == "TRUE" || value == "YES";
            replaced_.Word(key, value, kYesNo, "FALSE");
        } else if (key == "IPICKUP") {
            stage_->ISet = PickUp(key, value);
        } else if (key == "TINDEX") {
            stage_->TSet = Number(key, value, 1, 0, kInf, 1.0);
        } else if (key == "PREDEFCHAR") {
            Accumulate(value);
            SetCurve(PredefinedCurve(value));
            AddStage();
        } else if (key == "CHAR") {
            auto curve = std::make_unique<TDataHIT>(RemoveQuotes(ExtractField(1, ',', value)));
            Accumulate(curve->Name);
            ReadParameters(key, value,
                           {&curve->A, &curve->B, &curve->P, &curve->Q, &curve->K1, &curve->K2});
            SetCurve(std::move(curve));
            AddStage();
        } else if (key == "CHARI2T") {
            auto curve = std::make_unique<TDataHI2T>(RemoveQuotes(ExtractField(1, ',', value)));
            Accumulate(curve->Name);
            ReadParameters(key, value, {&curve->A, &curve->P, &curve->Q});
            SetCurve(std::move(curve));
            AddStage();
        }
    }

    void TableKey(const std::string& key, const std::string& value) {
        if (!stage_ || !stage_->Curve) return;
        if (key == "NAME") {
            stage_->Curve->Name = RemoveQuotes(value);
            Accumulate(stage_->Curve->Name);
        } else if (key == "POINT") {
            auto* table = dynamic_cast<TDataHTable*>(stage_->Curve.get());
            TPointIT p;
            if (!table) return;
            if (Field(value, 1, p.Multiple) && Field(value, 2, p.Time))
                table->Points.push_back(p);
            else
                replaced_.Add(key, value, "точка отброшена");
        }
    }

    /// The pick-up [multiples of the nominal current]: a number above 0 whose current no
    /// relay is far from, else 1. One beyond the test set is kept (a high-set stage may be),
    /// and said.
    double PickUp(const std::string& key, const std::string& value) {
        const std::string text = FieldText(value, 1);
        const double v = replaced_.Number(key, text, 0, kInf, 1.0);
        const double iNom = o_.NominalCurrent(), current = v * iNom;
        const double iMax = DeviceRangeTable.IMaxAC;
        // 0 would make every relative current a division by zero; a current a thousand times
        // the test set's no relay has, and the characteristic's arithmetic overflows on it.
        if (v == 0 || !(current <= kImpossiblePickUp * iMax)) {
            replaced_.Add(key, text, "1");
            return 1.0;
        }
        if (current > iMax)
            replaced_.Add(key, text,
                          TRioReplacements::Shown(v) + " (ток срабатывания " +
                              TRioReplacements::Shown(current) +
                              " А больше, чем даёт испытательная установка: " +
                              TRioReplacements::Shown(iMax) + " А)");
        return v;
    }

    /// Parameters from field 2 on, in turn, up to the first field that is missing or no number;
    /// a field that is there but no number is noted.
    void ReadParameters(const std::string& key, const std::string& value,
                        std::initializer_list<double*> params) {
        int index = 2;
        for (double* p : params) {
            if (Field(value, index, *p)) {
                ++index;
                continue;
            }
            if (index <= FieldCount(value))
                replaced_.Add(key, FieldText(value, index),
                              "0 (этот и следующие параметры не приняты)", index);
            return;
        }
    }

    void Accumulate(const std::string& name) {
        names_ = names_.empty() ? name : names_ + " - " + name;
    }

    void SetCurve(std::unique_ptr<TDataParentHIT> curve) { stage_->Curve = std::move(curve); }

    /// A characteristic whose GROUP never ended is left out; false when there is none.
    bool DropOpenGroup() {
        if (!characteristic_) return false;
        replaced_.AddAt(groupLine_, "BEGIN GROUP", "", "нет END GROUP; характеристика отброшена");
        return true;
    }

    /// A stage that never joined a characteristic (no curve, or no GROUP around it) is left out.
    void DropPendingStage() {
        if (!pending_) return;
        replaced_.AddAt(unitLine_, "BEGIN UNIT", "",
                        !pending_->Curve ? "ступень без характеристики отброшена"
                        : !characteristic_ ? "ступень вне блока GROUP отброшена"
                                           : "ступень без END TABLE отброшена");
        pending_.reset();
    }

    bool InCharacteristic() const {
        if (!characteristic_) return false;
        for (const auto& s : characteristic_->Stages)
            if (s.get() == stage_) return true;
        return false;
    }

    /// The stage joins the characteristic under construction (once), when it has a curve.
    void AddStage() {
        if (stage_ && stage_->Curve && pending_ && characteristic_)
            characteristic_->Stages.push_back(std::move(pending_));
    }

    TObjOvercurrent& o_;
    TRioMaxima& maxima_;
    TRioReplacements& replaced_;
    RioBlock block_ = RioBlock::None;
    size_t groupLine_ = 0;  // the BEGIN lines of the group and the unit under construction
    size_t unitLine_ = 0;
    std::unique_ptr<TDataComplexHIT> characteristic_;
    int32_t group_ = -1;
    std::string names_;
    std::unique_ptr<TDataOneHIT> pending_;  // the stage while no characteristic owns it
    TDataOneHIT* stage_ = nullptr;          // the stage the keys act on
};

}  // namespace

TRioLimits TObjOvercurrent::ImportRio(std::string_view text) {
    TRioReplacements replaced;
    TRioMaxima maxima(Config, &replaced);
    RioReader reader(*this, maxima, replaced);
    bool ended = false;
    ForEachRioLine(text, replaced, [&](const std::string& line, size_t number) {
        ended = !reader.Line(line, number);
        return !ended;
    });
    reader.Finish(!ended);
    return LimitImportedConfig(Config, maxima);
}

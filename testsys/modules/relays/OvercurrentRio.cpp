// The RIO import of the overcurrent test object: the DEVICE block into the configuration, the
// OVERCURRENT block into the tolerances and directions, and each of its GROUP blocks (with
// UNIT and TABLE blocks inside) as a new characteristic of the library.
//
// Lines hold a keyword and its value; "BEGIN <name>" opens a block and "END" goes back to no
// block, whatever was open (blocks do not nest in the reader); the name after END decides what
// is finished. Keywords, values and block names are compared as they stand. Numbers are
// comma-separated fields of the value with '.' as the decimal separator; a value that does not
// convert or lies outside its range gives that key's fallback and never ends the import. The
// import ends at the end of the text or at "END OVERCURRENT".

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphlib/core/TextUtils.h"
#include "graphlib/zones/RioZones.h"
#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/shell/config/RioImport.h"

namespace {

enum class RioBlock { None, Device, Overcurrent, Group, Unit, Table };

RioBlock BlockOf(const std::string& name) {
    if (name == "DEVICE") return RioBlock::Device;
    if (name == "OVERCURRENT") return RioBlock::Overcurrent;
    if (name == "GROUP") return RioBlock::Group;
    if (name == "UNIT") return RioBlock::Unit;
    if (name == "TABLE") return RioBlock::Table;
    return RioBlock::None;
}

/// Field `index` (from 1) of a comma-separated value as a number; false when it does not
/// convert or the value has fewer fields.
bool Field(const std::string& value, int index, double& out) {
    const int fields = static_cast<int>(std::count(value.begin(), value.end(), ',')) + 1;
    if (index > fields) return false;
    double v = 0;
    if (!TryStrToFloat(ExtractField(index, ',', value), v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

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
    RioReader(TObjOvercurrent& o, TRioMaxima& maxima) : o_(o), maxima_(maxima) {}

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

private:
    void Begin(const std::string& name) {
        block_ = BlockOf(name);
        switch (block_) {
            case RioBlock::Group:
                // A stage that lives in a characteristic still under construction goes with it.
                if (stage_ && !pending_ && InCharacteristic()) stage_ = nullptr;
                characteristic_ = std::make_unique<TDataComplexHIT>();
                group_ = -1;
                names_.clear();
                break;
            case RioBlock::Unit:
                pending_ = std::make_unique<TDataOneHIT>();
                stage_ = pending_.get();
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
            stage_ = nullptr;
            pending_.reset();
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

    void OvercurrentKey(const std::string& key, const std::string& value) {
        TToleranceIT& t = o_.Tolerance;
        const double iNom = o_.NominalCurrent();
        double v = 0;
        if (key == "ITOL") {
            t.CurrentPercent = Field(value, 1, v) && v >= 0 && v <= 100 ? v : 10;
            t.CurrentAbs = Field(value, 2, v) && v >= 0 ? v * iNom : 0.1 * iNom;
        } else if (key == "TTOL") {
            t.TimePercent = Field(value, 1, v) && v >= 0 && v <= 100 ? v : 3;
            t.TimeAbs = Field(value, 2, v) && v >= 0 ? v : 0.1;
        } else if (key == "PTCONN") {
            o_.VTDirection = value == "BUS" ? 1 : 0;
        } else if (key == "CTSTARPOINT") {
            o_.CTDirection = value == "BUS" ? 1 : 0;
        } else if (key == "DIRECTIONAL") {
            o_.Directional = !(value == "FALSE" || value == "NO");
        }
    }

    void GroupKey(const std::string& key, const std::string& value) {
        if (key != "NAME") return;
        group_ = value == "LN"   ? ocGroupLN
                 : value == "LL" ? ocGroupLL
                 : value == "I2" ? ocGroupI2
                 : value == "I0" ? ocGroupI0
                                 : -1;
    }

    void UnitKey(const std::string& key, const std::string& value) {
        if (!stage_) return;
        double v = 0;
        if (key == "ACTIVE") {
            stage_->Active = value == "TRUE" || value == "YES";
        } else if (key == "IPICKUP") {
            // A setting of 0 would make every relative current a division by zero.
            stage_->ISet = Field(value, 1, v) && v > 0 ? v : 1.0;
        } else if (key == "TINDEX") {
            stage_->TSet = Field(value, 1, v) && v >= 0 ? v : 1.0;
        } else if (key == "PREDEFCHAR") {
            Accumulate(value);
            SetCurve(PredefinedCurve(value));
            AddStage();
        } else if (key == "CHAR") {
            auto curve = std::make_unique<TDataHIT>(RemoveQuotes(ExtractField(1, ',', value)));
            Accumulate(curve->Name);
            ReadParameters(value,
                           {&curve->A, &curve->B, &curve->P, &curve->Q, &curve->K1, &curve->K2});
            SetCurve(std::move(curve));
            AddStage();
        } else if (key == "CHARI2T") {
            auto curve = std::make_unique<TDataHI2T>(RemoveQuotes(ExtractField(1, ',', value)));
            Accumulate(curve->Name);
            ReadParameters(value, {&curve->A, &curve->P, &curve->Q});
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
            if (table && Field(value, 1, p.Multiple) && Field(value, 2, p.Time))
                table->Points.push_back(p);
        }
    }

    /// Parameters from field 2 on, in turn, up to the first field that is missing or no number.
    static void ReadParameters(const std::string& value, std::initializer_list<double*> params) {
        int index = 2;
        for (double* p : params) {
            if (!Field(value, index++, *p)) return;
        }
    }

    void Accumulate(const std::string& name) {
        names_ = names_.empty() ? name : names_ + " - " + name;
    }

    void SetCurve(std::unique_ptr<TDataParentHIT> curve) { stage_->Curve = std::move(curve); }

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
    RioBlock block_ = RioBlock::None;
    std::unique_ptr<TDataComplexHIT> characteristic_;
    int32_t group_ = -1;
    std::string names_;
    std::unique_ptr<TDataOneHIT> pending_;  // the stage while no characteristic owns it
    TDataOneHIT* stage_ = nullptr;          // the stage the keys act on
};

}  // namespace

TRioLimits TObjOvercurrent::ImportRio(std::string_view text) {
    TRioMaxima maxima(Config);
    RioReader reader(*this, maxima);
    ForEachRioLine(text, [&reader](const std::string& line, size_t number) {
        return reader.Line(line, number);
    });
    return LimitImportedConfig(Config, maxima);
}

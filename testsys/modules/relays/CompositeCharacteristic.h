#pragma once
// Composite time-current characteristic: a named list of stages, each with a current setting,
// a time setting, an active flag and a curve of one kind (CharacteristicKinds.h). The stages
// are joined into one characteristic: each active stage acts from where its time falls to the
// time limit up to where the next active stage begins; the last one up to the graph end.
//
// Current settings are multiples of the nominal current INom of the test-set configuration.
// Callers choose the units with `absolute`: amperes (base 1, Scale = INom) or multiples of the
// first active stage's setting (base = its ISet, Scale 1). Every stage is evaluated through its
// curve with ISet / base and Scale.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "testsys/modules/relays/CharacteristicKinds.h"

class TDataGraph;

/// One stage of a composite characteristic; it owns its curve.
class TDataOneHIT {
public:
    bool Active = true;  // inactive stages are ignored by every calculation
    double ISet = 1.0;   // current setting, multiple of INom
    double TSet = 1.0;   // time multiplier k, definite time [s] or MRZS (III) maximum time [s]
    std::unique_ptr<TDataParentHIT> Curve;  // a stage without a curve counts as inactive
};

/// Graph and time modes: the nominal curve and the two tolerance bands.
inline constexpr int hmNominal = 0;
inline constexpr int hmUpperBand = 1;
inline constexpr int hmLowerBand = 2;

/// A named multi-stage characteristic of an overcurrent protection.
class TDataComplexHIT {
public:
    TDataComplexHIT();
    TDataComplexHIT(const TDataComplexHIT&) = delete;
    TDataComplexHIT& operator=(const TDataComplexHIT&) = delete;

    /// Unique among all characteristics made while the program runs (never reused, not
    /// copied by Assign): what references to it compare besides its address.
    const uint64_t Id;

    std::string Name;
    int32_t Value1 = 0;                                // stored and copied only
    int32_t Value2 = 65280;                            // stored and copied only
    uint8_t Flag = 0;                                  // stored and copied only
    std::vector<std::unique_ptr<TDataOneHIT>> Stages;  // lowest current first

    void ClearStages() { Stages.clear(); }
    /// Copies the fields and replaces the stages by copies with new curves.
    void Assign(const TDataComplexHIT& source);

    /// The record: name, Value1, Value2, Flag, stage count, then per stage Active (1 byte),
    /// ISet, TSet, the kind code (int32) and the curve's record. Stages without a curve are
    /// left out.
    void Write(ByteWriter& w) const;
    /// Reads a record and appends its stages. A kind code that names no kind, or a record that
    /// ends early, is a ReadError; the characteristic is then left as it was.
    void Read(ByteReader& r);

    /// Fills the series with the nominal curve (mode 0) or a band (1 upper, 2 lower): X the
    /// current in the chosen units, Y the time [s]. tLimit [s] is the test's time limit. A null
    /// series does nothing.
    void BuildGraph(int mode, TDataGraph* series, const TToleranceIT& tol, double iNom,
                    double tLimit, bool absolute) const;
    /// The nominal time at i (chosen units) and, for modes 1 and 2, the band; -1 is no
    /// operation. Only the output of the mode (tNom, tMax, tMin) is set to -1 when no stage
    /// acts at i.
    void CalcTimeForCurrent(int mode, const TToleranceIT& tol, double i, double iNom, double tLimit,
                            bool absolute, double& tNom, double& tMin, double& tMax) const;
    /// Where the first active stage begins (its current for the time t); 0 without one.
    double GetStartCurrent(bool absolute, double iNom, double t) const;
    /// The longest operate time [s]: the time settings and the times where a stage hands over.
    double CalcMaxStageTime(const TToleranceIT& tol) const;
    /// ISet of the first active stage; 1.0 without one.
    double GetFirstStageCurrent() const;
    /// The end of the last stage's range, before the multiplication by Scale.
    double GetGraphMaxCurrent() const;

    /// The name of a kind code; empty for 3 and codes outside 0..11.
    static void GetKindName(int code, std::string& name);
    static std::string KindName(int code);
};

/// A library of composite characteristics (owned), as the overcurrent and MRZS objects keep it.
using THITLibrary = std::vector<std::unique_ptr<TDataComplexHIT>>;

/// A reference to a characteristic (not owned) that remembers which one it was given: once
/// that characteristic is gone it is found in no library, even when a new one was made at
/// the same address. It reads as a plain pointer otherwise.
class THITRef {
public:
    THITRef() = default;
    THITRef(TDataComplexHIT* hit) : hit_(hit), id_(hit ? hit->Id : 0) {}
    THITRef& operator=(TDataComplexHIT* hit) { return *this = THITRef(hit); }

    operator TDataComplexHIT*() const { return hit_; }
    TDataComplexHIT* operator->() const { return hit_; }
    /// Position of the characteristic in the library; -1 for none or one no longer there.
    int IndexIn(const THITLibrary& library) const;

private:
    TDataComplexHIT* hit_ = nullptr;
    uint64_t id_ = 0;
};

/// The header of the overcurrent object file: "OVC", "V1.11", "Data of current protect".
const TDataFileHeader& OvercurrentFileHeader();

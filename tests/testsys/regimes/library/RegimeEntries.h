#pragma once
// Library entries of every regime kind with values of their own, a stand-in of the distance
// diagram (its real class lives in the distance module) and recorded-waveform data files.

#include <cmath>
#include <memory>
#include <string>

#include "platform/FileIO.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/TestSetCommands.h"

namespace entries {

/// A distance diagram as the library sees it: an AC diagram that is not the independent one,
/// stored with its name and a fault type after it.
class FakeDyst : public TVectDiagram {
public:
    using TVectDiagram::TVectDiagram;
    bool ApplyCoupling(TVector*, bool, TVectInputMode, TVectInputMode) override { return true; }
    void Write(ByteWriter& f) const override {
        TVectDiagram::Write(f);
        WriteFileString(f, FileName);
    }
    void Read(ByteReader& f) override {
        TVectDiagram::Read(f);
        FileName = ReadFileString(f);
    }
    int32_t FaultType = 0;
};

/// The library kind of the stand-in: the fault type after the diagram, GeneralUse for type 7.
class FakeDystKind : public TLibDystEntryKind {
public:
    void Write(const TGeneral& entry, ByteWriter& f) const override {
        const auto& d = dynamic_cast<const FakeDyst&>(entry);
        d.Write(f);
        f.I32(d.FaultType);
    }
    std::unique_ptr<TGeneral> Read(ByteReader& f, TConfigGeneral* config) const override {
        auto d = std::make_unique<FakeDyst>(config);
        d->Read(f);
        d->FaultType = f.I32();
        d->GeneralUse = d->FaultType == 7;
        return d;
    }
};

inline std::unique_ptr<TVectDiagramGeneral> Diagram(TConfigGeneral* config, const std::string& name,
                                                    double ua = 57.74, double ia = 5) {
    auto d = std::make_unique<TVectDiagramGeneral>(config);
    d->FileName = name;
    d->SetMaxRange();
    d->Frequency = 50;
    const double angles[6] = {0, -120, 120, -30, -150, 90};
    for (int k = 0; k < 6; ++k) {
        d->Phase(k).Value = k < 3 ? ua : ia;
        d->Phase(k).Angle = angles[k];
    }
    d->UCoupling = cmThreePhase;
    return d;
}

inline std::unique_ptr<FakeDyst> Dyst(TConfigGeneral* config, const std::string& name,
                                      int32_t faultType) {
    auto d = std::make_unique<FakeDyst>(config);
    d->FileName = name;
    d->SetMaxRange();
    d->Phase(0).Value = 40;
    d->Phase(3).Value = 2.5;
    d->FaultType = faultType;
    d->GeneralUse = faultType == 7;
    return d;
}

inline std::unique_ptr<TVectHarmonic> Harmonic(const std::string& name) {
    auto h = std::make_unique<TVectHarmonic>();
    h->FileName = name;
    h->Frequency = 60;
    h->Ampl = {10, 20, 30, 1, 2, 3};
    h->Phase = {0, -120, 120, 10, 20, 30};
    h->RunMode = 1;
    h->Duration = 0.5;
    return h;
}

inline std::unique_ptr<TNameDigram> DigramEntry(const std::string& name) {
    auto d = std::make_unique<TNameDigram>();
    d->FileName = name;
    return d;
}

inline std::unique_ptr<TDiagramDirect> DirectDiagram(const std::string& name, double u = 100,
                                                     double i = 5) {
    auto d = std::make_unique<TDiagramDirect>();
    d->FileName = name;
    d->SetMaxRange();
    for (int k = 0; k < 6; ++k) d->Vectors()[k]->Value = k < 3 ? u : i;
    d->Vectors()[1]->Sign = -1;
    d->UMode = cmdcAB;
    return d;
}

inline std::unique_ptr<TRegimGeneratorAC> RampAC(TConfigGeneral* config, const std::string& name) {
    auto g = std::make_unique<TRegimGeneratorAC>(config);
    g->FileName = name;
    g->dUdt = 100;
    g->dIdt = 10;
    g->StartDiagram->SetMaxRange();
    g->EndDiagram->SetMaxRange();
    for (int k = 0; k < 6; ++k) {
        g->StartDiagram->Phase(k).Value = k < 3 ? 50 : 1;
        g->EndDiagram->Phase(k).Value = k < 3 ? 60 : 2;  // 0.1 s at these speeds
    }
    return g;
}

inline std::unique_ptr<TRegimGeneratorDC> RampDC(const std::string& name) {
    auto g = std::make_unique<TRegimGeneratorDC>();
    g->FileName = name;
    g->dUdt = 100;
    g->dIdt = 10;
    g->StartDiagram->SetMaxRange();
    g->EndDiagram->SetMaxRange();
    for (int k = 0; k < 6; ++k) {
        g->StartDiagram->Vectors()[k]->Value = k < 3 ? 10 : 1;
        g->EndDiagram->Vectors()[k]->Value = k < 3 ? 20 : 2;  // 0.1 s
    }
    return g;
}

inline std::unique_ptr<TDataBeat> Swing(const std::string& name) {
    auto b = std::make_unique<TDataBeat>();
    b->FileName = name;
    b->System1 = {57.74, 0, 50, 0.5, 5};
    b->System2 = {57.74, -60, 50, 0.5, 5};
    b->R1 = 1;
    b->X1 = 10;
    b->Slip = 0.05;
    b->AutoDuration = false;
    b->Duration = 0.2;
    return b;
}

/// Writes the data file of a recorded-waveform regime: n samples per channel at the test set's
/// sample period, Ua a 50 Hz sine of amplitude `peak`, the other channels 1 .. 5.
inline void WriteDigramFile(const std::string& path, const std::string& name, size_t n,
                            double peak = 100) {
    TDigram d;
    d.FileName = name;
    for (int c = 0; c < 6; ++c)
        for (size_t k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) * DeviceSamplePeriod;
            d.Data.Times[c].push_back(t);
            d.Data.Values[c].push_back(c == 0 ? peak * std::sin(2 * 3.14159265358979 * 50 * t)
                                              : static_cast<double>(c));
        }
    TConfigGeneral config;
    WriteFileAtomic(path, d.DataFileBytes(config));
}

}  // namespace entries

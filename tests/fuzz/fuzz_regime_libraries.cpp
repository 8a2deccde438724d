// The single-regime library (.LRG), the composite-regime library (.LPR) and the composite
// regime's object stream on hostile bytes; the first input byte chooses the form. What loads is
// saved again and loads to the same bytes; composites read are synthesised, packed for the test
// set and described, their steps always referring to entries of the library.

#include <cstddef>
#include <cstdint>

#include "graphlib/record/PoleCreate.h"
#include "testsys/modules/distance/DystLibraryEntry.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/RegimeChoice.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"

namespace {

constexpr const char* kPath = "/nonexistent-fuzz-folder/fuzz.LRG";

/// A library of every kind but the recorded waveforms, whose data files would be missing.
void FillLibrary(TLibRegimsGeneral& lib, TConfigGeneral* config) {
    auto d = std::make_unique<TVectDiagramGeneral>(config);
    d->FileName = "Diag";
    d->SetMaxRange();
    lib.Entries.push_back(std::move(d));
    auto h = std::make_unique<TVectHarmonic>();
    h->FileName = "Harm";
    lib.Entries.push_back(std::move(h));
    auto dc = std::make_unique<TDiagramDirect>();
    dc->FileName = "DC";
    lib.Entries.push_back(std::move(dc));
    auto ra = std::make_unique<TRegimGeneratorAC>(config);
    ra->FileName = "RampAC";
    lib.Entries.push_back(std::move(ra));
    auto rd = std::make_unique<TRegimGeneratorDC>();
    rd->FileName = "RampDC";
    lib.Entries.push_back(std::move(rd));
    auto b = std::make_unique<TDataBeat>();
    b->FileName = "Swing";
    b->AutoDuration = false;
    b->Duration = 0.05;
    lib.Entries.push_back(std::move(b));
    auto w = std::make_unique<TNameDigram>();
    w->FileName = "Osc";
    lib.Entries.push_back(std::move(w));
}

/// Every step of both lists refers to an entry of the library.
void CheckSteps(const TListRegimsGeneral& c, const TLibRegimsGeneral& lib) {
    for (const TRegimSteps* list : {&c.StepsAC, &c.StepsDC})
        for (const auto& s : *list)
            if (!lib.Contains(s->Regime) || s->Contact < -1 || s->Contact > 7) __builtin_trap();
}

/// Synthesis, download stream, timeline, result and protocol lines of a composite whose steps
/// are cut to short times (own-length steps keep theirs, at most 100 s).
void Exercise(TListRegimsGeneral& c, TConfigGeneral& config) {
    for (TRegimSteps* list : {&c.StepsAC, &c.StepsDC})
        for (auto& s : *list) {
            if (!(s->T >= 0 && s->T <= 0.05)) s->T = 0.02;
            if (!(s->dT >= 0 && s->dT <= 0.05)) s->dT = 0.01;
        }
    if (c.StepsAC.size() > 4) c.StepsAC.resize(4);
    if (c.StepsDC.size() > 4) c.StepsDC.resize(4);
    InitResultHead(6, 0);
    auto preview = CreateResultPole(nullptr);
    c.Preview = preview.get();
    c.BuildWaveform("/nonexistent-fuzz-folder/", config, true);
    for (const MasReal& v : c.Values)
        if (v.size() != c.Times.size()) __builtin_trap();
    TTripContact trips;
    trips.TripsIn[0] = {{1, 0.01, 0.01}};
    const auto spans = c.StepTimeline(trips, config);
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].Start != spans[i - 1].End) __builtin_trap();
    TDataResult result;
    c.FillResult(config, result, trips, "/nonexistent-fuzz-folder/");
    (void)c.ReportLines(config);
    c.Preview = nullptr;
}

void RegimeLibrary(const Bytes& bytes) {
    TConfigGeneral config;
    TLibRegimsGeneral lib;
    FillLibrary(lib, &config);
    const size_t before = lib.Entries.size();
    bool matched = false;
    try {
        matched = lib.LoadFromData(bytes, kPath, &config);
    } catch (const ReadError&) {
        if (lib.Entries.size() < before) __builtin_trap();  // appends only
        return;
    }
    if (!matched) {
        if (lib.Entries.size() != before) __builtin_trap();
        return;
    }
    lib.Entries.erase(lib.Entries.begin(), lib.Entries.begin() + static_cast<long>(before));
    for (TRegimKind k : {rkAny, rkVectDiagram, rkDiagramDirect})
        for (int kind : {0, 1}) (void)RegimeChooserRows(lib, k, kind, kind == 0);
    // Saved again, it loads to the same bytes.
    const Bytes saved = lib.SaveToData();
    TLibRegimsGeneral again;
    if (!saved.empty()) again.LoadFromData(saved, kPath, &config);
    if (again.Entries.size() != lib.Entries.size() || again.SaveToData() != saved) __builtin_trap();
    // The first steady and harmonic entries as steps of a composite (the others take their
    // own length, up to the limits their own targets exercise).
    TListRegimsGeneral c;
    for (size_t i = 0; i < lib.Entries.size() && c.StepsAC.size() < 4; ++i) {
        const TRegimKind k = RegimKindOf(lib.Entries[i].get());
        if (k != rkVectDiagram && k != rkDystDiagram && k != rkHarmonic && k != rkDiagramDirect)
            continue;
        auto s = std::make_unique<TRegimGeneral>();
        s->Regime = lib.Entries[i].get();
        s->T = 0.01;
        s->Contact = 0;
        c.StepsAC.push_back(std::move(s));
    }
    LibRegimsGeneral = &lib;
    Exercise(c, config);
    LibRegimsGeneral = nullptr;
}

void ProcessLibrary(const Bytes& bytes) {
    TConfigGeneral config;
    TLibRegimsGeneral regimes;
    FillLibrary(regimes, &config);
    LibRegimsGeneral = &regimes;
    TLibProcess lib;
    bool matched = false;
    try {
        matched = lib.LoadFromData(bytes, "fuzz.LPR");
    } catch (const ReadError&) {
    }
    for (const auto& c : lib.Composites) {
        if (c->StepsAC.empty() && c->StepsDC.empty()) __builtin_trap();
        CheckSteps(*c, regimes);
    }
    if (matched) {
        const Bytes saved = lib.SaveToData();
        TLibProcess again;
        if (!saved.empty()) again.LoadFromData(saved, "fuzz.LPR");
        if (again.SaveToData() != saved) __builtin_trap();
        (void)lib.IndexOfName("c1");
        if (!lib.Composites.empty()) Exercise(*lib.Composites[0], config);
        lib.RemoveMissingSteps();
    }
    LibRegimsGeneral = nullptr;
}

void CompositeStream(const Bytes& bytes) {
    TConfigGeneral config;
    TLibRegimsGeneral regimes;
    FillLibrary(regimes, &config);
    LibRegimsGeneral = &regimes;
    TListRegimsGeneral c;
    c.FileName = "before";
    ByteReader r(bytes);
    try {
        c.Read(r);
    } catch (const ReadError&) {
        if (c.FileName != "before" || !c.StepsAC.empty()) __builtin_trap();
        LibRegimsGeneral = nullptr;
        return;
    }
    CheckSteps(c, regimes);
    ByteWriter w;
    c.Write(w);
    TListRegimsGeneral again;
    ByteReader r2(w.Data());
    again.Read(r2);
    ByteWriter w2;
    again.Write(w2);
    if (w2.Data() != w.Data()) __builtin_trap();
    Exercise(c, config);
    Bytes data;
    try {
        c.BuildDownloadData("/nonexistent-fuzz-folder/", config, data);
    } catch (const ReadError&) {
        // a ramp too long to play is refused with its message
    }
    LibRegimsGeneral = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    InstallDystLibraryEntries();
    const Bytes bytes(data + 1, data + size);
    switch (data[0] % 3) {
        case 0:
            RegimeLibrary(bytes);
            break;
        case 1:
            ProcessLibrary(bytes);
            break;
        default:
            CompositeStream(bytes);
            break;
    }
    return 0;
}

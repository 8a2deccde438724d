/*
 * Builds seed files for the regime library readers and writes them to a fixed corpus directory.
 * One library gets an entry of several regime kinds and is saved whole, cut short and with a
 * changed header byte. Two composites then point their steps at entries of that library and are
 * saved as a process file and as a bare stream. The library must outlive the steps, which hold raw
 * pointers into it.
 */
#include <gtest/gtest.h>
#include <fstream>
#include "tests/testsys/regimes/library/RegimeEntries.h"
#include "testsys/modules/distance/DystLibraryEntry.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/shell/Settings.h"
using namespace entries;
// The selector goes in front of the data as one byte: 0 for regime libraries, 1 for the process
// file, 2 for a bare composite stream.
static void Save(const std::string& name, uint8_t sel, const Bytes& b) {
    std::ofstream f("/work/main/tests/fuzz/corpus/regime_libraries/" + name, std::ios::binary);
    f.put(static_cast<char>(sel));
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
TEST(SeedGen, Write) {
    Settings = DefaultSettings();
    InstallDystLibraryEntries();
    TConfigGeneral config;
    TLibRegimsGeneral lib;
    lib.Entries.push_back(Diagram(&config, "Diag"));
    TParamDyst model;
    model.FaultType = 4;
    TVectDiagramDyst page(&config);
    page.SetMaxRange();
    page.FileName = "Dyst";
    lib.Entries.push_back(MakeDystLibraryEntry(page, model, &config));
    lib.Entries.push_back(Harmonic("Harm"));
    lib.Entries.push_back(DigramEntry("Osc"));
    lib.Entries.push_back(DirectDiagram("DC"));
    lib.Entries.push_back(RampAC(&config, "RampAC"));
    lib.Entries.push_back(RampDC("RampDC"));
    lib.Entries.push_back(Swing("Swing"));
    const Bytes lrg = lib.SaveToData();
    Save("every_kind.LRG", 0, lrg);
    Save("header_only.LRG", 0, Bytes(lrg.begin(), lrg.begin() + 131));
    Bytes old = lrg;
    old[7] = '4';
    Save("older_version.LRG", 0, Bytes(old.begin(), old.begin() + 400));
    LibRegimsGeneral = &lib;
    TLibProcess p;
    auto ac = std::make_unique<TListRegimsGeneral>();
    ac->FileName = "AC";
    // Entry 1, the distance diagram, is used by no step; 4 and 6 go to the DC-only composite
    // below.
    for (size_t i : {0, 2, 3, 5, 7}) {
        auto s = std::make_unique<TRegimGeneral>();
        s->Regime = lib.Entries[i].get();
        s->T = 0.02;
        s->dT = 0.01;
        s->Contact = static_cast<int32_t>(i);
        ac->StepsAC.push_back(std::move(s));
    }
    auto dc = std::make_unique<TListRegimsGeneral>();
    dc->FileName = "DC only";
    for (size_t i : {4, 6}) {
        auto s = std::make_unique<TRegimGeneral>();
        s->Regime = lib.Entries[i].get();
        s->T = 0.03;
        dc->StepsDC.push_back(std::move(s));
    }
    ac->Kind = 0;
    ByteWriter stream;
    // Copies the DC step while dc still owns it; after the moves below, both pointers are null.
    ac->StepsDC.push_back(std::make_unique<TRegimGeneral>(*dc->StepsDC[0]));
    ac->Write(stream);
    p.Composites.push_back(std::move(ac));
    p.Composites.push_back(std::move(dc));
    Save("two_composites.LPR", 1, p.SaveToData());
    Save("composite_stream.bin", 2, stream.Take());
    // Clears the global before lib goes out of scope, so it does not keep pointing at a dead
    // local.
    LibRegimsGeneral = nullptr;
    LibDystEntryKind = nullptr;
}

// Fault location in the analysis program, end to end on COMTRADE records of faults solved from
// known networks: the working files read at start; the one-ended command with the line entered
// through the device and section editors and the result window; the two-ended command with OK
// writing the working file and Cancel leaving it; the branched-line command with three records,
// the removal of one and the editor of a substation's source.

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "faultloc/FaultLocation.h"
#include "faultloc/ui/FormCfgDeviceKZ.h"
#include "faultloc/ui/FormCfgFiderKZ.h"
#include "faultloc/ui/FormDelAvar.h"
#include "faultloc/ui/FormKZ1.h"
#include "faultloc/ui/FormKZ2.h"
#include "faultloc/ui/FormKZ3.h"
#include "faultloc/ui/FormResKZ.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "tests/faultloc/SyntheticNetwork.h"
#include "tests/faultloc/ui/KZUiFixtures.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

/// Writes the record of one line end as an ASCII COMTRADE pair: Ua, Ub, Uc in volts and Ia, Ib,
/// Ic in amperes of the transformers' secondaries (channels 1..3 and 5..7; channel 4 is 3U0),
/// 2 kHz from 0 to 0.2 s.
void WriteComtrade(const std::string& base, const synth::EndPhasors& end, double vt, double ct) {
    TDataAvar d;
    synth::Sampling s;
    s.voltageRatio = vt;
    s.currentRatio = ct;
    synth::FillFaultData(end, s, d);
    std::ofstream cfg(base + ".cfg", std::ios::binary);
    cfg << "Substation,Recorder,1999\r\n7,7A,0D\r\n";
    const char* names[] = {"Ua", "Ub", "Uc", "3U0", "Ia", "Ib", "Ic"};
    for (int c = 0; c < 7; ++c)
        cfg << c + 1 << "," << names[c] << ",,," << (c < 4 ? "V" : "A") << ",0.0001,0,0,"
            << "-99999999,99999999,1,1,S\r\n";
    const size_t n = d.Times[0].size();
    cfg << "50\r\n1\r\n2000," << n << "\r\n01/02/2021,10:00:00.000000\r\n"
        << "01/02/2021,10:00:00.060000\r\nASCII\r\n1\r\n";
    std::ofstream dat(base + ".dat", std::ios::binary);
    for (size_t i = 0; i < n; ++i) {
        const double u0 = d.Values[0][i] + d.Values[1][i] + d.Values[2][i];
        const double v[7] = {d.Values[0][i], d.Values[1][i], d.Values[2][i], u0,
                             d.Values[3][i], d.Values[4][i], d.Values[5][i]};
        dat << i + 1 << "," << static_cast<long>(std::lround(d.Times[0][i] * 1e6));
        for (double x : v) dat << "," << std::lround(x / 0.0001);
        dat << "\r\n";
    }
}

/// The device of such a recorder: the default channels with the transformers' ratios.
void Recorder(TCfgSystem& s, double vt, double ct) {
    s.Device.Coefficients = {vt, vt, vt, ct, ct, ct};
}

/// Runs `step` on the two-ended dialog once it is open.
void OnDialog(std::function<void(TFormKZ2*)> step) {
    QTimer::singleShot(0, [step = std::move(step)] {
        auto* f = qobject_cast<TFormKZ2*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        step(f);
    });
}

class MirvasFaultLocation : public MirvasProgramFixture {
protected:
    void TearDown() override {
        MirvasProgramFixture::TearDown();
        kzui::ResetMethods();
    }
};

}  // namespace

TEST_F(MirvasFaultLocation, TwoEndedFromTwoRecordsOkWritesTheWorkingFileCancelLeavesIt) {
    // A 110 kV line of 60 km fed from both ends; a B-C fault to earth 22 km from substation 1
    // through 8 ohm.
    const synth::Section line{0.12, 0.40, 0.30, 1.20, 60};
    const std::vector<synth::End> net = {{{std::polar(89815.0, 0.2), {0.5, 8}, {1, 12}}, {line}},
                                         {{89815.0, {1, 15}, {2, 25}}, {}}};
    const auto ends = synth::SolveEnds(net, {8, 0, 22, 8, false});
    WriteComtrade(records.File("north"), ends[0], 1100, 120);
    WriteComtrade(records.File("south"), ends[1], 1100, 240);

    // The working file left by an earlier session: the line, the far end's record and both
    // recorders' ratios.
    {
        TDataKZ2 earlier;
        earlier.TPred = 0.02;
        earlier.Substation1.Device.Name = "ВЛ-110 Северная";
        earlier.Substation1.Device.Sections = {synth::ToFider(line)};
        Recorder(earlier.Substation1, 1100, 120);
        Recorder(earlier.Substation2, 1100, 240);
        earlier.Substation2.RecordFileName = records.File("south.cfg");
        ASSERT_TRUE(earlier.SaveWorkingFile(program.Path()));
    }
    mirvas = std::make_unique<TMirvasProgram>(std::vector<std::string>{}, program.Path());
    mirvas->MainWindow().ShowAsAsked();
    FlushEvents();
    EXPECT_EQ(DataKZ2().Substation2.RecordFileName, records.File("south.cfg"));  // read at start

    TDataModuleOsc& shell = mirvas->Module();
    ASSERT_TRUE(shell.miKZ->actions().contains(shell.acLocalKZ2));
    ASSERT_TRUE(shell.acLocalKZ2->isEnabled());
    KZFileDialogHook() = [&](const TKZFileRequest&) {
        return TKZFileAnswer{records.File("north.cfg"), 2};
    };

    // Cancel after choosing the record and calculating: the working file stays as it was.
    const Bytes before = *ReadWholeFile(program.File("mirvas.kz2"));
    OnDialog([](TFormKZ2* f) {
        f->btFileAvarClick(0);
        f->btCalculate->click();
        f->btCancel->click();
    });
    shell.acLocalKZ2->trigger();
    FlushEvents();
    EXPECT_EQ(*ReadWholeFile(program.File("mirvas.kz2")), before);
    EXPECT_TRUE(DataKZ2().Substation1.RecordFileName.empty());
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(
        messages.Texts().back(),
        "Двухфазное КЗ на землю фаз B-C. Віддаль до місця КЗ становить 22.00 км від системи С1");

    // OK: the working file takes the record chosen and the calculation instant typed.
    messages.Clear();
    OnDialog([](TFormKZ2* f) {
        EXPECT_EQ(f->Subs[1].edNameAvar->text().toStdString(), "south.cfg");
        EXPECT_EQ(f->Subs[0].Group->title().toStdString(), "п/ст 1 (ВЛ-110 Северная)");
        f->btFileAvarClick(0);
        f->edT->setText("0.1125");
        emit f->edT->editingFinished();
        f->btCalculate->click();
        GrabToPng(*f, "mirvas_fault_location_two_ended.png");
        f->btOk->click();
    });
    shell.acLocalKZ2->trigger();
    FlushEvents();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Двухфазное КЗ на землю фаз B-C. Віддаль до місця КЗ "
                                       "становить 22.00 км від системи С1"});
    EXPECT_EQ(DataKZ2().Substation1.RecordFileName, records.File("north.cfg"));
    EXPECT_EQ(DataKZ2().T, 0.1125);
    EXPECT_EQ(*ReadWholeFile(program.File("mirvas.kz2")), DataKZ2().WorkingFileBytes());
    EXPECT_NE(*ReadWholeFile(program.File("mirvas.kz2")), before);
}

namespace {

const synth::Section kLine{0.12, 0.40, 0.30, 1.20, 60};
const synth::Source kNorth{std::polar(89815.0, 0.2), {0.5, 8}, {1, 12}};
const synth::Source kSouth{89815.0, {1, 15}, {2, 25}};

}  // namespace

TEST_F(MirvasFaultLocation, OneEndedWithTheLineEnteredInTheEditorsShowsTheResult) {
    // An A-earth fault 24 km from substation 1 through 5 ohm, recorded at substation 1 only.
    const auto ends = synth::SolveEnds({{kNorth, {kLine}}, {kSouth, {}}}, {0, 0, 24, 5, false});
    WriteComtrade(records.File("north"), ends[0], 1100, 120);
    Start();  // no working files: the defaults
    TDataModuleOsc& shell = mirvas->Module();
    ASSERT_TRUE(shell.miKZ->actions().contains(shell.acLocalKZ1));
    ASSERT_TRUE(shell.acLocalKZ1->isEnabled());
    KZFileDialogHook() = [&](const TKZFileRequest&) {
        return TKZFileAnswer{records.File("north.cfg"), 2};
    };

    bool resultShown = false;
    kzui::OnModal<TFormKZ1>([&](TFormKZ1* f) {
        // The recorder's ratios and the line, through the device editor and its section
        // editor.
        kzui::OnModal<TFormCfgDeviceKZ>([](TFormCfgDeviceKZ* d) {
            EXPECT_EQ(d->windowTitle().toStdString(),
                      "Конфигурация устройства и параметры сети п/ст 1");
            kzui::Edit(d->edNameFider, "ВЛ-110 Южная");
            for (int k = 0; k < 6; ++k) kzui::Edit(d->edScale[k], k < 3 ? "1100" : "120");
            kzui::OnModal<TFormCfgFiderKZ>([](TFormCfgFiderKZ* e) {
                kzui::Edit(e->edR1, "7.2");
                kzui::Edit(e->edX1, "24");
                kzui::Edit(e->edR0, "18");
                kzui::Edit(e->edX0, "72");
                kzui::Edit(e->edL, "60");
                GrabToPng(*e, "mirvas_fault_location_section.png");
                e->accept();
            });
            d->btAddClick();
            GrabToPng(*d, "mirvas_fault_location_device.png");
            d->accept();
        });
        f->btCfgDeviceClick(0);
        EXPECT_EQ(f->Subs[0].Group->title().toStdString(), "п/ст 1 (ВЛ-110 Южная)");
        f->btFileAvarClick(0);
        EXPECT_EQ(f->Subs[0].edNameAvar->text().toStdString(), "north.cfg");
        kzui::Edit(f->edTPred, "0.02");
        // Without the source impedances the result says that it took them as zero.
        kzui::OnModal<TFormResKZ>([&](TFormResKZ* r) {
            EXPECT_TRUE(r->lbRemark->isVisible());
            EXPECT_EQ(r->lbRemark->text().toStdString(),
                      "Параметры систем 1 и 2 не заданы: сопротивления систем приняты равными "
                      "нулю.");
            GrabToPng(*r, "mirvas_fault_location_result_no_sources.png");
            r->accept();
        });
        f->btCalculate->click();
        kzui::Edit(f->edRSys1, "0.5");
        kzui::Edit(f->edXSys1, "8");
        kzui::Edit(f->edRSys2, "1");
        kzui::Edit(f->edXSys2, "15");
        kzui::Edit(f->edTPred, "0.02");
        f->resize(1100, 760);
        GrabToPng(*f, "mirvas_fault_location_one_ended.png");
        kzui::OnModal<TFormResKZ>([&](TFormResKZ* r) {
            resultShown = true;
            EXPECT_EQ(r->windowTitle().toStdString(), "Расстояние к месту повреждения");
            EXPECT_EQ(r->edTypKZ->text().toStdString(), "Однофазное КЗ фазы A");
            EXPECT_NEAR(r->edLkm->text().toDouble(), 24, 0.05);
            EXPECT_NEAR(r->edLPercent->text().toDouble(), 40, 0.1);
            EXPECT_NEAR(r->edRp->text().toDouble(), 5, 0.05);
            EXPECT_TRUE(r->edRp->isEnabled());
            EXPECT_FALSE(r->lbRemark->isVisible());
            GrabToPng(*r, "mirvas_fault_location_result.png");
            r->accept();
        });
        f->btCalculate->click();
        f->btOk->click();
    });
    shell.acLocalKZ1->trigger();
    FlushEvents();
    EXPECT_TRUE(resultShown);
    EXPECT_TRUE(messages.Texts().empty());

    // OK wrote what was entered into the working file.
    ASSERT_EQ(DataKZ1().Substation.Device.Sections.size(), 1u);
    EXPECT_EQ(DataKZ1().Substation.Device.Sections[0].X1, 24);
    EXPECT_EQ(DataKZ1().Substation.Device.Name, "ВЛ-110 Южная");
    EXPECT_EQ(DataKZ1().XSys2, 15);
    EXPECT_EQ(DataKZ1().Substation.RecordFileName, records.File("north.cfg"));
    EXPECT_EQ(*ReadWholeFile(program.File("mirvas.kz1")), DataKZ1().WorkingFileBytes());
}

TEST_F(MirvasFaultLocation, BranchedLineFromThreeRecordsThenTwo) {
    // A line from three substations meeting at a tap; an A-B fault to earth 12 km from
    // substation 2 on its branch through 2 ohm.
    auto branch = [](double km) {
        synth::Section s = kLine;
        s.km = km;
        return std::vector<synth::Section>{s};
    };
    const std::vector<synth::End> net = {
        {kNorth, branch(30)},
        {kSouth, branch(20)},
        {{std::polar(89815.0, 0.1), {2, 20}, {3, 30}}, branch(25)}};
    const auto ends = synth::SolveEnds(net, {7, 1, 12, 2, false});
    for (int k = 0; k < 3; ++k)
        WriteComtrade(records.File("r" + std::to_string(k + 1)), ends[k], 1100, 120);
    {
        // The working file of an earlier session: the branches, sources, ratios and the
        // records of substations 2 and 3.
        TDataKZ3 earlier;
        earlier.TPred = 0.02;
        for (size_t k = 0; k < 3; ++k) {
            Recorder(earlier.Substation[k], 1100, 120);
            earlier.Substation[k].Device.Sections = {synth::ToFider(net[k].sections[0])};
            earlier.SystemZ[k] = net[k].source.Z1;
        }
        earlier.Substation[1].RecordFileName = records.File("r2.cfg");
        earlier.Substation[2].RecordFileName = records.File("r3.cfg");
        ASSERT_TRUE(earlier.SaveWorkingFile(program.Path()));
    }
    Start();
    TDataModuleOsc& shell = mirvas->Module();
    ASSERT_TRUE(shell.acLocalKZ3->isEnabled());
    KZFileDialogHook() = [&](const TKZFileRequest&) {
        return TKZFileAnswer{records.File("r1.cfg"), 2};
    };

    kzui::OnModal<TFormKZ3>([&](TFormKZ3* f) {
        EXPECT_EQ(f->windowTitle().toStdString(),
                  "Визначення місця пошкодження лінії з відгалуженням");
        f->btFileAvarClick(0);
        // The source behind substation 3 in its device editor (looked at, then cancelled).
        kzui::OnModal<TFormCfgDeviceKZ>([](TFormCfgDeviceKZ* d) {
            EXPECT_EQ(d->windowTitle().toStdString(),
                      "Конфигурация устройства и параметры сети п/ст 3");
            EXPECT_TRUE(d->gbParamSys->isVisibleTo(d));
            EXPECT_EQ(d->edX->text().toStdString(), "20.000");
            GrabToPng(*d, "mirvas_fault_location_device_branched.png");
            d->reject();
        });
        f->btCfgDeviceClick(2);
        f->resize(1100, 800);
        f->btCalculate->click();
        GrabToPng(*f, "mirvas_fault_location_branched.png");
        // Without substation 3's record the two others locate the fault as well.
        kzui::OnModal<TFormDelAvar>([](TFormDelAvar* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "Вилучення аварії");
            GrabToPng(*d, "mirvas_fault_location_delete.png");
            d->SetItemIndex(2);
            d->accept();
        });
        f->btDelAvarClick();
        EXPECT_TRUE(f->Subs[2].edNameAvar->text().isEmpty());
        f->btCalculate->click();
        f->btOk->click();
    });
    shell.acLocalKZ3->trigger();
    FlushEvents();
    const std::string found =
        "Двухфазное КЗ на землю фаз А-B. Віддаль до місця КЗ становить 12.00 км від системи С2";
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{found, found}));
    EXPECT_EQ(DataKZ3().Substation[0].RecordFileName, records.File("r1.cfg"));
    EXPECT_TRUE(DataKZ3().Substation[2].RecordFileName.empty());
    EXPECT_EQ(*ReadWholeFile(program.File("mirvas.kz3")), DataKZ3().WorkingFileBytes());
}

TEST_F(MirvasFaultLocation, ARecordWhoseHeaderFailedIsNotTaken) {
    // One message for the damaged record, and the end keeps no record of it.
    std::ofstream(records.File("bad.cfg")) << "bad\r\n";
    Start();
    KZFileDialogHook() = [&](const TKZFileRequest&) {
        return TKZFileAnswer{records.File("bad.cfg"), 2};
    };
    OnDialog([](TFormKZ2* f) {
        f->btFileAvarClick(0);
        EXPECT_TRUE(f->Subs[0].edNameAvar->text().isEmpty());
        f->btCancel->click();
    });
    mirvas->Module().acLocalKZ2->trigger();
    FlushEvents();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    EXPECT_NE(messages.Texts()[0].find("bad.cfg"), std::string::npos) << messages.Texts()[0];
}

// Fault location in the analysis program, end to end: the working file read at start, the
// two-ended command of the Функции menu on two COMTRADE records of a fault solved from a known
// network, the distance reported, OK writing the working file and Cancel leaving it.

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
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
#include "faultloc/ui/FormKZ2.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "tests/faultloc/SyntheticNetwork.h"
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

class MirvasFaultLocation : public ::testing::Test {
protected:
    void SetUp() override {
        cwd = std::filesystem::current_path();
        std::filesystem::copy_file(ExecutableFolder() + "small.chr", program.File("small.chr"));
    }
    void TearDown() override {
        mirvas.reset();
        FlushEvents();
        std::filesystem::current_path(cwd);
        KZFileDialogHook() = {};
        DataKZ2().Substation1.Device.ClearSections();
        DataKZ2().SetDefaults();
        InitConfigGraphUnit(kTestSystemRecordFormat);
        GraphToolMode = 0;
    }

    std::filesystem::path cwd;
    VirtualEventLoop loop;
    ScriptedMessages messages;
    TempDir program, records;
    std::unique_ptr<TMirvasProgram> mirvas;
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

// The three fault-location dialogs on records made from network solutions: the instants and
// their markers, choosing records, the preview, Calculate and its reports, user files, OK and
// Cancel; pictures of each dialog.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "faultloc/FaultLocation.h"
#include "faultloc/ui/FaultLocationActions.h"
#include "faultloc/ui/FormCfgDeviceKZ.h"
#include "faultloc/ui/FormDelAvar.h"
#include "faultloc/ui/FormKZ1.h"
#include "faultloc/ui/FormKZ2.h"
#include "faultloc/ui/FormKZ3.h"
#include "faultloc/ui/FormResKZ.h"
#include "faultloc/ui/KZPreview.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/markers/ui/FormRangeGraph.h"
#include "platform/MessageService.h"
#include "tests/faultloc/ui/KZUiFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"

using namespace kzui;

namespace {

// Looks the marker up by name at each call; the preview keeps ownership. An unknown name gives
// null, and the tests dereference the result at once, so renaming a marker crashes them instead of
// failing an expectation.
const TDataMarker* Marker(const TDataKZ& d, const char* name) {
    for (const auto& m : d.Preview->FixedMarkers)
        if (m->Name == name) return m.get();
    return nullptr;
}

// Counts the points of one preview channel. The channels lie in blocks of six per substation (Ua,
// Ub, Uc, Ia, Ib, Ic), so substation k, counted from 0, starts at 6 * k. In these tests a channel
// read from a record has 401 points, and one without data has 2.
size_t Samples(const TDataKZ& d, size_t channel) {
    return d.Preview->Head->Channels[channel].Times.size();
}

// The members install process-wide hooks in their constructors and withdraw them in their
// destructors. They are destroyed in reverse order, so the file answers and the fake reader go
// before the folder that holds the record files.
class KZDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        SetDefaultConfigGraph(ConfigGraph);
        // Format 3 and tool mode 5 below differ from what the dialogs set while they are open. A
        // test can therefore tell a value that was put back from one that was never touched.
        ConfigGraph.RecordFormat = 3;
        ConfigGraph.AllFormats = false;
        GraphToolMode = 5;
    }
    TempDir dir;
    ScriptedMessages messages;
    UseSynthReader reader;
    FileAnswers files;
};

}  // namespace

TEST_F(KZDialogs, OneEndedLocatesAnEarthFaultFromItsRecord) {
    // The earth fault lies 24 km from the first end, through 5 ohm. The result dialog has to
    // return these same numbers.
    const auto ends = synth::SolveEnds({{kS1, {kOverhead}}, {kS2, {}}}, {0, 0, 24, 5, false});
    AddRecord(dir.File("s1.cfg"), ends[0], Recorder());
    TDataKZ1 caller;
    caller.Substation.RecordFileName = dir.File("s1.cfg");
    // Supplies the ratios 1100 and 120 and the 60 km line section. The percentage in the result is
    // taken over that length.
    Recorded(caller.Substation.Device, true);
    caller.Substation.Device.Name = "ВЛ-110 Южная";
    caller.RSys1 = kS1.Z1.real();
    caller.XSys1 = kS1.Z1.imag();
    caller.RSys2 = kS2.Z1.real();
    caller.XSys2 = kS2.Z1.imag();
    caller.TPred = 0.02;

    // The step is queued before the dialog exists, because ExecuteKZ1Dialog returns only when the
    // dialog closes. The zero timer fires inside the dialog's own event loop.
    OnModal<TFormKZ1>([](TFormKZ1* f) {
        EXPECT_EQ(f->windowTitle().toStdString(),
                  "Определение места повреждения по информации с одной стороны");
        EXPECT_EQ(f->Subs[0].Group->title().toStdString(), "п/ст 1 (ВЛ-110 Южная)");
        EXPECT_EQ(f->Subs[0].edNameAvar->text().toStdString(), "s1.cfg");
        EXPECT_EQ(f->edRSys2->text().toStdString(), "1.000");
        EXPECT_EQ(GraphToolMode, 0);
        // The preview shows the six mapped channels, scaled by the device's factors.
        EXPECT_EQ(f->Copy.Preview->Head->Channels.size(), 6u);
        // Channel 4 is Ib, so its scale below is the current ratio 120 and not the voltage ratio
        // 1100.
        EXPECT_EQ(Samples(f->Copy, 4), 401u);
        EXPECT_EQ(f->Copy.Preview->Head->Channels[4].Scale, 120);
        EXPECT_EQ(Marker(f->Copy, "A")->Time, 0.1);
        EXPECT_EQ(Marker(f->Copy, "A")->Colour, clRed);
        EXPECT_EQ(Marker(f->Copy, "N")->Time, 0.02);
        EXPECT_EQ(Marker(f->Copy, "N")->Colour, clLime);
        f->resize(1100, 760);
        GrabToPng(*f, "faultloc_one_ended.png");

        // Queued before the click, since Calculate opens the result dialog modally and the click
        // returns only after accept(). Until the result dialog is up, the active modal widget is
        // still TFormKZ1; the cast then gives null and OnModal tries again.
        OnModal<TFormResKZ>([](TFormResKZ* r) {
            EXPECT_EQ(r->edTypKZ->text().toStdString(), "Однофазное КЗ фазы A");
            EXPECT_EQ(r->edLkm->text().toStdString(), "24.00");
            // 24 km of the 60 km line: 24 / 60 = 40 %.
            EXPECT_EQ(r->edLPercent->text().toStdString(), "40.00");
            EXPECT_EQ(r->edRp->text().toStdString(), "5.000");
            r->accept();
        });
        f->btCalculate->click();
        f->btOk->click();
    });
    EXPECT_EQ(ExecuteKZ1Dialog(caller), mrOk);
    EXPECT_EQ(GraphToolMode, 5);
    EXPECT_EQ(ConfigGraph.RecordFormat, 3);
    EXPECT_EQ(messages.Count(), 0u);
}

// The pre-fault instant is kept a whole number K of periods before the calculation instant: TPred
// = T - K / F, with K rounded to the nearest whole number and at least 1. The form is used without
// being run modally, so each Edit acts at once.
TEST_F(KZDialogs, InstantsSnapToWholePeriodsAndMoveTheMarkers) {
    TFormKZ1 f;
    f.Copy.TPred = 0.06;
    f.Prepare();
    // With T = 0.1 and F = 50, (0.1 - 0.085) * 50 = 0.75 rounds to K = 1, which gives 0.1 - 0.02 =
    // 0.08.
    Edit(f.edTPred, "0.085");
    EXPECT_EQ(f.edTPred->text().toStdString(), "0.0800");
    EXPECT_EQ(Marker(f.Copy, "N")->Time, f.Copy.TPred);
    EXPECT_NEAR(f.Copy.TPred, 0.08, 1e-12);

    // (0.1 - 0.092) * 50 = 0.4 rounds to K = 0, less than one period. The entry is refused with a
    // message, and both the field and the copy keep 0.08.
    Edit(f.edTPred, "0.092");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "T доаварийное должно быть меньше, чем T рассчета - 1 / f!"});
    EXPECT_EQ(f.edTPred->text().toStdString(), "0.0800");
    EXPECT_NEAR(f.Copy.TPred, 0.08, 1e-12);

    // Starts again from 0.06, as the K worked out for the next edit depends on it. Changing T
    // leaves T as typed and moves TPred instead.
    Edit(f.edTPred, "0.06");
    Edit(f.edT, "0.205");  // K = 7 (7.25): 0.065
    EXPECT_EQ(f.edTPred->text().toStdString(), "0.0650");
    EXPECT_EQ(Marker(f.Copy, "A")->Time, 0.205);
    // T and TPred return to 0.1 and 0.06 so that the frequency step starts from known values: (0.1
    // - 0.06) * 60 = 2.4.
    Edit(f.edT, "0.1");
    Edit(f.edTPred, "0.06");
    Edit(f.edF, "60");  // K = 2 (2.4): 0.0667
    EXPECT_EQ(f.edTPred->text().toStdString(), "0.0667");
    // A frequency above the upper limit is cut to 1000 and not refused.
    Edit(f.edF, "5000");
    EXPECT_EQ(f.Copy.F, 1000);
}

TEST_F(KZDialogs, TwoEndedChoosesRecordsAndReports) {
    const auto ends = synth::SolveEnds({{kS1, {kOverhead}}, {kS2, {}}}, {4, 0, 45, 10, false});
    AddRecord(dir.File("a.cfg"), ends[0], Recorder());
    AddRecord(dir.File("b.TGR"), ends[1], Recorder());
    TDataKZ2 caller;
    caller.TPred = 0.02;
    // The whole line is entered at substation 1 and none at substation 2, just as the solved
    // network has sections at its first end only.
    Recorded(caller.Substation1.Device, true);
    Recorded(caller.Substation2.Device, false);

    OnModal<TFormKZ2>([&](TFormKZ2* f) {
        EXPECT_EQ(f->Copy.Preview->Head->Channels.size(), 12u);
        EXPECT_EQ(Samples(f->Copy, 0), 2u);  // no records yet
        // Each click takes one answer from the front of the queue: the path and the filter chosen.
        // The order here must match the order of the clicks.
        files.queue = {{dir.File("a.cfg"), 2}, {dir.File("b.TGR"), 5}};
        f->btFileAvarClick(0);
        // Filter numbers are one above the format numbers: format 3 is offered as filter 4, and
        // the answer 2 becomes format 1. The second click then offers filter 2.
        EXPECT_EQ(files.asked.back().FilterIndex, 4);  // RE, the format before
        EXPECT_EQ(ConfigGraph.RecordFormat, 1);
        f->btFileAvarClick(1);
        EXPECT_EQ(files.asked.back().FilterIndex, 2);
        EXPECT_EQ(ConfigGraph.RecordFormat, 0);  // named by the extension under "all formats"
        EXPECT_TRUE(ConfigGraph.AllFormats);
        EXPECT_EQ(f->Subs[1].edNameAvar->text().toStdString(), "b.TGR");
        EXPECT_EQ(f->Subs[1].edNameAvar->toolTip().toStdString(), dir.File("b.TGR"));
        // Channel 9 is 6 + 3, the current Ia of substation 2.
        EXPECT_EQ(Samples(f->Copy, 9), 401u);
        // A time shift moves that substation's channels in the preview.
        Edit(f->Subs[1].eddT, "0.0025");
        EXPECT_EQ(f->Copy.Preview->Head->Channels[6].TimeShift, 0.0025);
        EXPECT_EQ(f->Copy.Preview->Head->Channels[0].TimeShift, 0);
        // Back to zero before Calculate, so that no leftover shift enters the location; 0.0025 s
        // is 45 degrees at 50 Hz.
        Edit(f->Subs[1].eddT, "0");
        f->resize(1100, 760);
        GrabToPng(*f, "faultloc_two_ended.png");
        f->btCalculate->click();
        f->btOk->click();
    });
    EXPECT_EQ(ExecuteKZ2Dialog(caller), mrOk);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Двухфазное КЗ фаз B-C. Віддаль до місця КЗ становить 45.00 км від системи С1"});
    EXPECT_EQ(caller.Substation2.RecordFileName, dir.File("b.TGR"));
    EXPECT_EQ(ConfigGraph.RecordFormat, 3);  // the format comes back, "all formats" stays
    EXPECT_TRUE(ConfigGraph.AllFormats);
}

TEST_F(KZDialogs, CancelAfterLoadingAUserFileLeavesTheCaller) {
    TDataKZ2 other;
    other.F = 60;
    other.Substation1.Device.Name = "Л-7";
    // Asserted, because the dialog below loads this file and its checks mean nothing without it.
    ASSERT_TRUE(other.SaveUserFile(dir.File("saved.LK1")));
    TDataKZ2 caller;
    OnModal<TFormKZ2>([&](TFormKZ2* f) {
        files.queue = {{dir.File("saved.LK1"), 1}};
        f->btLoadClick();
        EXPECT_EQ(files.asked.back().DefaultExt, "LK1");
        EXPECT_EQ(f->edF->text().toStdString(), "60.00");
        EXPECT_EQ(f->Subs[0].Group->title().toStdString(), "п/ст 1 (Л-7)");
        // A user file saved meanwhile stays on disk.
        files.queue = {{dir.File("copy.LK1"), 1}};
        f->btSaveClick();
        EXPECT_TRUE(files.asked.back().Save);
        f->btCancel->click();
    });
    EXPECT_EQ(ExecuteKZ2Dialog(caller), mrCancel);
    // The dialog showed 60 after loading, but it edits its own copy, so the caller still has the
    // default 50.
    EXPECT_EQ(caller.F, 50);
    EXPECT_EQ(caller.Substation1.Device.Name, "");
    EXPECT_TRUE(FileExists(dir.File("copy.LK1")));
}

TEST_F(KZDialogs, BranchedLineLocatesAndRemovesRecords) {
    const synth::Section oh{0.12, 0.4, 0.3, 1.2, 0};
    // Gives each branch the same per-kilometre data and its own length.
    auto branch = [&](double km) {
        synth::Section s = oh;
        s.km = km;
        return std::vector<synth::Section>{s};
    };
    const std::vector<synth::End> net = {
        {kS1, branch(30)},
        {kS2, branch(20)},
        {{std::polar(89815.0, 0.1), {2, 20}, {3, 30}}, branch(25)}};
    // The second number counts the ends from 0, so 1 is the branch of kS2, and the 12 km are
    // measured from that end.
    const auto rec = synth::SolveEnds(net, {7, 1, 12, 2, false});  // A-B to earth on branch 2
    TDataKZ3 caller;
    caller.TPred = 0.02;
    for (int k = 0; k < 3; ++k) {
        const std::string path = dir.File("r" + std::to_string(k + 1) + ".cfg");
        AddRecord(path, rec[k], Recorder());
        caller.Substation[k].RecordFileName = path;
        Recorded(caller.Substation[k].Device, false);
        // Here every substation carries its own branch, unlike the two-ended line, which is
        // entered at substation 1 alone.
        caller.Substation[k].Device.Sections = {synth::ToFider(net[k].sections[0])};
        caller.SystemZ[k] = net[k].source.Z1;
    }
    caller.Substation[2].Device.Channels[5] = 9;  // beyond the record's 7 channels

    OnModal<TFormKZ3>([&](TFormKZ3* f) {
        EXPECT_EQ(Samples(f->Copy, 0), 401u);
        // Channel 17 is 2 * 6 + 5, the entry whose channel number was set to 9 above.
        EXPECT_EQ(Samples(f->Copy, 17), 2u);  // ic of substation 3: no such channel
        f->resize(1100, 800);
        // bottom() is the last row inside the button (y + height - 1), so 4 more leaves three free
        // rows. In the same way right() at width - 2 leaves one free column.
        EXPECT_EQ(f->btDelAvar->geometry().bottom() + 4, f->btSave->y());
        EXPECT_EQ(f->pnPreview->geometry().right(), f->width() - 2);
        GrabToPng(*f, "faultloc_branched.png");
        f->btCalculate->click();  // substation 3 misses a current: two records are used
        EXPECT_EQ(messages.Texts().back(),
                  "Двухфазное КЗ на землю фаз А-B. Віддаль до місця КЗ становить 12.00 км від "
                  "системи С2");
        OnModal<TFormDelAvar>([](TFormDelAvar* d) {
            // Entry 3 removes the records of all three substations at once, which the loop over 3
            // * 6 channels confirms.
            d->SetItemIndex(3);
            d->accept();
        });
        f->btDelAvarClick();
        for (size_t c = 0; c < 18; ++c) EXPECT_EQ(Samples(f->Copy, c), 2u);
        EXPECT_EQ(f->Subs[2].edNameAvar->text().toStdString(), "");
        f->btCalculate->click();
        EXPECT_EQ(messages.Texts().back(), "Не заданий сигнал!");
        f->btOk->click();
    });
    EXPECT_EQ(ExecuteKZ3Dialog(caller), mrOk);
    // The caller came in with three record names; OK carries the removal back to it as well.
    EXPECT_TRUE(caller.Substation[0].RecordFileName.empty());
}

TEST_F(KZDialogs, ConfigurationOfASubstationRereadsItsChannels) {
    const auto ends = synth::SolveEnds({{kS1, {kOverhead}}, {kS2, {}}}, {6, 0, 30, 0, false});
    AddRecord(dir.File("s1.cfg"), ends[0], Recorder());
    TFormKZ1 f;
    f.Copy.Substation.RecordFileName = dir.File("s1.cfg");
    f.Prepare();
    EXPECT_EQ(f.Copy.Preview->Head->Channels[0].Scale, 1);
    OnModal<TFormCfgDeviceKZ>([](TFormCfgDeviceKZ* d) {
        EXPECT_EQ(d->windowTitle().toStdString(),
                  "Конфигурация устройства и параметры сети п/ст 1");
        EXPECT_FALSE(d->gbParamSys->isVisibleTo(d));
        Edit(d->edNameFider, "Л-1");
        Edit(d->edScale[0], "1100");
        // Record channels are numbered from 1 in the device settings, so 4 is the reader's index
        // 3, which it computes as the sum of the three phase voltages.
        Edit(d->edNum[3], "4");  // Ia from the 3U0 channel
        d->accept();
    });
    f.btCfgDeviceClick(0);
    EXPECT_EQ(f.Subs[0].Group->title().toStdString(), "п/ст 1 (Л-1)");
    EXPECT_EQ(f.Copy.Preview->Head->Channels[0].Scale, 1100);
    // Ia now comes from channel 4, the record's 3U0.
    const TDataAvar& rec = kzui::Records()[dir.File("s1.cfg")];
    const MasReal& ia = f.Copy.Substation.FaultData.Values[kzIa];
    // Asserted, since the loop indexes the record by the size of ia. The exact comparison inside
    // it holds because the reader adds the phases in the same order.
    ASSERT_EQ(ia.size(), rec.Values[0].size());
    for (size_t i = 0; i < ia.size(); i += 50)
        EXPECT_EQ(ia[i], rec.Values[0][i] + rec.Values[1][i] + rec.Values[2][i]);
}

TEST_F(KZDialogs, OkWritesTheWorkingFileAndCancelLeavesIt) {
    const auto ends = synth::SolveEnds({{kS1, {kOverhead}}, {kS2, {}}}, {8, 0, 15, 0, false});
    AddRecord(dir.File("a.cfg"), ends[0], Recorder());
    AddRecord(dir.File("b.cfg"), ends[1], Recorder());
    // Points the methods at the empty test folder before DataKZ2 is filled, because this call also
    // reads working files, as its second use below relies on.
    InitFaultLocation(dir.Path());
    Recorded(DataKZ2().Substation1.Device, true);
    Recorded(DataKZ2().Substation2.Device, false);
    DataKZ2().TPred = 0.02;
    ASSERT_FALSE(FileExists(dir.File("mirvas.kz2")));

    // Cancel after choosing both records: neither the object nor the folder changes.
    OnModal<TFormKZ2>([&](TFormKZ2* f) {
        files.queue = {{dir.File("a.cfg"), 2}, {dir.File("b.cfg"), 2}};
        f->btFileAvarClick(0);
        f->btFileAvarClick(1);
        f->btCancel->click();
    });
    EXPECT_EQ(LocalKZ2Action(), mrCancel);
    EXPECT_TRUE(DataKZ2().Substation1.RecordFileName.empty());
    EXPECT_FALSE(FileExists(dir.File("mirvas.kz2")));

    // OK: the object and its working file hold the records; a later start reads them.
    OnModal<TFormKZ2>([&](TFormKZ2* f) {
        files.queue = {{dir.File("a.cfg"), 2}, {dir.File("b.cfg"), 2}};
        f->btFileAvarClick(0);
        f->btFileAvarClick(1);
        f->btCalculate->click();
        f->btOk->click();
    });
    EXPECT_EQ(LocalKZ2Action(), mrOk);
    EXPECT_EQ(
        messages.Texts().back(),
        "Двухфазное КЗ на землю фаз B-C. Віддаль до місця КЗ становить 15.00 км від системи С1");
    ASSERT_TRUE(FileExists(dir.File("mirvas.kz2")));
    const Bytes written = *ReadWholeFile(dir.File("mirvas.kz2"));
    EXPECT_EQ(written, DataKZ2().WorkingFileBytes());
    // Wipes the object in memory, so the record name checked below can only come from the file.
    DataKZ2().SetDefaults();
    InitFaultLocation(dir.Path());
    EXPECT_EQ(DataKZ2().Substation2.RecordFileName, dir.File("b.cfg"));
    // One section, as entered at the start: reading back neither loses the line nor doubles it.
    EXPECT_EQ(DataKZ2().Substation1.Device.Sections.size(), 1u);

    // Cancel again: the file stays byte for byte.
    OnModal<TFormKZ2>([&](TFormKZ2* f) {
        Edit(f->edF, "60");
        f->btCancel->click();
    });
    EXPECT_EQ(LocalKZ2Action(), mrCancel);
    EXPECT_EQ(*ReadWholeFile(dir.File("mirvas.kz2")), written);
    // DataKZ2 belongs to the whole program and outlives the fixture, so it is emptied here for the
    // tests that follow. The sections are cleared by a call of their own.
    DataKZ2().Substation1.Device.ClearSections();
    DataKZ2().SetDefaults();
}

TEST_F(KZDialogs, PreviewMenuCommands) {
    const auto ends = synth::SolveEnds({{kS1, {kOverhead}}, {kS2, {}}}, {1, 0, 30, 0, false});
    AddRecord(dir.File("s1.cfg"), ends[0], Recorder());
    TFormKZ1 f;
    f.Copy.Substation.RecordFileName = dir.File("s1.cfg");
    f.Prepare();
    EXPECT_EQ(f.pmenuGraph->actions().size(), 6);  // three commands, a separator, two tools
    EXPECT_EQ(f.miSelect->text().toStdString(), "Редактирование сигналов...");
    // The two tools exclude each other: choosing one sets GraphToolMode and takes the check mark
    // off the other.
    f.miCurrentValue->trigger();
    EXPECT_EQ(GraphToolMode, 2);
    EXPECT_TRUE(f.miCurrentValue->isChecked());
    EXPECT_FALSE(f.miSelectRange->isChecked());
    f.miSelectRange->trigger();
    EXPECT_EQ(GraphToolMode, 0);
    // The range dialog within the data: a narrower range is applied to the preview.
    OnModal<TFormRangeGraph>([](TFormRangeGraph* d) {
        Edit(d->StartEdit(), "0.05");
        Edit(d->EndEdit(), "0.15");
        d->accept();
    });
    // Opens the range dialog modally and returns after the queued step accepts it; only then does
    // the preview hold the new limits.
    f.miRange->trigger();
    EXPECT_DOUBLE_EQ(f.Copy.Preview->XStart, 0.05);
    EXPECT_DOUBLE_EQ(f.Copy.Preview->XEnd, 0.15);
}

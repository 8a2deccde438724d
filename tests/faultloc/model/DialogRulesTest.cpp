// The dialogs' rules without a window: instants on whole periods, the record filter, the
// result texts, the preview record and the reading of a line end's channels.

#include <gtest/gtest.h>

#include <stdexcept>

#include "faultloc/DataKZ1.h"
#include "faultloc/KZDialogRules.h"
#include "faultloc/PoleKZ.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/record/PoleCreate.h"
#include "oscillograph/readers/RecordReaders.h"
#include "platform/MessageService.h"

namespace {

/// A record of `count` channels; channel k holds the samples {k, k + 1} at {0, 1}. Channel
/// `broken` fails to read.
class FakeRecord : public TFileHeadGraph {
public:
    // ReadHead does nothing, so the channel count has to be set here. The default -1 equals no
    // channel index, which gives a record whose channels can all be read.
    FakeRecord(int count, int broken = -1) : broken_(broken) { ChannelCount = count; }
    void ReadHead() override {}
    // Index counts from 0. The throw comes before the assignments, so a failing channel leaves the
    // caller's Times and Values as they were.
    void ReadChannel(int Index, MasReal& Times, MasReal& Values) override {
        if (Index == broken_) throw std::runtime_error("Ошибка чтения канала");
        Times = {0, 1};
        Values = {double(Index), double(Index + 1)};
    }

private:
    int broken_;
};

}  // namespace

TEST(PreFaultInstant, SnapsToWholePeriodsBeforeT) {
    struct Case {
        const char* what;
        double T, f, typed;
        bool accepted;
        double result;
    };
    // K is the number of periods between the typed instant and T: (0.1 - 0.085) * 50 = 0.75 rounds
    // to 1, and 0.1 - 1 / 50 = 0.08. The 8 Hz rows use fractions that are exact in binary, so K is
    // exactly 0.5 and 1.5 and the rounding of ties really is tested. In the last row K = 2 gives
    // 0.25 - 2 / 8 = 0, a valid instant at the very start.
    const std::vector<Case> cases = {
        {"0.085: K = 1 (0.75 rounded)", 0.1, 50, 0.085, true, 0.08},
        {"0.092: K = 0 (0.4 rounded) is refused", 0.1, 50, 0.092, false, 0},
        {"after T: refused", 0.1, 50, 0.2, false, 0},
        {"8 Hz, 0.1875: K = 0.5 rounds to the even 0", 0.25, 8, 0.1875, false, 0},
        {"8 Hz, 0.0625: K = 1.5 rounds to the even 2", 0.25, 8, 0.0625, true, 0},
    };
    for (const Case& c : cases) {
        // -1 is no row's result, so an accepted call that forgets to store its instant is noticed.
        // For refused rows the stored value is left unchecked.
        double r = -1;
        EXPECT_EQ(SnapTypedPreFault(c.T, c.f, c.typed, r), c.accepted) << c.what;
        if (c.accepted) EXPECT_NEAR(r, c.result, 1e-12) << c.what;
    }
    // T or f changed: the instant stays near where it was, at least one period before T.
    EXPECT_NEAR(SnapPreFault(0.205, 50, 0.06), 0.065, 1e-12);         // K = 7 (7.25)
    EXPECT_NEAR(SnapPreFault(0.2, 50, 0.06), 0.06, 1e-12);            // K = 7
    EXPECT_NEAR(SnapPreFault(0.1, 60, 0.06), 0.1 - 2.0 / 60, 1e-12);  // K = 2 (2.4): 0.0667
    // The instant equals T, so K would be 0. SnapTypedPreFault refuses such input, while
    // SnapPreFault raises K to 1 and gives 0.1 - 0.02.
    EXPECT_NEAR(SnapPreFault(0.1, 50, 0.1), 0.08, 1e-12);             // K at least 1
}

TEST(RecordFilter, PreselectionAndWhatAChoiceRemembers) {
    // Filter entries count from 1, so format 0 is entry 1 and format 3 is entry 4. Entry 5 means
    // all formats and wins over the format when the flag is set.
    EXPECT_EQ(RecordFilterIndex(0, false), 1);
    EXPECT_EQ(RecordFilterIndex(3, false), 4);
    EXPECT_EQ(RecordFilterIndex(4, false), 5);  // the tap-changer format has no entry
    EXPECT_EQ(RecordFilterIndex(1, true), 5);
    // Both start opposite to what the first call must store, so a call that leaves either one
    // alone fails the checks.
    int format = 0;
    bool all = true;
    RememberRecordFilter(2, "/r/a.cfg", format, all);
    EXPECT_EQ(format, 1);
    EXPECT_FALSE(all);
    // Under "all formats" the extension names the format, and the entry is remembered.
    RememberRecordFilter(5, "/r/b.FA2", format, all);
    // The extension is given in capitals, so the lookup must ignore case. Without the "all" flag
    // format 2 would preselect entry 3; the remembered flag makes it 5.
    EXPECT_EQ(format, 2);
    EXPECT_TRUE(all);
    EXPECT_EQ(RecordFilterIndex(format, all), 5);
}

TEST(ResultTexts, OneEndedAndMultiEnded) {
    const std::string type = FaultTypeName(4);
    EXPECT_EQ(type, "Двухфазное КЗ фаз B-C");
    EXPECT_EQ(FaultTypeName(-1), "");
    // The first argument is the outcome code: 0 opens the result window, 1 puts the fault type
    // before its text, -1 gives a text without the type, and a code without a meaning, such as 7,
    // shows nothing.
    EXPECT_EQ(OneEndedResultMessage(0, type).Show, TKZShow::ResultWindow);
    const TKZResultMessage outside = OneEndedResultMessage(1, type);
    EXPECT_EQ(outside.Show, TKZShow::Information);
    EXPECT_EQ(outside.Text, "Двухфазное КЗ фаз B-C. КЗ за пределами линий!");
    EXPECT_EQ(OneEndedResultMessage(-1, type).Text, "Рассчет выполнить невозможно!");
    EXPECT_EQ(OneEndedResultMessage(7, type).Show, TKZShow::Nothing);

    // The distance is printed with two decimals and the system number goes into the text as it is.
    // The last flag adds the ending about a possible fault on a tap.
    const TKZResultMessage found = MultiEndedResultMessage(0, type, 12.345, 2, false);
    EXPECT_EQ(found.Show, TKZShow::Information);
    EXPECT_EQ(found.Text,
              "Двухфазное КЗ фаз B-C. Віддаль до місця КЗ становить 12.35 км від системи С2");
    EXPECT_EQ(MultiEndedResultMessage(0, type, 5, 1, true).Text,
              "Двухфазное КЗ фаз B-C. Віддаль до місця КЗ становить 5.00 км від системи С1, або "
              "можливе КЗ на відгалуженні!");
    // Code 5 is an error whose text leaves out the fault type, the distance and the system, so the
    // zeros passed for them never show.
    EXPECT_EQ(MultiEndedResultMessage(5, type, 0, 0, false).Text,
              "Сигнал поза межами періоду розрахунку!");
    EXPECT_EQ(MultiEndedResultMessage(5, type, 0, 0, false).Show, TKZShow::Error);
    EXPECT_EQ(DistancePercentText(5, 20), "25.00");
    // A line length of 0 gives an empty text instead of a division by zero.
    EXPECT_EQ(DistancePercentText(5, 0), "");
}

TEST(PreviewRecord, ChannelTable) {
    // The expected colours below are read from the global ConfigGraph, so its palette must be set
    // before the header is built.
    SetDefaultConfigGraph(ConfigGraph);
    PreparePreviewHeader(18);
    const TFileHeadCreate& h = CreateHead();
    EXPECT_EQ(h.RecordTitle, "Цифрограммы");
    EXPECT_EQ(h.ChannelCount, 18);
    EXPECT_EQ(h.AnalogCount, 18);
    EXPECT_EQ(h.SampleCount, 2);
    const char* names[] = {"ua_C1", "ub_C1", "uc_C1", "ia_C1", "ib_C1", "ic_C1",
                           "ua_C2", "ub_C2", "uc_C2", "ia_C2", "ib_C2", "ic_C2",
                           "ua_C3", "ub_C3", "uc_C3", "ia_C3", "ib_C3", "ic_C3"};
    for (size_t i = 0; i < 18; ++i) {
        const TData& d = h.Channels[i];
        EXPECT_EQ(d.Name, names[i]);
        // Three phases share a window: channels 0 to 2 are in window 1 and channels 15 to 17 in
        // window 6.
        EXPECT_EQ(d.Window, int(i / 3 + 1));
        EXPECT_EQ(d.Selected, 1);
        // The two zeros agree with the SampleCount of 2. The extra parentheses keep the macro from
        // splitting the braced list at its comma.
        EXPECT_EQ(d.Times, (MasReal{0, 0}));
        const size_t palette = i == 2 ? 3 : i % 3;  // "uc_C1" alone takes entry 3
        EXPECT_EQ(d.Colour, ConfigGraph.ChannelColors[palette]) << names[i];
    }
    // Preparing again with a smaller count must replace the table: 6 channels, not 18 and not 24.
    PreparePreviewHeader(6);
    EXPECT_EQ(CreateHead().Channels.size(), 6u);
}

TEST(MapDeviceChannels, ReadsTheMappedChannels) {
    FakeRecord record(7);
    TCfgDevice dev;
    // Device channel numbers count from 1 while the record counts from 0: number 2 reads channel
    // 1, and number 6 reads channel 5 with the samples {5, 6}. Number 8 would be channel 7, but
    // the last one is 6.
    dev.Channels = {1, 2, 3, 0, 6, 8};  // Ia: no channel 0; Ic: beyond the record's 7
    TDataAvar d;
    // A leftover sample shows that a slot without a channel is emptied rather than keeping data
    // from an earlier record.
    d.Times[kzIa] = {5};
    // Unmapped and out-of-range numbers are skipped without an error text; the gap shows up only
    // through IsComplete.
    EXPECT_EQ(MapDeviceChannels(&record, dev, d), "");
    EXPECT_EQ(d.Values[kzUa], (MasReal{0, 1}));
    EXPECT_EQ(d.Values[kzIb], (MasReal{5, 6}));
    EXPECT_TRUE(d.Times[kzIa].empty());
    EXPECT_TRUE(d.Times[kzIc].empty());
    EXPECT_FALSE(d.IsComplete());

    // A channel that cannot be read: its text, and nothing from it on.
    FakeRecord broken(7, 2);
    // The numbers are now all valid, so the failure comes from the record alone: number 3 is
    // channel 2, the broken one. The same d is used again, so Uc still holds samples from the
    // first call and must lose them.
    dev.Channels = {1, 2, 3, 5, 6, 7};
    EXPECT_EQ(MapDeviceChannels(&broken, dev, d), "Ошибка чтения канала");
    EXPECT_EQ(d.Values[kzUb], (MasReal{1, 2}));
    EXPECT_TRUE(d.Times[kzUc].empty());
    EXPECT_TRUE(d.Times[kzIa].empty());

    // Without a record the data stay as they are, unlike a zero channel number, which empties its
    // slot.
    TDataAvar untouched;
    untouched.Times[0] = {1};
    EXPECT_EQ(MapDeviceChannels(nullptr, dev, untouched), "");
    EXPECT_EQ(untouched.Times[0], MasReal{1});
}

TEST(OpenRecordHeader, ByExtensionThroughTheProgramsReaders) {
    // An empty factory selects the program's own readers, whatever factory was set before.
    SetRecordHeaderFactory({});
    auto comtrade = OpenRecordHeader("/r/a.cfg");  // the oscillograph's record formats
    ASSERT_NE(comtrade, nullptr);
    EXPECT_EQ(comtrade->Folder, "/r/");
    // A format whose reader this build lacks is told, not opened as an empty record.
    const char* const kExtensions[] = {".tgr", ".cfg", ".fls", ".fg", ".epk"};
    // The format number is also the index into kExtensions, so the order of that array matters.
    // Formats that have a reader are skipped, and how much this loop checks depends on the build.
    for (int32_t format = 0; format < 5; ++format) {
        if (ReaderOfFormat(format)) continue;
        // A new message recorder for each format keeps the expected list down to a single text.
        ScriptedMessages messages;
        EXPECT_EQ(OpenRecordHeader(std::string("/r/a") + kExtensions[format]), nullptr);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{RecordFormatNotReadText(format)});
    }
    std::vector<int> asked;
    SetRecordHeaderFactory([&](int32_t format) -> std::unique_ptr<TFileHeadGraph> {
        asked.push_back(format);
        // Format 4 plays a format for which the factory has no reader; OpenRecordHeader must then
        // return null as well.
        return format == 4 ? nullptr : std::make_unique<FakeRecord>(1);
    });
    auto h = OpenRecordHeader("/r/авария.CfG");
    ASSERT_NE(h, nullptr);
    // The folder keeps its closing slash, and the file name keeps its case and its Cyrillic
    // letters.
    EXPECT_EQ(h->Folder, "/r/");
    EXPECT_EQ(h->FileName, "авария.CfG");
    EXPECT_EQ(OpenRecordHeader("/r/x.epk"), nullptr);
    EXPECT_EQ(OpenRecordHeader("/r/x.txt"), nullptr);
    EXPECT_NE(OpenRecordHeader("/r/x.a32"), nullptr);
    // The list proves which paths reached the factory: ".CfG" is format 1 in spite of its case,
    // ".epk" is 4 and ".a32" is 2. The unknown ".txt" is turned down before the factory is asked.
    EXPECT_EQ(asked, (std::vector<int>{1, 4, 2}));
    // The factory holds a reference to the local `asked`, so it must be removed before this
    // function returns.
    SetRecordHeaderFactory({});
}

TEST(RefreshPreview, CopiesTheFaultDataIntoTheChannels) {
    // Twelve channels make room for two line ends, though a one-ended method fills just the first
    // six.
    PreparePreviewHeader(12);
    TPoleCreate preview;
    TDataKZ1 one;  // one line end: channels 6..11 stay empty
    one.Preview = &preview;
    one.Substation.FaultData.Times[kzIb] = {0, 0.5, 1};
    one.Substation.FaultData.Values[kzIb] = {1, 2, 3};
    one.RefreshPreview(true);
    const MasData& ch = preview.Head->Channels;
    // The preview follows the order ua, ub, uc, ia, ib, ic, so kzIb lands in channel 4. Channels
    // without fault data keep the placeholder {0, 0}, which leaves the last time of kzIb, 1, as
    // the largest X.
    EXPECT_EQ(ch[4].Values, (MasReal{1, 2, 3}));
    EXPECT_EQ(ch[0].Values, (MasReal{0, 0}));
    EXPECT_EQ(ch[10].Times, (MasReal{0, 0}));
    EXPECT_DOUBLE_EQ(preview.GetMaxX(), 1);
}

TEST(ResultTexts, SourceImpedancesNotGiven) {
    struct Row {
        double r1, x1, r2, x2;
        std::string text;
    };
    // A source counts as not given only when its resistance and its reactance are both zero. When
    // that holds for both sources, one text in the plural replaces the two single ones.
    const Row rows[] = {
        {0.5, 8, 1, 15, ""},
        {0, 8, 0, 15, ""},  // a reactance alone is given
        {0, 0, 1, 15, "Параметры системы 1 не заданы: сопротивление системы принято равным нулю."},
        {0.5, 8, 0, 0, "Параметры системы 2 не заданы: сопротивление системы принято равным нулю."},
        {0, 0, 0, 0,
         "Параметры систем 1 и 2 не заданы: сопротивления систем приняты равными нулю."},
    };
    for (const Row& r : rows) EXPECT_EQ(AssumedSourcesText(r.r1, r.x1, r.r2, r.x2), r.text);
}

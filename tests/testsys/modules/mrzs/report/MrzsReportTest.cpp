// The MRZS protocol page: which sections the plan prints, the value rule and the allowed
// deviations with their time bands, the direction organ's sectors, the earth-fault times by
// firmware, the variant's rows, and the page as it comes out on a sheet.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/CodePage.h"
#include "testsys/modules/mrzs/FormReportMRZC.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/shell/report/ReportLayout.h"

namespace {

// Builds one more page from the object's present state. The cast is unchecked, so it relies on
// AddReport putting a TFormReportMRZC last in the list. The reference leads into `pages`, which
// has to stay alive while it is used; a test that changes `o` calls Page again to see the change.
TFormReportMRZC& Page(const TObjMRZC& o, TReportPages& pages, TReportComment comment = nullptr) {
    o.AddReport(comment, nullptr, pages);
    return static_cast<TFormReportMRZC&>(*pages.back());
}

// Names come back in the order of Bands, so comparing the whole vector checks the order of the
// sections as well as which are on. Page headers are left out even when enabled.
std::vector<std::string> EnabledBands(const TFormReportMRZC& p) {
    std::vector<std::string> names;
    for (const auto& b : p.Bands)
        if (b->Enabled && b->Kind != TBandKind::PageHeader) names.push_back(b->Name);
    return names;
}

// Returns a copy of the cells. A row that does not exist throws from at(), which fails the test
// instead of reading past the table.
std::vector<std::string> Row(const TMrzsReportSection& s, size_t row) {
    return s.Table->Cells.at(row);
}

// Lays the page out as for printing, so it sees what reaches a sheet, while EnabledBands sees only
// the flags set on the page.
std::vector<std::string> SheetTexts(const TFormReportMRZC& p) {
    const TPreparedReport r = PrepareReports({&p});
    std::vector<std::string> texts;
    for (const TPreparedPage& page : r.Pages)
        for (const std::string& t : page.Texts()) texts.push_back(t);
    return texts;
}

// Matches a whole text, not a part of one: an absence check still passes if the words stand inside
// a longer text.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST(MrzsReport, DefaultPlanOfAnMrzs05M) {
    TObjMRZC o(kMrzsVariant05M);
    o.Config.NameDevice = "Ячейка 5";
    o.Config.NameControl = "Иванов";
    o.SerialNum = 4711;
    TReportPages pages;
    TFormReportMRZC& p = Page(o, pages);
    EXPECT_EQ(p.rlbNameRegim->Text, "\"МРЗС-05М\"");
    EXPECT_EQ(EnabledBands(p), (std::vector<std::string>{
                                   "rbandTitle", "rbandGeneral", "rbandTripReturn", "rbandDetail",
                                   "rbandTableTimeMSZ", "rbandTimePryscorena_KZ",
                                   "rbandTimePryscorena", "rbandBlockMSZ", "rbandNameControl"}));
    EXPECT_FALSE(p.rlbNoControl->Visible);
    EXPECT_EQ(p.rlbNumberDevice->Text, "Ячейка 5");
    EXPECT_EQ(p.rlbSerNum->Text, "4711");
    EXPECT_EQ(p.TripReturn.Table->Cells.size(), 2u);  // no stage 3 on the MRZS-05M
    EXPECT_EQ(p.BlockMSZ.Table->Cells.size(), 2u);
    // The name is padded by letters, not bytes: 6 letters and 44 spaces make 50, though the name
    // takes 12 bytes in UTF-8.
    EXPECT_EQ(p.rlbNameControl->Text, "Иванов" + std::string(44, ' '));
    EXPECT_TRUE(p.rbandNameControl->NewPageAfter);

    const std::vector<std::string> texts = SheetTexts(p);
    for (const char* t : {"Характеристики срабатывания / возврата", "Временная характеристика",
                          "Ускорение МТЗ", "Ускоренная МТЗ", "Блокировка МТЗ", "Проверяющий:"})
        EXPECT_TRUE(Has(texts, t)) << t;
    EXPECT_FALSE(Has(texts, "Блокировка ЗЗ"));

    // The window names the device by the relay's own name only: without a configured name
    // the page prints that one.
    o.Config.NameDevice.clear();
    const std::string relayName = ToCp1251("МРЗС-05М");
    // Copies 8 single-byte characters and no terminator into the start of the relay's name buffer.
    // The expected text is UTF-8 again, so the page has to convert it back.
    std::copy(relayName.begin(), relayName.end(), o.NameDevice.begin());
    EXPECT_EQ(Page(o, pages).rlbNumberDevice->Text, "МРЗС-05М");
}

TEST(MrzsReport, OnlyTheBreakerFailureStartOrgan) {
    TObjMRZC o(kMrzsVariant05L);
    o.TestPlan.fill(false);
    o.TestPlan[26] = true;
    TReportPages pages;
    TFormReportMRZC& p = Page(o, pages);
    EXPECT_EQ(p.rlbNameRegim->Text, "\"МРЗС-05Л\"");
    EXPECT_EQ(EnabledBands(p), (std::vector<std::string>{"rbandTitle", "rbandGeneral",
                                                         "rbandPOPRVV", "rbandNameControl"}));
    EXPECT_FALSE(p.rlbNoControl->Visible);
    // Flag 26 has to go off first, or its section would still be printed and the page would not
    // count as empty.
    o.TestPlan[26] = false;
    o.TestPlan[1] = true;  // without its group: nothing planned
    TFormReportMRZC& none = Page(o, pages);
    EXPECT_TRUE(none.rlbNoControl->Visible);
    EXPECT_TRUE(Has(SheetTexts(none), "Проверка устройства не осуществлялась"));
    EXPECT_EQ(pages.size(), 2u);
}

TEST(MrzsReport, PickUpAndReturnByTheValueRule) {
    TObjMRZC o(kMrzsVariant05L);
    // The deviation is a percentage of the setting: (5.2 - 5) / 5 gives 4.00, inside the ± 10.00
    // allowed. The return ratio is 4.8 / 5.2 = 0.923, below 0.94, and carries the failed mark set
    // here.
    o.Iust1 = 5, o.ITrip1 = 5.2, o.ITrip1Res = mrPassed;
    o.IReturn1 = 4.8, o.KReturn1 = 0.923, o.KReturn1Res = mrFailed;
    // -1 stands for a step that ran without operating or returning: words replace the value, and
    // the deviation has nothing to be computed from. The verdicts are left unset, so both mark
    // cells stay empty.
    o.Iust2 = 2, o.ITrip2 = -1, o.IReturn2 = -1;
    o.Iust3 = 0;  // no percentage of a setting of 0
    o.ITrip3 = 1;
    TReportPages pages;
    TFormReportMRZC& p = Page(o, pages);
    ASSERT_EQ(p.TripReturn.Table->Cells.size(), 3u);
    EXPECT_EQ(Row(p.TripReturn, 0),
              (std::vector<std::string>{"1", "5.00", "5.20", "4.00", "± 10.00", "+", "4.80",
                                        "0.923", "0.94 - 0.99", "-"}));
    EXPECT_EQ(Row(p.TripReturn, 1),
              (std::vector<std::string>{"2", "2.00", "не сработало", "", "", "", "не возвратилось",
                                        "", "0.94 - 0.99", ""}));
    EXPECT_EQ(Row(p.TripReturn, 2)[3], "");
    EXPECT_EQ(Row(p.TripReturn, 2)[4], "");
    EXPECT_EQ(Row(p.TripReturn, 2)[2], "1.00");

    // Steps that watched nothing say so, with the failed mark.
    o.ITrip2 = o.IReturn2 = kMrzsNotWatched;
    o.ITrip2Res = o.KReturn2Res = mrFailed;
    TReportPages again;
    EXPECT_EQ(Row(Page(o, again).TripReturn, 1),
              (std::vector<std::string>{"2", "2.00", "не контролируется", "", "", "-",
                                        "не контролируется", "", "0.94 - 0.99", "-"}));
}

TEST(MrzsReport, TimeTolerancesChangeBandAboveFiveSeconds) {
    TObjMRZC o(kMrzsVariant05L);
    o.TestPlan.fill(false);
    o.TestPlan[24] = o.TestPlan[17] = o.TestPlan[18] = o.TestPlan[4] = true;
    // The setting picks the time band, not the measured time: 5 s keeps ± 0.01 although 5.004 was
    // measured, and 5.01 s gets ± 0.05. The 0.004 s deviation prints as 0.00.
    o.TustZOP = 5;
    o.TTripZOP = 5.004, o.TTripZOPRes = mrPassed;
    o.TAPV = 5.01;
    o.TTripAPV2 = -1;
    // The deviation of 0.012 s prints as 0.01. It is over the ± 0.01 allowed, yet the mark cell
    // stays empty because no verdict is set: the page shows the object's verdicts and does not
    // judge by itself.
    o.TPryscorena = 0.3, o.ITrip2 = 2.5, o.TTripPryscorena = 0.312;
    TReportPages pages;
    TFormReportMRZC& p = Page(o, pages);
    EXPECT_EQ(Row(p.TimeZOP, 0),
              (std::vector<std::string>{"5.00", "5.004", "0.00", "± 0.01", "+"}));
    EXPECT_EQ(Row(p.APV, 0)[4], "± 0.05");
    EXPECT_EQ(Row(p.APV, 1)[2], "не сработало");
    ASSERT_EQ(p.APV.Table->Cells.size(), 4u);  // stage 3 on the MRZS-05L
    EXPECT_EQ(Row(p.APV, 3)[0], "АЧР/ЧАПВ");
    // Acceleration: 1.2 x the measured pick-up of stage 2.
    EXPECT_EQ(Row(p.TimePryscorena, 0),
              (std::vector<std::string>{"3.0", "0.30", "0.312", "0.01", "± 0.01", ""}));

    TObjMRZC m(kMrzsVariant05M);
    TFormReportMRZC& pm = Page(m, pages);
    ASSERT_EQ(pm.APV.Table->Cells.size(), 3u);  // the АЧР row takes stage 3's place
    EXPECT_EQ(Row(pm.APV, 2)[0], "АЧР/ЧАПВ");
}

TEST(MrzsReport, EarthFaultTimesByFirmware) {
    TObjMRZC o(kMrzsVariant05M);
    o.TestPlan.fill(false);
    o.TestPlan[12] = o.TestPlan[13] = o.TestPlan[14] = true;
    // The test values are 1.2 x the setting: 0.02 A gives 24 mA, and 200 V would give 240 V, which
    // is cut to 125. With U0Trip at 0 there is no measured pick-up to start from, so the voltage
    // comes from the setting.
    o.Iust3I0 = 0.02, o.Ust3U0 = 200, o.U0Trip = 0;
    o.Tust3I0 = 1, o.TTrip3I0 = 1.02, o.TTrip3I0Res = mrFailed;
    TReportPages pages;
    // The high byte is the major number and the low byte the minor one, so this is firmware 5.1.
    o.VerProg = 0x0501;
    TFormReportMRZC& p51 = Page(o, pages);
    EXPECT_TRUE(p51.TimeNZZ.Band->Enabled);
    EXPECT_FALSE(p51.TimeZZ.Band->Enabled);
    EXPECT_EQ(Row(p51.TimeNZZ, 0), (std::vector<std::string>{"3I0", "3I0 = 24 мА", "1.00", "1.020",
                                                             "0.02", "± 0.01", "-"}));
    // 3U0 limited to the test set's maximum.
    EXPECT_EQ(Row(p51.TimeNZZ, 1)[1], "3U0 = 125.00 В");
    EXPECT_EQ(Row(p51.TimeNZZ, 2)[1], "3I0 = 24 мА; 3U0 = 125.00 В");
    // The low byte is 10 here. Comparing only the beginning of the version text would take "5.10"
    // for "5.1" and print the wrong one of the two sections.
    o.VerProg = 0x050A;  // "5.10" is not firmware 5.1
    TFormReportMRZC& p = Page(o, pages);
    EXPECT_FALSE(p.TimeNZZ.Band->Enabled);
    EXPECT_TRUE(p.TimeZZ.Band->Enabled);
    EXPECT_EQ(Row(p.TimeZZ, 0)[0], "3I0");
}

TEST(MrzsReport, DirectionOrganSectorsAndHysteresis) {
    TObjMRZC o(kMrzsVariant05M);
    o.TestPlan.fill(false);
    o.TestPlan[11] = true;
    // The currents and voltages applied are again 1.2 x the settings: 24 mA and 12 V. TolPhi
    // widens the allowed sector of 0 to 180 degrees by 10 on each side, giving -10 to 190.
    o.Iust3I0 = 0.02, o.Ust3U0 = 10, o.TolPhi = 10, o.KpPhi = 5;
    o.PhiTrip1 = 80, o.PhiTrip2 = 260, o.PhiReturn1 = 263, o.PhiReturn2 = 77;
    o.PhiTripFrom = 80, o.PhiTripTo = 260, o.PhiMax = 170;
    o.PhiReturnFrom = 263, o.PhiReturnTo = 77;
    o.PhiHyst1 = 3, o.PhiHyst2 = 3;
    // The two hysteresis verdicts share one mark cell, and one failure is enough for "-".
    o.PhiTripRes = mrPassed, o.PhiHyst1Res = mrPassed, o.PhiHyst2Res = mrFailed;
    TReportPages pages;
    EXPECT_EQ(
        Row(Page(o, pages).POrgan, 0),
        (std::vector<std::string>{"24", "12.00", "80.00 - 260.00", "170.00", "-10.00 - 190.00", "+",
                                  "77.00 - 263.00", "3.00 / 3.00", "<= 5.00", "-"}));
    // The other direction mirrors the allowed sector: -180 to 0 degrees, widened by 10, gives -190
    // to 10.
    o.DirectNZZ = 1;
    o.PhiTrip2 = -2;    // the falling sweep found no operation
    o.PhiReturn1 = -1;  // and no return was measured
    // One hysteresis passed and the other not judged leaves the shared mark empty, not "+".
    o.PhiHyst2Res = mrNotJudged;
    const auto row = Row(Page(o, pages).POrgan, 0);
    EXPECT_EQ(row[2], "80.00 - \"-\"");
    // PhiMax still holds 170 in the object, but the middle of a sector with one edge missing is
    // not printed.
    EXPECT_EQ(row[3], "");
    EXPECT_EQ(row[4], "-190.00 - 10.00");
    EXPECT_EQ(row[6], "");
    EXPECT_EQ(row[7], "");  // one part only
    EXPECT_EQ(row[9], "");
}

TEST(MrzsReport, NoTextRunsOverItsCellOrOffTheSheet) {
    for (int variant : {kMrzsVariant05M, kMrzsVariant05L}) {
        SCOPED_TRACE(variant);
        TObjMRZC o(variant);
        // Every flag is on, so that the widths are checked over the whole plan of each variant.
        o.TestPlan.fill(true);
        // The longest texts the cells take: steps that watched nothing, large settings.
        o.Iust1 = o.Iust2 = o.Iust3 = 150;
        for (double* v : {&o.ITrip1, &o.IReturn1, &o.ITrip2, &o.IReturn2, &o.ITrip3, &o.IReturn3,
                          &o.I0Trip, &o.I0Return, &o.U0Trip, &o.U0Return, &o.KTripZOP, &o.ITripPRVV,
                          &o.TTrip3I0, &o.TTripAPV1, &o.TTripPRVV1_BI})
            *v = kMrzsNotWatched;
        o.PhiTrip1 = o.PhiTrip2 = 170.25;
        // A sign, three digits and two decimals on the lower edge make the sector text longer than
        // in the tests above.
        o.PhiTripFrom = -189.75, o.PhiTripTo = 170.25;
        o.PhiReturn1 = o.PhiReturn2 = 350.5;
        TReportPages pages;
        const TPreparedReport r = PrepareReports({&Page(o, pages)});
        // The right margin is read from the page just built, so this has to come after Page has
        // put it in the list.
        const double right = r.PageWidth - pages.back()->Page.RightMargin;
        for (const TPreparedPage& page : r.Pages)
            for (const TPreparedOp& op : page.Ops) {
                // Only texts laid out in a box of a given width can be measured against one.
                if (op.kind != TPreparedOp::OpText || op.W <= 0) continue;
                // Measured in the text's own font. EXPECT instead of ASSERT lets one run list
                // every text that is too wide.
                EXPECT_LE(ReportTextWidth(op.Font, op.Text), op.W) << op.Text;
                EXPECT_LE(op.X + op.W, right) << op.Text;
            }
    }
}

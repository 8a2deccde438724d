// The protocol pages: the base bands, comments, the binary-input table, the configuration and
// calibration pages.

#include <gtest/gtest.h>

#include <algorithm>

#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/report/CalibrationReport.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportConfig.h"
#include "testsys/shell/report/ReportPage.h"

namespace {

// Replaces the global report clock with a fixed time and puts the old one back at the end of the
// scope, also when an ASSERT leaves the test early.
struct ClockScope {
    // Initialized before the constructor body runs, so it holds the clock from before the
    // replacement.
    std::function<TDateTime()> saved = ReportClock;
    explicit ClockScope(TDateTime t) {
        ReportClock = [t] { return t; };
    }
    ~ClockScope() { ReportClock = saved; }
};

// 2024-03-05 14:07:09
constexpr TDateTime kStamp = 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

// Goes through the real layout, so a band that is switched off contributes no text. Each call
// prepares the pages anew and sees changes made since the last one.
std::vector<std::string> AllTexts(const TReportPages& pages) {
    std::vector<std::string> out;
    for (const auto& sheet : PrepareProtocol(pages).Pages)
        for (const auto& t : sheet.Texts()) out.push_back(t);
    return out;
}

// Matches whole texts, not parts of them: padding counts, and "Uном" is not found in "Uном. ф".
bool Has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
}

TConfigGeneral SampleConfig() {
    TConfigGeneral c;
    c.NameStation = "ПС 110 кВ Южная";
    c.NameFider = "ВЛ-110 Северная";
    c.NameDevice = "Защита линии";
    c.FreqNom = 50;
    c.RangeAC.URange.Max = 125;
    // A phase value: times the square root of 3 it gives the 100.00 V line voltage that the
    // configuration page prints.
    c.RangeAC.URange.Default = 57.735;
    c.RangeAC.IRange.Max = 25;
    c.RangeAC.IRange.Default = 5;
    // In volts and line to line; the page shows 110.00 kV and, divided by the square root of 3,
    // 63.51 kV per phase.
    c.UPrimNom = 110000;
    c.IPrimNom = 600;
    for (size_t i = 0; i < 8; ++i) {
        c.BinaryIn[i].Name = "Вход " + std::to_string(i + 1);
        c.BinaryOut[i].Name = "Выход " + std::to_string(i + 1);
    }
    c.BinaryIn[0].Enabled = true;
    c.BinaryIn[0].State = 1;
    c.BinaryIn[0].Action = InputActionStopRegime;
    // 26 characters, twice the 13 that a name column keeps, to show the cut.
    c.BinaryIn[2].Name = "Пуск МТЗ очень длинное имя";
    return c;
}

}  // namespace

TEST(FormReport, BaseBandsCarryTheProtocolTitleAndSheetNumbers) {
    ClockScope clock(kStamp);
    TReportPages pages;
    auto page = std::make_unique<TFormReport>();
    page->rlbNameRegim->Text = "\"Режим\"";
    // Takes the time from the clock that ClockScope has fixed, hence the exact text expected
    // below.
    page->StampDateTime();
    pages.push_back(std::move(page));
    pages.push_back(std::make_unique<TFormReport>());
    EXPECT_EQ(pages[0]->Caption, "Протокол проверки");
    const TPreparedReport p = PrepareProtocol(pages);
    // Two almost empty pages share one sheet, so the protocol title appears once while each page
    // brings its own comment band.
    ASSERT_EQ(p.Pages.size(), 1u);
    const auto texts = p.Pages[0].Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "DUZU - протокол проверки"), 1);
    EXPECT_TRUE(Has(texts, "Ver. 3.1"));
    EXPECT_TRUE(Has(texts, "05.03.2024 14:07:09"));
    EXPECT_TRUE(Has(texts, "Бинарные входы:"));
    EXPECT_TRUE(Has(texts, "Время срабатывания"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Комментарий:"), 2);  // band on by default
}

TEST(FormReport, CommentBandIsOffWithoutCommentAndShowsFittedLinesWithOne) {
    const std::vector<std::string> lines =
        FitCommentLines({std::string(70, 'x'), "abc", "Проверка"});
    // Each line is cut or padded to 68 characters: 70 become 68, "abc" gets 65 spaces and the 8
    // letters of "Проверка" get 60. Those letters take 16 bytes in UTF-8, so counting bytes would
    // add only 52.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(68, 'x'));
    EXPECT_EQ(lines[1], "abc" + std::string(65, ' '));
    EXPECT_EQ(lines[2], "Проверка" + std::string(60, ' '));  // characters, not bytes

    TReportPages pages;
    pages.push_back(std::make_unique<TFormReport>());
    // A null comment switches the band off, whereas an empty list, tried next, keeps its heading.
    pages.back()->SetComment(nullptr);
    EXPECT_FALSE(Has(AllTexts(pages), "Комментарий:"));

    const std::vector<std::string> none;
    pages.back()->SetComment(&none);
    EXPECT_TRUE(Has(AllTexts(pages), "Комментарий:"));  // the band with an empty memo

    pages.back()->SetComment(&lines);
    EXPECT_TRUE(Has(AllTexts(pages), lines[1]));
}

TEST(FillReportBinaryInputs, MarksNamesTripCountsAndFirstTimes) {
    TConfigGeneral config = SampleConfig();
    TFormReport page;
    TTripContact trips;
    // Two trips of input 1. The count is 2 and the time comes from the first entry: 0.12345 is
    // shown as 0.123, right-aligned to 10 characters.
    trips.TripsIn[0] = {{1, 0.2, 0.12345}, {0, 0.3, 0.2}};
    FillReportBinaryInputs(page, config, &trips);
    // Refers to the table inside the page, so the second fill below is seen through it too.
    const TReportItem& t = *page.rtabBinaryInputs;
    EXPECT_EQ(t.Cells[0][TFormReport::biNumber], "1");
    EXPECT_EQ(t.Cells[0][TFormReport::biMark], "+");
    EXPECT_EQ(t.Cells[0][TFormReport::biCount], "2");
    EXPECT_EQ(t.Cells[0][TFormReport::biTime], "     0.123");
    EXPECT_EQ(t.Cells[0][TFormReport::biName], "Вход 1       ");
    EXPECT_EQ(t.Cells[1][TFormReport::biMark], "");
    // With trip data present, an input that never tripped shows a zero count but no time.
    EXPECT_EQ(t.Cells[1][TFormReport::biCount], "0");
    EXPECT_EQ(t.Cells[1][TFormReport::biTime], "");
    EXPECT_EQ(t.Cells[2][TFormReport::biName], "Пуск МТЗ очен");

    FillReportBinaryInputs(page, config, nullptr);  // without trips: count and time empty
    EXPECT_EQ(t.Cells[0][TFormReport::biCount], "");
    EXPECT_EQ(t.Cells[0][TFormReport::biTime], "");
}

TEST(ConfigReport, ReferenceAndActionTexts) {
    TConfigGeneral config = SampleConfig();
    // Short enough to show padding: "№3: Пуск" has 8 characters and gets 5 spaces to reach 13.
    config.BinaryIn[2].Name = "Пуск";
    struct Row {
        int32_t mode;
        // Its meaning follows mode: a time in mode 0, a zero-based binary input in mode 1 and a
        // zero-based analog input in mode 2. So 2 prints as №3, and 7.4 as №8. Other modes give an
        // empty text.
        double value;
        std::string text;
    } rows[] = {
        {0, 0.05, "    0.0500 c"},
        {1, 2, "№3: Пуск     "},
        {1, 7.4, "№8: Вход 8   "},
        {2, 0, "АВх №1       "},
        {3, 1, ""},
        {-1, 1, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ContactReferenceText(config, r.mode, r.value), r.text)
            << r.mode << " " << r.value;
    // The reference already has the column width, so fitting it to 13 again changes nothing.
    EXPECT_EQ(FitToWidth(ContactReferenceText(config, 1, 2), 13).size(),
              ContactReferenceText(config, 1, 2).size());
    EXPECT_EQ(InputActionText(0), "Фиксация времени");
    EXPECT_EQ(InputActionText(3), "Запуск устройства");
    // One past the last action: an unknown code prints as nothing.
    EXPECT_EQ(InputActionText(4), "");
}

TEST(ConfigReport, PrintsNamesRangesPrimaryValuesAndContacts) {
    ClockScope clock(kStamp);
    TConfigGeneral config = SampleConfig();
    config.BinaryOut[1].Enabled = true;
    // Value 0 names the first analog input, printed as №1, while the pulse length goes to the time
    // column.
    config.BinaryOut[1].Mode = OutputModeAnalogInput;
    config.BinaryOut[1].Value = 0;
    config.BinaryOut[1].Pulse = 0.05;
    // Input 4 refers to input 3, whose long name is cut once the "№3: " prefix has taken 4 of the
    // 13 characters.
    config.BinaryIn[3].Mode = 1;
    config.BinaryIn[3].Value = 2;
    TReportPages pages;
    AddConfigReport(config, nullptr, "(Независимый источник)", pages, true);
    ASSERT_EQ(pages.size(), 1u);
    // The cast relies on AddConfigReport adding this page type. The pages own the object, so p is
    // valid only until the erase below.
    auto& p = static_cast<TFormReportConfig&>(*pages[0]);
    EXPECT_EQ(p.rlbNameRegim->Text, "\"Конфигурация\"");
    EXPECT_EQ(p.rlbNameModul->Text, "(Независимый источник)");
    EXPECT_EQ(p.rlbStation->Text, FitToWidth("ПС 110 кВ Южная", 59));
    EXPECT_EQ(p.rtabAC->Cells[0][1], "50.00 Гц");
    EXPECT_EQ(p.rtabAC->Cells[1][1], "125.00 В");
    EXPECT_EQ(p.rtabAC->Cells[2][1], "100.00 В");  // 57.735 x sqrt 3
    EXPECT_EQ(p.rtabAC->Cells[3][1], "57.74 В");
    EXPECT_EQ(p.rtabAC->Cells[5][1], "5.00 А");
    EXPECT_EQ(p.rtabAC->Cells[2][2], "110.00 кВ");
    EXPECT_EQ(p.rtabAC->Cells[3][2], "63.51 кВ");
    EXPECT_EQ(p.rtabAC->Cells[5][2], "0.60 кА");
    EXPECT_EQ(p.rtabInputs->Cells[0][TFormReportConfig::inMark], "+");
    EXPECT_EQ(p.rtabInputs->Cells[0][TFormReportConfig::inState], "1");
    EXPECT_EQ(p.rtabInputs->Cells[0][TFormReportConfig::inAction], "Остановка режима");
    EXPECT_EQ(p.rtabInputs->Cells[3][TFormReportConfig::inFixation],
              FitToWidth("№3: Пуск МТЗ очень длинное имя", 13));
    EXPECT_EQ(p.rtabOutputs->Cells[1][TFormReportConfig::outMode], "АВх №1       ");
    EXPECT_EQ(p.rtabOutputs->Cells[1][TFormReportConfig::outTime], "    0.0500 c");
    EXPECT_EQ(p.rtabOutputs->Cells[0][TFormReportConfig::outStart], "0");

    const auto texts = AllTexts(pages);
    EXPECT_FALSE(Has(texts, "Комментарий:"));  // no comment: no band
    // Either text may occur alone; only both together would mean that the trip table was printed.
    EXPECT_FALSE(Has(texts, "Бинарные входы:") && Has(texts, "Время срабатывания"));
    EXPECT_TRUE(Has(texts, "Постоянный ток:"));
    EXPECT_EQ(p.rbandBinarTrip, nullptr);

    AddConfigReport(config, nullptr, "(Дистанционная защита)", pages, false);
    // Leaves just the page made without the direct-current part, so the texts below cannot come
    // from the first one.
    pages.erase(pages.begin());
    const auto withoutDC = AllTexts(pages);
    EXPECT_FALSE(Has(withoutDC, "Постоянный ток:"));
    EXPECT_FALSE(Has(withoutDC, "Uном"));
    EXPECT_TRUE(Has(withoutDC, "Uном. ф"));
}

TEST(CalibrationReport, PrintsTheRecordAndEndsItsSheet) {
    ClockScope clock(kStamp);
    TCalibration cal;
    SetDefaultCalibration(cal);
    // Ten characters longer than the 50 that the label keeps.
    cal.CalibratorName = std::string(60, 'N');
    cal.KUa = 1.0003;
    cal.MIa = 2.5;
    cal.F = 50;
    // The last of the eight outputs, to show that the table reaches its final row.
    cal.TimeTripOut[7] = 4.8;
    TReportPages pages;
    // Passes the record explicitly, so the expected numbers do not depend on any stored
    // calibration.
    AddCalibrationReport(nullptr, pages, cal);
    AddConfigReport(SampleConfig(), nullptr, "(Независимый источник)", pages, true);
    auto& p = static_cast<TFormReportCalibr&>(*pages[0]);
    EXPECT_EQ(p.rlbNameRegim->Text, "\"Калибровка\"");
    EXPECT_FALSE(p.rlbNameModul->Visible);
    EXPECT_EQ(p.rbandBinarTrip, nullptr);
    EXPECT_EQ(p.rlbNameCalibr->Text, std::string(50, 'N'));
    EXPECT_EQ(p.rlbF->Text, "50.00 Гц");
    EXPECT_EQ(p.rtabACCoefficients->Cells[0][1], "1.00030");
    EXPECT_EQ(p.rtabACSignal->Cells[3][1], "2.50 А");
    EXPECT_EQ(p.rtabOutputs->Cells[7][1], "4.80");

    const TPreparedReport prepared = PrepareProtocol(pages);
    // Both pages are added without a break between them here, so the calibration page itself must
    // end its sheet.
    ASSERT_EQ(prepared.Pages.size(), 2u);  // the configuration starts a new sheet
    EXPECT_TRUE(Has(prepared.Pages[0].Texts(), "Проверяющий:"));
    EXPECT_TRUE(Has(prepared.Pages[1].Texts(), "\"Конфигурация\""));
    EXPECT_FALSE(Has(prepared.Pages[1].Texts(), "DUZU - протокол проверки"));
}

TEST(ReportDates, FormatDaysAndTimeOfDay) {
    EXPECT_EQ(FormatDateTimeText(kStamp), "05.03.2024 14:07:09");
    EXPECT_EQ(FormatDateText(kStamp), "05.03.2024");
    // 0.4 seconds before day 2, which is 1 January 1900. Rounding to whole seconds has to carry
    // into the date; cutting off the fraction would print 31.12.1899 23:59:59.
    EXPECT_EQ(FormatDateTimeText(2 - 0.4 / 86400), "01.01.1900 00:00:00");
    // Day 0 of the date type is 30 December 1899.
    EXPECT_EQ(FormatDateText(0), "30.12.1899");
}

/*
 * Builds the bands and labels a protocol page starts with, fills in its comment, date stamp and
 * binary-input table, and turns TDateTime values into text. The TFormReport constructor adds the
 * bands in print order and keeps plain pointers to bands and items for later filling; the report
 * owns them, so a pointer is good only while its band stays in the report. Both text formats go
 * through Split, and the stamp takes its time from the replaceable ReportClock.
 */
#include "testsys/shell/report/ReportPage.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "graphlib/core/CivilDate.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"

// ---- date and time --------------------------------------------------------------------------

namespace {

struct Parts {
    int year;
    unsigned month, day;
    int hour, minute, second;
};

Parts Split(TDateTime t) {
    // NaN, infinities and values more than 3000000 days from zero count as day 0, which keeps the
    // rounded seconds within long long.
    if (!std::isfinite(t) || std::fabs(t) > 3e6) t = 0;
    // Whole seconds, rounded, so that 23:59:59.6 becomes the next day's 00:00:00.
    const long long secs = std::llround(t * 86400.0);
    long long days = secs / 86400, rest = secs % 86400;
    // Division truncates towards zero, so times before day 0 borrow a day: -0.25 is -21600
    // seconds, which becomes day -1 and 64800 seconds, 18:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Parts p{};
    int64_t year = 0;
    CivilFromDays(days + kDateTimeEpochDays, year, p.month, p.day);
    p.year = static_cast<int>(year);
    p.hour = static_cast<int>(rest / 3600);
    p.minute = static_cast<int>(rest / 60 % 60);
    p.second = static_cast<int>(rest % 60);
    return p;
}

}  // namespace

TDateTime CurrentDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int64_t days =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) -
        kDateTimeEpochDays;
    // Whole days plus the time of day as a fraction: 06:00 adds 21600 / 86400 = 0.25.
    return days + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

// StampDateTime asks this for the time, so another function installed here changes the stamp and
// nothing else.
std::function<TDateTime()> ReportClock = CurrentDateTime;

std::string FormatDateText(TDateTime t) {
    const Parts p = Split(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", p.day, p.month, p.year);
    return buf;
}

std::string FormatDateTimeText(TDateTime t) {
    const Parts p = Split(t);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                  p.minute, p.second);
    return buf;
}

// ---- the page base ---------------------------------------------------------------------------

TReportFont TFormReport::BaseFont(double size, bool bold, bool italic) {
    return {"Arial", size, bold, italic};
}

TReportFont TFormReport::TableFont(double size) {
    return {"Courier New", size, false, false};
}

TFormReport::TFormReport() {
    // 210 - 15 - 10 = 185 mm with the default sheet. Read once here: changing Page later does not
    // move the right-aligned labels.
    const double body = Page.BodyWidth();

    rbandHeader = &AddBand("rbandHeader", TBandKind::PageHeader, 6);
    rsysPage = &rbandHeader->AddLabel("rsysPage", 0, 0, "", BaseFont(8), TReportAlign::Right, body);
    rsysPage->PageNumber = true;

    rbandGeneralTitle = &AddBand("rbandGeneralTitle", TBandKind::PageHeader, 12);
    // Each report in a composite has this band, but only sheet 1 shows it.
    rbandGeneralTitle->FirstPageOnly = true;
    rlbTitle = &rbandGeneralTitle->AddLabel("rlbTitle", 0, 1, "DUZU - протокол проверки",
                                            BaseFont(14, true));
    rlbVer = &rbandGeneralTitle->AddLabel("rlbVer", 0, 3, "Ver. 3.1", BaseFont(8),
                                          TReportAlign::Right, body);

    rbandTitle = &AddBand("rbandTitle", TBandKind::Title, 9);
    rbandTitle->FrameTop = rbandTitle->FrameBottom = true;
    rlbNameRegim = &rbandTitle->AddLabel("rlbNameRegim", 1, 2, "", BaseFont(12, true));
    rlbNameModul = &rbandTitle->AddLabel("rlbNameModul", 0, 2.6, "", BaseFont(10));
    // The Left of 0 above is not the final place: the label starts 3 mm after the end of the
    // rlbNameRegim text, so a longer name pushes it right.
    rlbNameModul->AnchorRightOf = "rlbNameRegim";
    rlbNameModul->AnchorGap = 3;
    rlbDateTime = &rbandTitle->AddLabel("rlbDateTime", 0, 2.6, "", BaseFont(10),
                                        TReportAlign::Right, body - 1);

    // A child of rbandTitle by its position, so it stays on the title's sheet; a band added
    // between them could change its parent.
    rbandComent = &AddBand("rbandComent", TBandKind::Child, 6);
    rlbComent =
        &rbandComent->AddLabel("rlbComent", 1, 1.5, "Комментарий:", BaseFont(10, true, true));
    // 10 pixels of the form to the right of the label's end.
    rmComent = &rbandComent->AddMemo("rmComent", 0, 1.5, 150, BaseFont(10));
    rmComent->AnchorRightOf = "rlbComent";
    rmComent->AnchorGap = 2.6;
    rbandComent->Height = 7;

    // Parent of the binary-input band below, which prints only if this one does.
    rbandDetail = &AddBand("rbandDetail", TBandKind::Detail, 2);

    rbandBinarTrip = &AddBand("rbandBinarTrip", TBandKind::Child, 0);
    rlbLBI = &rbandBinarTrip->AddLabel("rlbLBI", 1, 2, "Бинарные входы:", BaseFont(10, true, true));
    // The column order must match the bi... indices used to fill the cells.
    rtabBinaryInputs = &rbandBinarTrip->AddTable("rtabBinaryInputs", 6, 7.5,
                                                 {{8, TReportAlign::Center, "№"},
                                                  {6, TReportAlign::Center, ""},
                                                  {10, TReportAlign::Center, ""},
                                                  {40, TReportAlign::Left, "Наименование"},
                                                  {42, TReportAlign::Right, "Время срабатывания"}},
                                                 8, 4.5, TableFont());
    for (size_t i = 0; i < 8; ++i) rtabBinaryInputs->Cell(i, biNumber) = std::to_string(i + 1);
    rbandBinarTrip->Height = rtabBinaryInputs->ExtentHeight() + 2;
}

// No comment hides the band, caption included. A comment that is present but has no lines still
// leaves the band enabled, and a later call with a comment brings a hidden band back.
void TFormReport::SetComment(TReportComment comment) {
    if (!comment) {
        rbandComent->Enabled = false;
        return;
    }
    rbandComent->Enabled = true;
    rmComent->Lines = *comment;
}

void TFormReport::StampDateTime() {
    rlbDateTime->Text = FormatDateTimeText(ReportClock());
}

void TFormReport::RemoveBinaryInputBand() {
    RemoveBand("rbandBinarTrip");
    // The band's items are freed with it, so the pointers are cleared; FillReportBinaryInputs
    // tests rtabBinaryInputs to skip a page without the table.
    rbandBinarTrip = nullptr;
    rlbLBI = nullptr;
    rtabBinaryInputs = nullptr;
}

void FillReportBinaryInputs(TFormReport& report, const TConfigGeneral& config,
                            const TTripContact* trips) {
    if (!report.rtabBinaryInputs) return;
    TReportItem& table = *report.rtabBinaryInputs;
    for (size_t i = 0; i < 8; ++i) {
        const TContact& in = config.BinaryIn[i];
        table.Cell(i, TFormReport::biMark) = in.Enabled ? "+" : "";
        table.Cell(i, TFormReport::biName) = FitToWidth(in.Name, 13);
        // Fresh for each input and always written below, so refilling the table leaves no old
        // values. Without trips both cells are blank; with trips, an input that never tripped
        // shows a count of 0 and a blank time.
        std::string count, time;
        if (trips) {
            const TTripList& list = trips->TripsIn[i];
            count = std::to_string(list.size());
            // Only the first entry's time is shown, however many the count reports.
            if (!list.empty()) time = FormatFloatWidth(list.front().RelTime, 10, 3);
        }
        table.Cell(i, TFormReport::biCount) = count;
        table.Cell(i, TFormReport::biTime) = time;
    }
}

/*
 * Lays out the configuration sheet and fills it from a test object's configuration. The
 * constructor places captions, row names and row numbers at fixed positions. AddConfigReport
 * writes the values into the same rows by index, converts nominal values between phase and line
 * voltage and to kilo-units, and moves the finished page into the list. Inputs and outputs share
 * ContactReferenceText for the text that depends on a contact's mode.
 */
#include "testsys/shell/report/ReportConfig.h"

#include <cmath>

namespace {

// Ratio of line to phase voltage in a three-phase system: a phase value of 57.735 V gives a line
// value of 100.00 V.
constexpr double kSqrt3 = 1.7320508075688772;

// The unit is appended as it stands, so callers pass it with its leading space.
std::string Value(double x, const char* unit) {
    return FormatFixed(x, 2) + unit;
}

}  // namespace

TFormReportConfig::TFormReportConfig() {
    rlbNameRegim->Text = "\"Конфигурация\"";
    RemoveBinaryInputBand();
    rbandDetail->NewPageAfter = true;

    TReportBand& d = *rbandDetail;
    const TReportFont label = BaseFont(10), head = BaseFont(10, true, true), value = TableFont(10);
    d.AddLabel("rlbLStation", 1, 2, "Станция / подстанция", label);
    d.AddLabel("rlbLFider", 1, 7, "Присоединение", label);
    d.AddLabel("rlbLDevice", 1, 12, "Устройство", label);
    rlbStation = &d.AddLabel("rlbStation", 50, 2, "", value);
    rlbFider = &d.AddLabel("rlbFider", 50, 7, "", value);
    rlbDevice = &d.AddLabel("rlbDevice", 50, 12, "", value);

    d.AddLabel("rlbAC", 1, 19, "Переменный ток:", head);
    rtabAC = &d.AddTable("rtabAC", 6, 25,
                         {{22, TReportAlign::Left, ""},
                          {30, TReportAlign::Right, ""},
                          {30, TReportAlign::Right, ""}},
                         6, 5, TableFont(10));
    rtabAC->ShowHeader = false;
    // The order of these names fixes the row indices that AddConfigReport writes to; moving a name
    // without moving its value would mislabel the numbers.
    const char* acNames[] = {"fном", "Umax ф", "Uном. л", "Uном. ф", "Imax", "Iном"};
    for (size_t i = 0; i < 6; ++i) rtabAC->Cell(i, 0) = acNames[i];

    // The heading is kept in a member, unlike the other headings, because it has to be hidden
    // together with its table when there is no DC.
    rlbDC = &d.AddLabel("rlbDC", 110, 19, "Постоянный ток:", head);
    rtabDC = &d.AddTable("rtabDC", 115, 25,
                         {{18, TReportAlign::Left, ""}, {30, TReportAlign::Right, ""}}, 4, 5,
                         TableFont(10));
    rtabDC->ShowHeader = false;
    const char* dcNames[] = {"Umax", "Uном", "Imax", "Iном"};
    for (size_t i = 0; i < 4; ++i) rtabDC->Cell(i, 0) = dcNames[i];

    d.AddLabel("rlbBI", 1, 58, "Бинарные входы:", head);
    // The header row counts in the height: 64 + 9 * 4.5 = 104.5 mm, which leaves room above the
    // outputs heading at 108. Adding a row or raising the row height means moving the outputs
    // block down.
    rtabInputs = &d.AddTable("rtabInputs", 6, 64,
                             {{8, TReportAlign::Center, "№"},
                              {6, TReportAlign::Center, ""},
                              {36, TReportAlign::Left, "Наименование"},
                              {22, TReportAlign::Center, "Положение"},
                              {40, TReportAlign::Left, "Фиксация времени"},
                              {52, TReportAlign::Left, "Режим"}},
                             8, 4.5, TableFont(9));
    d.AddLabel("rlbBO", 1, 108, "Бинарные выходы:", head);
    rtabOutputs = &d.AddTable("rtabOutputs", 6, 114,
                              {{8, TReportAlign::Center, "№"},
                               {6, TReportAlign::Center, ""},
                               {36, TReportAlign::Left, "Наименование"},
                               {22, TReportAlign::Center, "Старт"},
                               {40, TReportAlign::Left, "Режим"},
                               {30, TReportAlign::Right, "Время"}},
                              8, 4.5, TableFont(9));
    for (size_t i = 0; i < 8; ++i) {
        rtabInputs->Cell(i, inNumber) = std::to_string(i + 1);
        rtabOutputs->Cell(i, outNumber) = std::to_string(i + 1);
    }
}

std::string ContactReferenceText(const TConfigGeneral& config, int32_t mode, double value) {
    // lround has no usable result for NaN or infinity, so these become -1, which names no input
    // and prints as number 0.
    const long k = std::isfinite(value) ? std::lround(value) : -1;
    switch (mode) {
        case 0:
            return FormatFloatWidth(value, 10, 4) + " c";
        case 1: {
            // The stored index counts from zero and the printed number from one: value 2 prints
            // "№3: " and the name of BinaryIn[2]. An index outside 0..7 keeps its number but gets
            // an empty name, which avoids reading past the array.
            const std::string name =
                k >= 0 && k < 8 ? config.BinaryIn[static_cast<size_t>(k)].Name : "";
            return FitToWidth("№" + std::to_string(k + 1) + ": " + name, 13);
        }
        case 2:
            return FitToWidth("АВх №" + std::to_string(k + 1), 13);
        default:
            return "";
    }
}

std::string InputActionText(int32_t action) {
    switch (action) {
        case InputActionRecordTime:
            return "Фиксация времени";
        case InputActionStopRegime:
            return "Остановка режима";
        case InputActionStopDevice:
            return "Остановка устройства";
        case InputActionStartDevice:
            return "Запуск устройства";
        default:
            return "";
    }
}

void AddConfigReport(const TConfigGeneral& config, TReportComment comment,
                     const std::string& moduleName, TReportPages& reports, bool withDC) {
    auto page = std::make_unique<TFormReportConfig>();
    TFormReportConfig& p = *page;
    p.rlbNameModul->Text = moduleName;
    p.SetComment(comment);
    p.StampDateTime();
    p.rlbStation->Text = FitToWidth(config.NameStation, 59);
    p.rlbFider->Text = FitToWidth(config.NameFider, 59);
    p.rlbDevice->Text = FitToWidth(config.NameDevice, 59);

    TReportItem& ac = *p.rtabAC;
    // Column 2 is filled only for rows 2, 3 and 5, the nominal values that have a primary side; in
    // the other rows it stays blank.
    ac.Cell(0, 1) = Value(config.FreqNom, " Гц");
    ac.Cell(1, 1) = Value(config.RangeAC.URange.Max, " В");
    // The configured default is the phase voltage, so the line voltage of row 2 is derived from it
    // while row 3 prints it directly.
    ac.Cell(2, 1) = Value(config.RangeAC.URange.Default * kSqrt3, " В");
    ac.Cell(3, 1) = Value(config.RangeAC.URange.Default, " В");
    ac.Cell(4, 1) = Value(config.RangeAC.IRange.Max, " А");
    ac.Cell(5, 1) = Value(config.RangeAC.IRange.Default, " А");
    // The primary voltage is stored the other way round, as a line value in volts: 110000 prints
    // as 110.00 кВ here and as 63.51 кВ for the phase in the next row.
    ac.Cell(2, 2) = Value(config.UPrimNom / 1000, " кВ");
    ac.Cell(3, 2) = Value(config.UPrimNom / kSqrt3 / 1000, " кВ");
    ac.Cell(5, 2) = Value(config.IPrimNom / 1000, " кА");

    if (withDC) {
        TReportItem& dc = *p.rtabDC;
        dc.Cell(0, 1) = Value(config.RangeDC.URange.Max, " В");
        dc.Cell(1, 1) = Value(config.RangeDC.URange.Default, " В");
        dc.Cell(2, 1) = Value(config.RangeDC.IRange.Max, " А");
        dc.Cell(3, 1) = Value(config.RangeDC.IRange.Default, " А");
    } else {
        // Hiding leaves the other items where they are, since each has a fixed position; the
        // right-hand side of the sheet is just empty.
        p.rlbDC->Visible = false;
        p.rtabDC->Visible = false;
    }

    // One pass fills row i of both tables, so both contact arrays must hold at least eight
    // entries.
    for (size_t i = 0; i < 8; ++i) {
        const TContact& in = config.BinaryIn[i];
        TReportItem& t = *p.rtabInputs;
        t.Cell(i, TFormReportConfig::inMark) = in.Enabled ? "+" : "";
        t.Cell(i, TFormReportConfig::inName) = FitToWidth(in.Name, 13);
        t.Cell(i, TFormReportConfig::inState) = in.State != 0 ? "1" : "0";
        t.Cell(i, TFormReportConfig::inFixation) = ContactReferenceText(config, in.Mode, in.Value);
        t.Cell(i, TFormReportConfig::inAction) = InputActionText(in.Action);

        const TContact& out = config.BinaryOut[i];
        TReportItem& o = *p.rtabOutputs;
        o.Cell(i, TFormReportConfig::outMark) = out.Enabled ? "+" : "";
        o.Cell(i, TFormReportConfig::outName) = FitToWidth(out.Name, 13);
        o.Cell(i, TFormReportConfig::outStart) = out.State != 0 ? "1" : "0";
        // In mode 1 the value of an output also refers to a binary input, so the name printed
        // comes from BinaryIn, not from BinaryOut.
        o.Cell(i, TFormReportConfig::outMode) = ContactReferenceText(config, out.Mode, out.Value);
        o.Cell(i, TFormReportConfig::outTime) = FormatFloatWidth(out.Pulse, 10, 4) + " c";
    }
    reports.push_back(std::move(page));
}

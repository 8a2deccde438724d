#include "testsys/modules/relays/FormReportConfigOC.h"

namespace {

constexpr double kRow = 6;        // mm per table row
constexpr double kLeft = 2;       // the frame's left edge
constexpr double kWidth = 180;    // the frame's width
constexpr double kCaption = 5;    // captions inside the frame
constexpr double kValue = 62;     // values of the device rows
constexpr double kTextTop = 1.2;  // text top within a row

TReportFont Head() {
    return TFormReport::BaseFont(10, true, true);
}
TReportFont Text() {
    return TFormReport::BaseFont(10);
}
TReportFont Value() {
    return TFormReport::TableFont(10);
}

}  // namespace

TFormReportConfigOC::TFormReportConfigOC() {
    rlbNameRegim->Text = "\"Конфигурация\"";
    rlbNameModul->Text = "(Токовая защита)";
    rbandBinarTrip->Enabled = false;
    TReportBand& d = *rbandDetail;
    d.NewPageAfter = true;
    double y = 2;
    // A framed row of the table from y, `rows` rows high.
    const auto frame = [&](const std::string& name, double rows) {
        d.AddShape(name, kLeft, y, kWidth, rows * kRow);
    };
    const auto text = [&](const std::string& name, double x, double row, const std::string& t,
                          const TReportFont& font = Text()) {
        return &d.AddLabel(name, x, y + row * kRow + kTextTop, t, font);
    };
    const auto value = [&](const std::string& name, double x, double row) {
        return &d.AddLabel(name, x, y + row * kRow + kTextTop, "", Value());
    };

    d.AddLabel("rlbLDeviceHead", kLeft, y, std::string("Устройство") + ":", Head());
    y += kRow;
    frame("rshDevice", 3);
    text("rlbLStation", kCaption, 0, "Станция / подстанция");
    rlbStation = value("rlbStation", kValue, 0);
    text("rlbLFider", kCaption, 1, "Присоединение");
    rlbFider = value("rlbFider", kValue, 1);
    text("rlbLDevice", kCaption, 2, "Устройство");
    rlbDevice = value("rlbDevice", kValue, 2);
    y += 3 * kRow + 3;

    d.AddLabel("rlbLNominal", kLeft, y, std::string("Номинальные параметры") + ":", Head());
    y += kRow;
    frame("rshNominal", 1);
    const double q = kWidth / 4;
    text("rlbLFnom", kCaption, 0, "fном");
    rlbFnom = value("rlbFnom", kCaption + 14, 0);
    text("rlbLUnomL", kLeft + q + 3, 0, "Uном. л");
    rlbUnomL = value("rlbUnomL", kLeft + q + 20, 0);
    text("rlbLUnomF", kLeft + 2 * q + 3, 0, "Uном. ф");
    rlbUnomF = value("rlbUnomF", kLeft + 2 * q + 20, 0);
    text("rlbLInom", kLeft + 3 * q + 3, 0, "Iном");
    rlbInom = value("rlbInom", kLeft + 3 * q + 14, 0);
    y += kRow + 3;

    d.AddLabel("rlbLTol", kLeft, y, std::string("Погрешности") + ":", Head());
    y += kRow;
    frame("rshTol", 3);
    text("rlbLTolD", 40, 0, "D");
    text("rlbLTold", 100, 0, "d");
    text("rlbLTolI", kCaption, 1, "I");
    rlbTolIR = value("rlbTolIR", 30, 1);
    rlbTolIA = value("rlbTolIA", 90, 1);
    text("rlbLTolT", kCaption, 2, "T");
    rlbTolTR = value("rlbTolTR", 30, 2);
    rlbTolTA = value("rlbTolTA", 90, 2);
    y += 3 * kRow + 3;

    d.AddLabel("rlbLPre", kLeft, y, std::string("Доаварийный режим") + ":", Head());
    y += kRow;
    frame("rshPre", 1);
    text("rlbLPreI", kCaption, 0, "I");
    rlbPreI = value("rlbPreI", kCaption + 8, 0);
    text("rlbLPreAngleI", kLeft + 60, 0, "Угол I");
    rlbPreAngleI = value("rlbPreAngleI", kLeft + 78, 0);
    text("rlbLPreTime", kLeft + 120, 0, "Длительность");
    rlbPreTime = value("rlbPreTime", kLeft + 148, 0);
    y += kRow + 2;
    d.Height = y;
}

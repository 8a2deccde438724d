#include "testsys/modules/relays/FormReportConfigDiff.h"

namespace {

constexpr double kRow = 6;        // mm per table row
constexpr double kLeft = 2;       // the frames' left edge
constexpr double kWidth = 180;    // the frames' width
constexpr double kCaption = 5;    // captions inside a frame
constexpr double kValue = 62;     // values of the first column
constexpr double kTextTop = 1.2;  // text top within a row
constexpr double kThird = kWidth / 3;

TReportFont Head() {
    return TFormReport::BaseFont(10, true, true);
}
TReportFont Text() {
    return TFormReport::BaseFont(10);
}
TReportFont Value() {
    return TFormReport::TableFont(10);
}

std::string Colon(const char* text) {
    return std::string(text) + ":";
}

}  // namespace

TFormReportConfigDiff::TFormReportConfigDiff() {
    rlbNameRegim->Text = "\"Конфигурация\"";
    rlbNameModul->Text = "(Дифференциальные реле)";
    rbandBinarTrip->Enabled = false;
    TReportBand& d = *rbandDetail;
    d.NewPageAfter = true;
    double y = 2;
    const auto head = [&](const std::string& name, const std::string& text) {
        d.AddLabel(name, kLeft, y, text, Head());
        y += kRow;
    };
    const auto frame = [&](const std::string& name, double rows) {
        d.AddShape(name, kLeft, y, kWidth, rows * kRow);
    };
    const auto text = [&](const std::string& name, double x, double row, const std::string& t) {
        return &d.AddLabel(name, x, y + row * kRow + kTextTop, t, Text());
    };
    const auto value = [&](const std::string& name, double x, double row) {
        return &d.AddLabel(name, x, y + row * kRow + kTextTop, "", Value());
    };

    head("rlbCoord", Colon("Устройство"));
    frame("rshDevice", 3);
    text("rlbLStation", kCaption, 0, "Станция / подстанция");
    rlbStation = value("rlbStation", kValue, 0);
    text("rlbLFider", kCaption, 1, "Присоединение");
    rlbFider = value("rlbFider", kValue, 1);
    text("rlbLDevice", kCaption, 2, "Устройство");
    rlbDevice = value("rlbDevice", kValue, 2);
    y += 3 * kRow + 3;

    head("rlbGeneralH", Colon("Общие характеристики реле"));
    frame("rshRele", 4);
    text("rlbNTypRele", kCaption, 0, "Тип реле");
    rlbTypRele = value("rlbTypRele", kValue, 0);
    text("rlbNNoteRele", kCaption, 1, "Обозначение");
    rlbNoteRele = value("rlbNoteRele", kValue, 1);
    text("rlbNLocationRele", kCaption, 2, "Размещение");
    rlbLocationRele = value("rlbLocationRele", kValue, 2);
    text("rlbNNomValue", kCaption, 3, "Номинальный параметр");
    rlbNomValue = value("rlbNomValue", kValue, 3);
    y += 4 * kRow + 3;

    head("rlbConnect", Colon("Присоединение реле"));
    frame("rshConnect", 2);
    const double half = kWidth / 2;
    text("rlbNConectI1", kCaption, 0, "Плечо 1");
    rlbConectI1 = value("rlbConectI1", kCaption + 40, 0);
    text("rlbNConectI2", kLeft + half + 3, 0, "Плечо 2");
    rlbConectI2 = value("rlbConectI2", kLeft + half + 40, 0);
    text("rlbNNumberContact", kCaption, 1, "Номер контакта");
    rlbNumberContact = value("rlbNumberContact", kCaption + 40, 1);
    text("rlbNfNom", kLeft + half + 3, 1, "fном, Гц");
    rlbfNom = value("rlbfNom", kLeft + half + 40, 1);
    y += 2 * kRow + 3;

    head("rlbTolRele", Colon("Погрешности реле"));
    frame("rshTol", 3);
    const char* const groups[3] = {"По току", "По времени", "По току высших гармоник"};
    const char* const names[3] = {"rlbTolForI", "rlbTolForT", "rlbTolForHarmonic"};
    const char* const absUnits[3] = {", A", ", c", ", A"};
    TReportItem** rel[3] = {&rlbTolRI, &rlbTolRT, &rlbTolRIH};
    TReportItem** abs[3] = {&rlbTolAI, &rlbTolAT, &rlbTolAIH};
    for (int g = 0; g < 3; ++g) {
        const double x = kLeft + g * kThird;
        text(names[g], x + 3, 0, groups[g]);
        text(std::string(names[g]) + "R", x + 3, 1, "Относительная, %");
        *rel[g] = value(std::string(names[g]) + "RV", x + 38, 1);
        text(std::string(names[g]) + "A", x + 3, 2, std::string("Абсолютная") + absUnits[g]);
        *abs[g] = value(std::string(names[g]) + "AV", x + 38, 2);
    }
    y += 3 * kRow + 3;

    head("rlbUstRele", "Уставки реле:");
    frame("rshUst", 3);
    text("rlbUstIDiff", kCaption, 0, "По дифференциальному току");
    text("rlbUstTTrip", kLeft + half + 3, 0, "По времени срабатывания");
    text("rlbIDiff1", kCaption, 1, "Iдиф >, о.е");
    rlbIdiffmin = value("rlbIdiffmin", kCaption + 40, 1);
    text("rlbIDiff2", kCaption, 2, "Iдиф >>, о.е");
    rlbIdiffmax = value("rlbIdiffmax", kCaption + 40, 2);
    text("rlbTDiff1", kLeft + half + 3, 1, "tдиф >, сек");
    rlbTdiffmin = value("rlbTdiffmin", kLeft + half + 40, 1);
    text("rlbTDiff2", kLeft + half + 3, 2, "tдиф >>, сек");
    rlbTdiffmax = value("rlbTdiffmax", kLeft + half + 40, 2);
    y += 3 * kRow + 3;

    head("rlbTypHG", Colon("Тип характеристики торможения"));
    frame("rshTypH", 1);
    text("rlbLTypH", kCaption, 0, "Iг");
    rlbTypH = value("rlbTypH", kCaption + 14, 0);
    text("rlbLD", kLeft + half + 3, 0, "d");
    rlbD = value("rlbD", kLeft + half + 14, 0);
    y += kRow + 3;

    head("rlbAngleI2I1", Colon("Угол смещения I2 относительно I1"));
    frame("rshAngle", 1);
    text("rlbLAngle", kCaption, 0, "a, °");
    rlbAngleI2vI1 = value("rlbAngleI2vI1", kCaption + 14, 0);
    y += kRow + 2;
    d.Height = y;
}

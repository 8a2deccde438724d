/*
 * Lays out a report page wholly in its constructor, as six headed sections going down the detail
 * band. The local lambdas place labels at a shared running height y in millimetres; head and pair
 * move y on, while caption and value leave it, so the constructor steps it once a row is full.
 * Captions get their text here; value labels start empty, and their addresses are kept in the
 * public members.
 */
#include "testsys/modules/synchro/FormReportConfigSyn.h"

namespace {

constexpr double kRow = 5.5;     // mm between rows
constexpr double kCaption = 8;   // left edge of the row captions
constexpr double kValue1 = 62;   // first value column
constexpr double kValue2 = 122;  // second value column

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

TFormReportConfigSyn::TFormReportConfigSyn() {
    rlbNameRegim->Text = "\"Конфигурация\"";
    rlbNameModul->Text = "(Синхронизатор)";
    rbandBinarTrip->Enabled = false;
    TReportBand& d = *rbandDetail;
    d.NewPageAfter = true;
    double y = 2;
    // A heading takes 6 mm, half a millimetre more than a row: the first, at y = 2, puts its first
    // row at 8.
    const auto head = [&](const std::string& name, const std::string& text) {
        d.AddLabel(name, 1, y, text, Head());
        y += kRow + 0.5;
    };
    const auto caption = [&](const std::string& name, double x, const std::string& text) {
        d.AddLabel(name, x, y, text, Text());
    };
    // Zero width gives a left-aligned label at x, a positive one a right-aligned box that keeps
    // figures flush. The members keep the returned item's address, so the band must not move its
    // items as more are added.
    const auto value = [&](const std::string& name, double x, double width = 0) {
        return &d.AddLabel(name, x, y, "", Value(),
                           width > 0 ? TReportAlign::Right : TReportAlign::Left, width);
    };

    head("rlbCoord", "Устройство:");
    caption("rlbLStation", kCaption, "Станция / подстанция");
    rlbStation = value("rlbStation", kValue1);
    y += kRow;
    caption("rlbLFider", kCaption, "Присоединение");
    rlbFider = value("rlbFider", kValue1);
    y += kRow;
    caption("rlbLDevice", kCaption, "Устройство");
    rlbDevice = value("rlbDevice", kValue1);
    y += kRow + 2;

    head("rlbAC", "Переменный ток:");
    caption("rlbRegimLI", kCaption, "Umax ф, В");
    rlbUmaxf = value("rlbUmaxf", kCaption + 25);
    caption("QRLabel5", kValue1, "Imax, А");
    rlbImax = value("rlbImax", kValue1 + 25);
    y += kRow + 2;

    head("rlbNomParam", "Номинальные параметры:");
    caption("QRLabel2", kCaption, "fном, Гц");
    rlbfNom = value("rlbfNom", kCaption + 25);
    caption("QRLabel8", kValue1, "Uном, В");
    rlbUNom = value("rlbUNom", kValue1 + 25);
    y += kRow + 2;

    head("rlbConnect", "Подсоединение синхронизатора:");
    caption("rlbUInSys1", kValue1, "Система 1");
    caption("rlbUInSys2", kValue2, "Система 2");
    y += kRow;
    caption("rlbUIn", kCaption, "Входы напряжения");
    rlbUSys1 = value("rlbUSys1", kValue1);
    rlbUSys2 = value("rlbUSys2", kValue2);
    y += kRow;
    rlbUSys1_2 = value("rlbUSys1_2", kValue1);
    rlbUSys2_2 = value("rlbUSys2_2", kValue2);
    y += kRow;
    caption("rlbBIn", kCaption, "Бинарные входы");
    // These three arrays run in parallel, so an input needs its entry at the same index in each.
    // Pointers to the members let the loop assign them.
    TReportItem** inputs[5] = {&rlbUH, &rlbUL, &rlbfH, &rlbfL, &rlbQ};
    const char* const names[5] = {"U >", "U <", "f >", "f <", "Q"};
    const char* const items[5] = {"rlbUH", "rlbUL", "rlbfH", "rlbfL", "rlbQ"};
    for (int k = 0; k < 5; ++k) {
        // Steps of 20 mm put the captions at 62 to 142; with 9 mm more, the last value starts at
        // 151.
        const double x = kValue1 + 20 * k;
        caption(std::string("rlbL") + items[k], x, names[k]);
        *inputs[k] = value(items[k], x + 9);
    }
    y += kRow;
    caption("rlbBOut", kCaption, "Бинарные выходы");
    caption("rlbPusk", kValue1, "Запуск");
    rlbStart = value("rlbStart", kValue1 + 20);
    caption("rlbSkyd", kValue2, "Сброс");
    rlbDown = value("rlbDown", kValue2 + 20);
    y += kRow + 2;

    head("rlbParam", "Параметры окна синхронизации:");
    // Fills one whole row and sets the members passed as v1 and v2. The value boxes start at 96
    // and 156 and are 18 wide, so the first ends at 114, clear of the second caption at 122.
    const auto pair = [&](const std::string& groupName, const std::string& group,
                          const std::string& c1, const std::string& c2, const std::string& n1,
                          const std::string& n2, TReportItem*& v1, TReportItem*& v2) {
        caption(groupName, kCaption, group);
        caption(n1 + "Caption", kValue1, c1);
        v1 = value(n1, kValue1 + 34, 18);
        caption(n2 + "Caption", kValue2, c2);
        v2 = value(n2, kValue2 + 34, 18);
        y += kRow;
    };
    pair("rlbU", "Напряжение", "dUmin, В", "dUmax, В", "rlbdUmin", "rlbdUmax", rlbdUmin, rlbdUmax);
    pair("rlbF", "Частота", "dfmin, Гц", "dfmax, Гц", "rlbdfMin", "rlbdfMax", rlbdfMin, rlbdfMax);
    // This row has a single value, so it is built by hand with the offset and width of pair to
    // stay in the same column.
    caption("rlbAngleOn", kCaption, "Угол включения, °");
    rlbAngleTrip = value("rlbAngleTrip", kValue1 + 34, 18);
    y += kRow;
    pair("rlbZonaN", "Зона нечувствительности", "dfmin, Гц", "dfmax, Гц", "rlbDdfMin", "rlbDdfMax",
         rlbDdfMin, rlbDdfMax);
    pair("rlbTolU", "Погрешности по напряжению", "Относительная, %", "Абсолютная, В", "rlbTolRU",
         "rlbTolAU", rlbTolRU, rlbTolAU);
    pair("rlbTolF", "Погрешности по частоте", "Относительная, %", "Абсолютная, Гц", "rlbTolRF",
         "rlbTolAF", rlbTolRF, rlbTolAF);
    pair("rlbTolAngle", "Погрешности по углу", "Относительная, %", "Абсолютная, °", "rlbTolRAngle",
         "rlbTolAAngle", rlbTolRAngle, rlbTolAAngle);
    // The last pair has already moved y on by a row, so only the gap between sections is added.
    y += 2;

    head("rlbUmovy", "Условия синхронизации:");
    caption("rlbSys1", kValue1, "Система 1");
    caption("rlbSys2", kValue2, "Система 2");
    y += kRow;
    caption("rlbChFaz1", kCaption, "Чередование фаз");
    rlbABCSys1 = value("rlbABCSys1", kValue1);
    rlbABCSys2 = value("rlbABCSys2", kValue2);
    y += kRow;
    caption("rlbUmU1", kCaption, "Напряжение");
    rlbNUSys1 = value("rlbNUSys1", kValue1);
    rlbNUSys2 = value("rlbNUSys2", kValue2);
    y += kRow;
    caption("rlbTOn", kCaption, "T включения, c");
    rlbTtrip = value("rlbTtrip", kValue1);
    y += kRow;
    caption("rlbNShiftFaz", kCaption, "Сдвиг фаз, °");
    rlbShiftFaz = value("rlbShiftFaz", kValue1);
    y += kRow;
    caption("rlbOut", kCaption, "Выходной");
    // The x of 0 is not the final place: the anchor sets this word 1.2 mm after rlbOut, whatever
    // width that text takes.
    TReportItem& second = d.AddLabel("rlbNSygnal", 0, y, "сигнал", Text());
    second.AnchorRightOf = "rlbOut";
    second.AnchorGap = 1.2;
    rlbSygnal = value("rlbSygnal", kValue1);
}

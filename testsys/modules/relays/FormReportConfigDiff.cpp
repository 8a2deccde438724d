/*
 * Lays out one page in the constructor and keeps pointers to the value cells, which get no text
 * here, so that other code can fill them. A single TReportFrames object, f, works down the detail
 * band: each block is a heading, a frame of N rows, captions and values placed by horizontal
 * position and row number, then a Skip past those rows. The blocks depend on their order, because
 * each starts where the previous Skip left off. At the end the position reached becomes the band's
 * height.
 */
#include "testsys/modules/relays/FormReportConfigDiff.h"

#include "testsys/modules/relays/RelayReportParts.h"

namespace {

// The conversion to std::string has to come first, since two C strings cannot be joined with +.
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
    TReportFrames f(d);
    using F = TReportFrames;
    const double third = F::kWidth / 3;
    f.DeviceRows("rlbCoord", rlbStation, rlbFider, rlbDevice);

    f.Head("rlbGeneralH", Colon("Общие характеристики реле"));
    f.Frame("rshRele", 4);
    f.Text("rlbNTypRele", F::kCaption, 0, "Тип реле");
    rlbTypRele = f.Value("rlbTypRele", F::kValue, 0);
    f.Text("rlbNNoteRele", F::kCaption, 1, "Обозначение");
    rlbNoteRele = f.Value("rlbNoteRele", F::kValue, 1);
    f.Text("rlbNLocationRele", F::kCaption, 2, "Размещение");
    rlbLocationRele = f.Value("rlbLocationRele", F::kValue, 2);
    f.Text("rlbNNomValue", F::kCaption, 3, "Номинальный параметр");
    rlbNomValue = f.Value("rlbNomValue", F::kValue, 3);
    // In each block the first argument of Skip repeats the row count given to Frame. Change both
    // together when adding a row, or the next heading no longer starts just below the frame.
    f.Skip(4, 3);

    f.Head("rlbConnect", Colon("Присоединение реле"));
    f.Frame("rshConnect", 2);
    const double half = F::kWidth / 2;
    f.Text("rlbNConectI1", F::kCaption, 0, "Плечо 1");
    rlbConectI1 = f.Value("rlbConectI1", F::kCaption + 40, 0);
    f.Text("rlbNConectI2", F::kLeft + half + 3, 0, "Плечо 2");
    rlbConectI2 = f.Value("rlbConectI2", F::kLeft + half + 40, 0);
    f.Text("rlbNNumberContact", F::kCaption, 1, "Номер контакта");
    rlbNumberContact = f.Value("rlbNumberContact", F::kCaption + 40, 1);
    f.Text("rlbNfNom", F::kLeft + half + 3, 1, "fном, Гц");
    rlbfNom = f.Value("rlbfNom", F::kLeft + half + 40, 1);
    f.Skip(2, 3);

    f.Head("rlbTolRele", Colon("Погрешности реле"));
    f.Frame("rshTol", 3);
    const char* const groups[3] = {"По току", "По времени", "По току высших гармоник"};
    const char* const names[3] = {"rlbTolForI", "rlbTolForT", "rlbTolForHarmonic"};
    const char* const absUnits[3] = {", A", ", c", ", A"};
    // These arrays hold the addresses of the pointer members, so the loop below sets the members
    // themselves. Entry g of each array belongs to the same group.
    TReportItem** rel[3] = {&rlbTolRI, &rlbTolRT, &rlbTolRIH};
    TReportItem** abs[3] = {&rlbTolAI, &rlbTolAT, &rlbTolAIH};
    for (int g = 0; g < 3; ++g) {
        // Each group takes a third of the width. For g = 1 the column starts at kLeft + kWidth / 3
        // and its items are named rlbTolForT, rlbTolForTR, rlbTolForTRV, rlbTolForTA and
        // rlbTolForTAV.
        const double x = F::kLeft + g * third;
        f.Text(names[g], x + 3, 0, groups[g]);
        f.Text(std::string(names[g]) + "R", x + 3, 1, "Относительная, %");
        *rel[g] = f.Value(std::string(names[g]) + "RV", x + 38, 1);
        f.Text(std::string(names[g]) + "A", x + 3, 2, std::string("Абсолютная") + absUnits[g]);
        *abs[g] = f.Value(std::string(names[g]) + "AV", x + 38, 2);
    }
    f.Skip(3, 3);

    f.Head("rlbUstRele", "Уставки реле:");
    f.Frame("rshUst", 3);
    f.Text("rlbUstIDiff", F::kCaption, 0, "По дифференциальному току");
    f.Text("rlbUstTTrip", F::kLeft + half + 3, 0, "По времени срабатывания");
    f.Text("rlbIDiff1", F::kCaption, 1, "Iдиф >, о.е");
    rlbIdiffmin = f.Value("rlbIdiffmin", F::kCaption + 40, 1);
    f.Text("rlbIDiff2", F::kCaption, 2, "Iдиф >>, о.е");
    rlbIdiffmax = f.Value("rlbIdiffmax", F::kCaption + 40, 2);
    f.Text("rlbTDiff1", F::kLeft + half + 3, 1, "tдиф >, сек");
    rlbTdiffmin = f.Value("rlbTdiffmin", F::kLeft + half + 40, 1);
    f.Text("rlbTDiff2", F::kLeft + half + 3, 2, "tдиф >>, сек");
    rlbTdiffmax = f.Value("rlbTdiffmax", F::kLeft + half + 40, 2);
    f.Skip(3, 3);

    f.Head("rlbTypHG", Colon("Тип характеристики торможения"));
    f.Frame("rshTypH", 1);
    f.Text("rlbLTypH", F::kCaption, 0, "Iг");
    rlbTypH = f.Value("rlbTypH", F::kCaption + 14, 0);
    f.Text("rlbLD", F::kLeft + half + 3, 0, "d");
    rlbD = f.Value("rlbD", F::kLeft + half + 14, 0);
    f.Skip(1, 3);

    f.Head("rlbAngleI2I1", Colon("Угол смещения I2 относительно I1"));
    f.Frame("rshAngle", 1);
    f.Text("rlbLAngle", F::kCaption, 0, "a, °");
    rlbAngleI2vI1 = f.Value("rlbAngleI2vI1", F::kCaption + 14, 0);
    f.Skip(1, 2);
    // Must stay after the last Skip, because the height is taken from where the layout ended.
    d.Height = f.Top;
}

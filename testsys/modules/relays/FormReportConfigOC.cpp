/*
 * Builds its page top to bottom in the constructor with one TReportFrames object on the detail
 * band. Each block draws a heading and a frame, places captions and empty values by row, then
 * skips past its rows. The value pointers are stored in members for whoever fills the page.
 */
#include "testsys/modules/relays/FormReportConfigOC.h"

#include "testsys/modules/relays/RelayReportParts.h"

TFormReportConfigOC::TFormReportConfigOC() {
    rlbNameRegim->Text = "\"Конфигурация\"";
    rlbNameModul->Text = "(Токовая защита)";
    rbandBinarTrip->Enabled = false;
    TReportBand& d = *rbandDetail;
    d.NewPageAfter = true;
    TReportFrames f(d);
    using F = TReportFrames;
    f.DeviceRows("rlbLDeviceHead", rlbStation, rlbFider, rlbDevice);

    f.Head("rlbLNominal", std::string("Номинальные параметры") + ":");
    f.Frame("rshNominal", 1);
    // Four caption and value pairs share the single row, pair n (0 to 3) starting at kLeft + n *
    // q.
    const double q = F::kWidth / 4;
    f.Text("rlbLFnom", F::kCaption, 0, "fном");
    rlbFnom = f.Value("rlbFnom", F::kCaption + 14, 0);
    f.Text("rlbLUnomL", F::kLeft + q + 3, 0, "Uном. л");
    rlbUnomL = f.Value("rlbUnomL", F::kLeft + q + 20, 0);
    f.Text("rlbLUnomF", F::kLeft + 2 * q + 3, 0, "Uном. ф");
    rlbUnomF = f.Value("rlbUnomF", F::kLeft + 2 * q + 20, 0);
    f.Text("rlbLInom", F::kLeft + 3 * q + 3, 0, "Iном");
    rlbInom = f.Value("rlbInom", F::kLeft + 3 * q + 14, 0);
    f.Skip(1, 3);

    f.Head("rlbLTol", std::string("Погрешности") + ":");
    f.Frame("rshTol", 3);
    // Row 0 holds only column headings: D stands over the R values that start at 30, d over the A
    // values that start at 90.
    f.Text("rlbLTolD", 40, 0, "D");
    f.Text("rlbLTold", 100, 0, "d");
    f.Text("rlbLTolI", F::kCaption, 1, "I");
    rlbTolIR = f.Value("rlbTolIR", 30, 1);
    rlbTolIA = f.Value("rlbTolIA", 90, 1);
    f.Text("rlbLTolT", F::kCaption, 2, "T");
    rlbTolTR = f.Value("rlbTolTR", 30, 2);
    rlbTolTA = f.Value("rlbTolTA", 90, 2);
    f.Skip(3, 3);

    f.Head("rlbLPre", std::string("Доаварийный режим") + ":");
    f.Frame("rshPre", 1);
    f.Text("rlbLPreI", F::kCaption, 0, "I");
    rlbPreI = f.Value("rlbPreI", F::kCaption + 8, 0);
    f.Text("rlbLPreAngleI", F::kLeft + 60, 0, "Угол I");
    rlbPreAngleI = f.Value("rlbPreAngleI", F::kLeft + 78, 0);
    f.Text("rlbLPreTime", F::kLeft + 120, 0, "Длительность");
    rlbPreTime = f.Value("rlbPreTime", F::kLeft + 148, 0);
    f.Skip(1, 2);
    // Taken after the last Skip, so the band ends where the blocks do.
    d.Height = f.Top;
}

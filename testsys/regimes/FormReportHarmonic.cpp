/*
 * Lays out the detail band of the harmonic page from top to bottom: frequency and modes, the six
 * outputs, the waveforms with their legends, then the component table. Positions below the
 * waveforms are derived from the picture height, so they move with it.
 */
#include "testsys/regimes/FormReportHarmonic.h"

#include <string>

TFormReportHarmonic::TFormReportHarmonic() {
    rlbNameRegim->Text = "\"Гармоники\"";
    const TReportFont caption = BaseFont(10, true, true);
    const TReportFont text = BaseFont(10);
    static const char* names[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    TReportBand& b = *rbandDetail;

    b.AddLabel("rlbCoord", 1, 2, "Координаты режима:", caption);
    b.AddLabel("rlbF", 10, 8, "f =", text);
    rlbFrequency = &b.AddLabel("rlbFrequency", 18, 8, "", text);
    b.AddLabel("rlbHeadU", 10, 14, "По напряжению", text);
    rlbModeU = &b.AddLabel("rlbModeU", 40, 14, "", text);
    b.AddLabel("rlbHeadI", 100, 14, "По току", text);
    rlbModeI = &b.AddLabel("rlbModeI", 130, 14, "", text);
    for (int i = 0; i < 6; ++i) {
        const double left = i < 3 ? 10 : 100;
        // Rows stand at 20, 25.5 and 31, voltages in the left column and currents in the right.
        const double top = 20 + (i % 3) * 5.5;
        // A std::string is needed here, since two character pointers cannot be joined with +.
        const std::string n = names[i];
        b.AddLabel("rlbName" + n, left, top, n, text);
        rlbAmpl[i] = &b.AddLabel("rlbAmpl" + n, left + 6, top, "", text, TReportAlign::Right, 24);
        rlbPhase[i] =
            &b.AddLabel("rlbPhase" + n, left + 31, top, "", text, TReportAlign::Right, 20);
        rlbSignal[i] = &b.AddLabel("rlbSignal" + n, left + 55, top, "", TableFont(9));
    }

    b.AddLabel("rlbOsc", 1, 39, "Осциллограммы режима:", caption);
    // With a picture of 320 by 200 the height is 88 * 200 / 320 = 55.
    const double pictureWidth = 88;
    const double pictureHeight =
        pictureWidth * kReportHarmonicPictureHeight / kReportHarmonicPictureWidth;
    for (int i = 0; i < 6; ++i) {
        // Legends stand in a row above their own picture: i = 5 gives 100 + 2 * 9 = 118. With a
        // height of 7 * 16 / 28 = 4 they end at 49, just above the pictures at 50.
        const double left = (i < 3 ? 10 : 100) + (i % 3) * 9;
        rimLegend[i] = &b.AddImage(std::string("rimLegend") + names[i], left, 45, 7,
                                   7.0 * kReportLegendHeight / kReportLegendWidth);
    }
    rimU = &b.AddImage("rimU", 2, 50, pictureWidth, pictureHeight);
    rimI = &b.AddImage("rimI", 96, 50, pictureWidth, pictureHeight);

    // For the height of 55 the table caption lands at 50 + 55 + 4 = 109.
    const double tableTop = 50 + pictureHeight + 4;
    b.AddLabel("rlbComposition", 1, tableTop, "Гармонический состав:", caption);
    const TReportFont table = TableFont(9);
    b.AddLabel("rlbColN", 10, tableTop + 6, "№", table);
    b.AddLabel("rlbColA", 26, tableTop + 6, "A, %", table);
    b.AddLabel("rlbColPhi", 42, tableTop + 6, "Phi, °", table);
    b.AddLabel("rlbColK", 58, tableTop + 6, "K, 1/c", table);
    rmComponents = &b.AddMemo("rmComponents", 10, tableTop + 11, 120, table);
    b.Height = tableTop + 13;
    rbandBinarTrip->NewPageAfter = true;
}

/*
 * Lays out the DC ramp page as two halves side by side, the start values and the values reached,
 * each with a caption, six values and a diagram. One loop builds both halves, and the speeds below
 * take their position from the diagram's height. Value labels start empty and are kept by half,
 * then by output.
 */
#include "testsys/regimes/FormReportGenDC.h"

TFormReportGenDC::TFormReportGenDC() {
    rlbNameRegim->Text = "\"Изменение координат\"";
    const TReportFont caption = BaseFont(10, true, true);
    const TReportFont text = BaseFont(10);
    static const char* names[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    static const char* captions[2] = {"Начальные координаты:", "Конечные координаты:"};
    const double pictureWidth = 88;
    // Keeps the picture's pixel proportions: 88 * 240 / 330 = 64. The double factor comes first,
    // so the integer sizes are not divided as integers.
    const double pictureHeight =
        pictureWidth * kReportGenDCPictureHeight / kReportGenDCPictureWidth;
    for (int k = 0; k < 2; ++k) {
        // The halves start at 1 and 95, so the pictures span 3 to 91 and 97 to 185.
        const double left = 1 + k * 94;
        const std::string suffix = std::to_string(k + 1);
        rbandDetail->AddLabel("rlbCaption" + suffix, left, 2, captions[k], caption);
        for (int i = 0; i < 6; ++i) {
            // Voltages take the left column and currents the right; i % 3 restarts the rows, so Ub
            // and Ib share top 13.5.
            const double x = left + 4 + (i < 3 ? 0 : 45);
            const double top = 8 + (i % 3) * 5.5;
            rbandDetail->AddLabel(std::string("rlbName") + names[i] + suffix, x, top, names[i],
                                  text);
            rbandDetail->AddLabel(std::string("rlbEq") + names[i] + suffix, x + 7, top, "=", text);
            rlbValues[k][i] = &rbandDetail->AddLabel(std::string("rlb") + names[i] + suffix, x + 10,
                                                     top, "", text, TReportAlign::Right, 28);
        }
        rimDiagrams[k] = &rbandDetail->AddImage("rimDiagram" + suffix, left + 2, 26, pictureWidth,
                                                pictureHeight);
    }
    const double speedTop = 26 + pictureHeight + 4;
    rbandDetail->AddLabel("rlbSpeed", 1, speedTop, "Скорость:", caption);
    rbandDetail->AddLabel("rlbdUdtName", 5, speedTop + 6, "dU/dt =", text);
    rlbdUdt =
        &rbandDetail->AddLabel("rlbdUdt", 20, speedTop + 6, "", text, TReportAlign::Right, 30);
    rbandDetail->AddLabel("rlbdIdtName", 60, speedTop + 6, "dI/dt =", text);
    rlbdIdt =
        &rbandDetail->AddLabel("rlbdIdt", 75, speedTop + 6, "", text, TReportAlign::Right, 30);
    // With a picture height of 64, speedTop is 94 and the band becomes 106 high.
    rbandDetail->Height = speedTop + 12;
    rbandBinarTrip->NewPageAfter = true;
}

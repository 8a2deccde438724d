/*
 * Builds the detail band of the DC page once, at construction. Fixed captions are placed and not
 * kept, while items made with empty text, and the picture, are kept as pointers to be filled
 * later.
 */
#include "testsys/regimes/FormReportGeneralDC.h"

TFormReportGeneralDC::TFormReportGeneralDC() {
    rlbNameRegim->Text = "\"Постоянный ток\"";
    const TReportFont caption = BaseFont(10, true, true);
    const TReportFont text = BaseFont(10);
    rbandDetail->AddLabel("rlbCoord", 1, 2, "Координаты режима:", caption);
    static const char* names[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    for (int i = 0; i < 6; ++i) {
        const double left = i < 3 ? 10 : 95;
        // Two columns of three rows: for i = 4 (Ib) left is 95 and top is 8 + 1 * 5.5 = 13.5.
        const double top = 8 + (i % 3) * 5.5;
        rbandDetail->AddLabel(std::string("rlbName") + names[i], left, top, names[i], text);
        rbandDetail->AddLabel(std::string("rlbEq") + names[i], left + 8, top, "=", text);
        rlbValues[i] = &rbandDetail->AddLabel(std::string("rlb") + names[i], left + 12, top, "",
                                              text, TReportAlign::Right, 28);
    }
    rbandDetail->AddLabel("rlbHeadU", 10, 26, "По напряжению", text);
    rlbModeU = &rbandDetail->AddLabel("rlbModeU", 45, 26, "", text);
    rbandDetail->AddLabel("rlbHeadI", 95, 26, "По току", text);
    rlbModeI = &rbandDetail->AddLabel("rlbModeI", 115, 26, "", text);
    rbandDetail->AddLabel("rlbDiagram", 1, 34, "Диаграмма:", caption);
    // The box keeps the picture's shape: 150 * 320 / 480 gives a height of 100.
    rimDiagram = &rbandDetail->AddImage("rimDiagram", 10, 40, 150,
                                        150.0 * kReportDCPictureHeight / kReportDCPictureWidth);
    // Leaves 2 below the picture, so the band follows a change of its proportions.
    rbandDetail->Height = 40 + rimDiagram->Height + 2;
    // The binary-input table ends the page.
    rbandBinarTrip->NewPageAfter = true;
}

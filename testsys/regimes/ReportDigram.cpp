#include "testsys/regimes/ReportDigram.h"

TFormReportDigram::TFormReportDigram() {
    rlbNameRegim->Text = "\"Цифрограммы\"";
    rlbCoord = &rbandDetail->AddLabel("rlbCoord", 1, 2, std::string("Осциллограммы") + ":",
                                      BaseFont(10, true, true));
    // The picture's pixels of the form, in millimetres of the sheet.
    rimDigram = &rbandDetail->AddImage("rimDigram", 8, 8, 170,
                                       170.0 * kDigramPictureHeight / kDigramPictureWidth);
    rbandBinarTrip->NewPageAfter = true;
}

/*
 * Builds the protocol's result page and fills its picture from a record display. The display is
 * borrowed for this: its colours, range and layout are switched to those of the protocol, recorded
 * into a metafile and then put back, so the same object can go on serving the screen. A page joins
 * the list only once it is filled.
 */
#include "testsys/shell/report/ReportResult.h"

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/record/PoleCreate.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"

// The box is 170 mm wide and 170 * 824 / 665, about 210.6 mm, high, so the picture is not
// distorted. The factor 170.0 makes the division a floating-point one.
TFormReportResult::TFormReportResult() {
    rlbNameRegim->Text = "\"Результаты\"";
    rbandBinarTrip->Enabled = false;
    rbandDetail->AddLabel("rlbOsc", 1, 2, "Осциллограммы:", BaseFont(10, true, true));
    // 665 x 824 pixels of the form, in millimetres of the sheet.
    rimgResult = &rbandDetail->AddImage("rimgResult", 8, 8, 170,
                                        170.0 * kResultPictureHeight / kResultPictureWidth);
}

void DrawPoleToReportImage(TPoleCreate& pole, const TConfigGeneral& config, TReportItem& image,
                           int widthPx, int heightPx) {
    auto picture = std::make_shared<TReportMetafile>();
    // Taken before anything is changed; the configuration is copied whole, so a new protocol
    // colour set below needs no restoring line of its own.
    const double savedStart = pole.XStart, savedEnd = pole.XEnd;
    const TConfigGraph savedConfig = pole.Config;

    pole.Config.BackgroundColor = Settings.ReportBackgroundColor;
    pole.Config.AxesColor = Settings.ReportAxesColor;
    pole.Config.TextColor = Settings.ReportTextColor;
    pole.Config.GridVisible = Settings.ReportGridVisible;
    pole.Config.GridColor = Settings.ReportGridColor;
    pole.Config.GridStyle = Settings.ReportGridStyle;
    pole.Config.ContrastColor = RGB(64, 64, 64);
    ApplyResultPoleColors(pole, config, true);
    pole.SetFullXRange();
    {
        // A pen width shared with the drawing code, doubled only while the picture is recorded and
        // back at 1 before the display is rearranged.
        OutputPenWidth = 2;
        TMetafileCanvas canvas(*picture, widthPx, heightPx);
        pole.ArrangeForSize(canvas, widthPx, heightPx);
        pole.DrawToMetafile(canvas);
        OutputPenWidth = 1;
    }
    pole.SetXStart(savedStart);
    pole.SetXEnd(savedEnd);
    // The settings first: the sub-windows are built anew from them with the screen colours.
    pole.Config = savedConfig;
    ApplyResultPoleColors(pole, config, false);
    pole.ApplyXRange();
    pole.Arrange();
    image.Picture = std::move(picture);
}

void AddResultReport(const TDataResult& result, TReportComment comment,
                     const std::string& moduleName, TReportPages& reports,
                     const TConfigGeneral& config) {
    auto page = std::make_unique<TFormReportResult>();
    page->rlbNameModul->Text = moduleName;
    page->SetComment(comment);
    page->StampDateTime();
    if (result.Display) DrawPoleToReportImage(*result.Display, config, *page->rimgResult);
    reports.push_back(std::move(page));
}

/*
 * Reworks the inherited AC page once, in its constructor. It hides the items that do not apply to
 * this diagram and adds empty value labels and a one-row table to the detail band. The pointers
 * kept in the class are how the page's filler reaches them later.
 */
#include "testsys/modules/distance/FormReportDystanceAC.h"

#include <string>

namespace {

// Value labels stand 7 pixels of the form to the right of their captions.
constexpr double kValueGap = 7 * 25.4 / 96;

TReportItem& ValueLabel(TReportBand& band, const std::string& name, const char* caption,
                        double top) {
    // The caption reference is still read after the second AddLabel, so the band has to keep
    // earlier items in place.
    TReportItem& cap =
        band.AddLabel(name + "Caption", 1, top, caption, TFormReport::BaseFont(10, true, true));
    TReportItem& value = band.AddLabel(name, 0, top, "", TFormReport::BaseFont(10));
    value.AnchorRightOf = cap.Name;
    value.AnchorGap = kValueGap;
    return value;
}

}  // namespace

TFormReportDystanceAC::TFormReportDystanceAC() {
    rlbNameRegim->Text = "\"Векторна діаграма\"";
    rbandDetail1->Enabled = false;
    // The distance diagram has no coupling modes: its fault takes their place.
    for (TReportItem* item : {rlbRegim, rlbRegimLU, rlbRegimUZ, rlbRegimLI, rlbRegimIZ})
        item->Visible = false;

    TReportBand& d = *rbandDetail;
    rlbTypKZ = &ValueLabel(d, "rlbTypKZ", "Вид повреждения:", 48);
    rlbFixParam = &ValueLabel(d, "rlbFixParam", "Фиксированный параметр:", 54);
    d.AddLabel("rlbZCaption", 1, 62, "Сопротивление повреждения:", BaseFont(10, true, true));
    std::vector<TReportColumn> cols;
    // The order must follow ZColumn, whose values index these cells.
    for (const char* h : {"R, Ом", "X, Ом", "Z, Ом", "Z, °"})
        cols.push_back({20, TReportAlign::Right, h});
    rtabZ = &d.AddTable("rtabZ", 6, 68, std::move(cols), 1, 5, TableFont());
}

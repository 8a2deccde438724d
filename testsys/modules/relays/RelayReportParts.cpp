/*
 * Builds the shared pieces of relay protocol pages: text lines of fixed-width fields, pictures
 * painted by a preview, and labels and frames placed in a band. Value labels are created empty and
 * handed back for the caller to fill. The framed sections share a running top that headings and
 * skips move down while frames and their rows only read it, so a section is built as heading,
 * frame, rows, then skip.
 */
#include "testsys/modules/relays/RelayReportParts.h"

#include "graphlib/core/TextUtils.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/testwin/GraphPreview.h"

std::string ReportField(double x, int width, int decimals) {
    return FormatFloatWidth(x, width, decimals);
}

// The width must not be negative, since the cast would turn it into a huge length.
std::string ReportBlank(int width) {
    return std::string(static_cast<size_t>(width), ' ');
}

// An empty field keeps its separators: "a", "" and "b" give "a||b". No fields give an empty line.
std::string ReportJoin(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) line += "|";
        line += fields[k];
    }
    return line;
}

void StartRelayPage(TFormReport& page, TReportComment comments) {
    page.SetComment(comments);
    page.StampDateTime();
}

std::shared_ptr<TReportMetafile> PreviewPicture(TGraphPreview* preview, int widthPx, int heightPx) {
    auto picture = std::make_shared<TReportMetafile>();
    picture->Width = widthPx;
    picture->Height = heightPx;
    if (preview) {
        preview->TargetMetafile = picture.get();
        preview->Paint();
        // The preview holds a plain pointer, so it is cleared before the picture goes to the
        // caller, who decides how long it lives.
        preview->TargetMetafile = nullptr;
    }
    return picture;
}

TReportFont ReportHeadFont() {
    return TFormReport::BaseFont(10, true, true);
}

TReportItem& AddCaptionedValue(TReportBand& band, const std::string& captionName, double x,
                               double y, const std::string& caption, const TReportFont& captionFont,
                               const std::string& valueName, const TReportFont& valueFont) {
    TReportItem& c = band.AddLabel(captionName, x, y, caption, captionFont);
    // The x of 0 is not the final place: the anchor puts the label after its caption, with a gap
    // of 7 * 25.4 / 96, about 1.85 mm.
    TReportItem& value = band.AddLabel(valueName, 0, y, "", valueFont);
    value.AnchorRightOf = c.Name;
    value.AnchorGap = kReportValueGap;
    return value;
}

TReportItem& AddTesterBand(TFormReport& page, const std::string& bandName,
                           const std::string& captionName, TReportBand*& band) {
    TReportBand& n = page.AddBand(bandName, TBandKind::Child, 10);
    band = &n;
    TReportItem& name =
        AddCaptionedValue(n, captionName, 1, 3, std::string("Проверяющий") + ":", ReportHeadFont(),
                          "rlbNameControl", TFormReport::BaseFont(10));
    n.NewPageAfter = true;
    return name;
}

void TReportFrames::Head(const std::string& name, const std::string& text) {
    Band.AddLabel(name, kLeft, Top, text, ReportHeadFont());
    Top += kRow;
}

// Leaves the top where it is, so that the rows that follow count from the frame's upper edge.
void TReportFrames::Frame(const std::string& name, double rows) {
    Band.AddShape(name, kLeft, Top, kWidth, rows * kRow);
}

TReportItem* TReportFrames::Text(const std::string& name, double x, double row,
                                 const std::string& text) {
    // With the top at 8 mm, row 2 puts the text at 8 + 2 * 6 + 1.2 = 21.2 mm.
    return &Band.AddLabel(name, x, Top + row * kRow + kTextTop, text, TFormReport::BaseFont(10));
}

TReportItem* TReportFrames::Value(const std::string& name, double x, double row) {
    return &Band.AddLabel(name, x, Top + row * kRow + kTextTop, "", TFormReport::TableFont(10));
}

// Started at the top of 2 mm, the heading moves it to 8, the three rows take 18 and the gap 3, so
// the next section begins at 29 mm. The three pointers refer to labels held by the band.
void TReportFrames::DeviceRows(const std::string& headName, TReportItem*& station,
                               TReportItem*& fider, TReportItem*& device) {
    Head(headName, std::string("Устройство") + ":");
    Frame("rshDevice", 3);
    Text("rlbLStation", kCaption, 0, "Станция / подстанция");
    station = Value("rlbStation", kValue, 0);
    Text("rlbLFider", kCaption, 1, "Присоединение");
    fider = Value("rlbFider", kValue, 1);
    Text("rlbLDevice", kCaption, 2, "Устройство");
    device = Value("rlbDevice", kValue, 2);
    Skip(3, 3);
}

#pragma once
// Pieces the overcurrent and differential protocol pages share: the fixed-width fields of their
// tables, the start of a page, the test preview drawn into a page's picture, a caption with its
// value beside it, the tester's closing band, and the framed rows of a configuration page.

#include <memory>
#include <string>
#include <vector>

#include "testsys/shell/report/ReportPage.h"

class TGraphPreview;
class TReportMetafile;

/// x right-aligned in `width` characters with `decimals` decimals.
std::string ReportField(double x, int width, int decimals);
/// `width` spaces: a field without a value.
std::string ReportBlank(int width);
/// The fields of a table line joined by "|".
std::string ReportJoin(const std::vector<std::string>& fields);

/// The common start of a page: the comment and the date.
void StartRelayPage(TFormReport& page, TReportComment comments);
/// The preview drawn into a picture of widthPx x heightPx pixels; without a preview the
/// picture stays empty.
std::shared_ptr<TReportMetafile> PreviewPicture(TGraphPreview* preview, int widthPx, int heightPx);

/// Value labels stand 7 pixels of the form to the right of their captions, mm.
inline constexpr double kReportValueGap = 7 * 25.4 / 96;
/// The bold italic heading of a page's section.
TReportFont ReportHeadFont();
/// A caption at (x, y) and an empty value label anchored right after it; returns the value.
TReportItem& AddCaptionedValue(TReportBand& band, const std::string& captionName, double x,
                               double y, const std::string& caption, const TReportFont& captionFont,
                               const std::string& valueName, const TReportFont& valueFont);
/// The closing band "Проверяющий:" with the tester's name after it; the page ends after it.
/// Returns the name's label.
TReportItem& AddTesterBand(TFormReport& page, const std::string& bandName,
                           const std::string& captionName, TReportBand*& band);

/// Sections of a configuration page, one under another from the top of the detail band: a
/// heading, a frame `rows` rows high, and captions and values on its rows.
class TReportFrames {
public:
    static constexpr double kRow = 6;        // mm per row
    static constexpr double kLeft = 2;       // the frames' left edge
    static constexpr double kWidth = 180;    // the frames' width
    static constexpr double kCaption = 5;    // captions inside a frame
    static constexpr double kValue = 62;     // values of the device rows
    static constexpr double kTextTop = 1.2;  // text top within a row

    explicit TReportFrames(TReportBand& band) : Band(band) {}

    /// The heading at the current top; the next item stands a row lower.
    void Head(const std::string& name, const std::string& text);
    /// A frame from the current top, `rows` rows high.
    void Frame(const std::string& name, double rows);
    /// A caption and an empty value on row `row` of the current frame.
    TReportItem* Text(const std::string& name, double x, double row, const std::string& text);
    TReportItem* Value(const std::string& name, double x, double row);
    /// Past a frame of `rows` rows and the gap after it, mm.
    void Skip(double rows, double gap) { Top += rows * kRow + gap; }
    /// The framed station, feeder and device rows under the heading "Устройство:".
    void DeviceRows(const std::string& headName, TReportItem*& station, TReportItem*& fider,
                    TReportItem*& device);

    TReportBand& Band;
    double Top = 2;  // mm from the band's top
};

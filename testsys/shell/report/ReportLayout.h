#pragma once
// The protocol's small report engine.
//
// A report (one protocol page form) is a list of bands; a band holds labels, memos, pictures,
// frames and tables placed in millimetres from the band's top-left corner. Several reports
// make one composite report: PrepareReports lays their bands out one after another on A4
// sheets with continuous page numbers and gives the prepared pages, a list of drawing
// operations in millimetres per sheet. The prepared pages are what the preview shows, what is
// printed and what the protocol archive stores, so a protocol reopened from the archive looks
// exactly as it did.
//
// Band printing rules:
//   - page-header bands print at the top of every sheet while their report prints; one marked
//     FirstPageOnly prints on sheet 1 of the composite only;
//   - the other bands print once, in order; a child band prints only when its parent (the last
//     band before it that is not a child) printed;
//   - a band that does not fit below what is on a sheet goes to the next sheet;
//   - a title band, with its children, stays on one sheet with the first band that prints
//     after them: when they do not fit below what is on a sheet together, the title starts the
//     next one;
//   - after a band marked NewPageAfter (and its children) the next band starts a new sheet.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsys/shell/report/ReportMetafile.h"

enum class TReportAlign : uint8_t { Left, Right, Center };

/// A font of a protocol page: the page's own family name ("Arial" or "Courier New"), its size
/// in points and style.
struct TReportFont {
    std::string Name = "Arial";
    double Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    friend bool operator==(const TReportFont&, const TReportFont&) = default;
};

/// The height of one line of text in that font, mm.
double ReportLineHeight(const TReportFont& font);
/// The canvas font of a report font at `pxPerMm` pixels per millimetre; the families map to
/// fonts every machine of ours has.
Font CanvasFont(const TReportFont& font, double pxPerMm);
/// The width of a text in a report font, mm (through ReportTextExtent).
double ReportTextWidth(const TReportFont& font, const std::string& utf8);

struct TReportColumn {
    double Width = 10;  // mm
    TReportAlign Align = TReportAlign::Left;
    std::string Header;
};

/// One thing on a band. Coordinates and sizes in mm from the band's top-left corner.
struct TReportItem {
    enum class Kind : uint8_t { Label, Memo, Image, Shape, Table };

    std::string Name;  // the page's name for it (rlbTitle ...)
    Kind kind = Kind::Label;
    double Left = 0, Top = 0;
    double Width = 0;   // label: 0 as wide as its text; right and centred labels need a width
    double Height = 0;  // label and memo lines: one line of the font
    TReportAlign Align = TReportAlign::Left;
    TReportFont Font;
    bool Visible = true;

    std::string Text;                // label
    bool PageNumber = false;         // label: shows the sheet number instead of Text
    std::vector<std::string> Lines;  // memo: one line each, the band grows with them
    /// Label or memo placed AnchorGap mm to the right of the end of that label's text (a
    /// label of the same band).
    std::string AnchorRightOf;
    double AnchorGap = 0;
    std::shared_ptr<TReportMetafile> Picture;  // image; empty draws nothing
    double PenWidth = 0.2;                     // shape and table lines, mm

    std::vector<TReportColumn> Columns;  // table
    std::vector<std::vector<std::string>>
        Cells;               // table rows (cells beyond the columns are not shown)
    double RowHeight = 5;    // table, mm
    bool ShowHeader = true;  // table: a row of column headers first

    /// Table cell (row, column) grown to exist.
    std::string& Cell(size_t row, size_t column);
    /// What the item occupies below its top, mm.
    double ExtentHeight() const;
};

enum class TBandKind : uint8_t { PageHeader, Title, Detail, Child, Summary };

struct TReportBand {
    std::string Name;
    TBandKind Kind = TBandKind::Detail;
    double Height = 0;  // mm at design; the band grows to what its items occupy
    bool Enabled = true;
    bool FirstPageOnly = false;  // page-header band on sheet 1 only
    bool FrameTop = false;       // a line along the top edge
    bool FrameBottom = false;    // a line along the bottom edge
    bool NewPageAfter = false;
    std::vector<std::unique_ptr<TReportItem>> Items;

    TReportItem& AddLabel(const std::string& name, double left, double top, const std::string& text,
                          const TReportFont& font, TReportAlign align = TReportAlign::Left,
                          double width = 0);
    TReportItem& AddMemo(const std::string& name, double left, double top, double width,
                         const TReportFont& font);
    TReportItem& AddImage(const std::string& name, double left, double top, double width,
                          double height);
    TReportItem& AddShape(const std::string& name, double left, double top, double width,
                          double height);
    TReportItem& AddTable(const std::string& name, double left, double top,
                          std::vector<TReportColumn> columns, size_t rows, double rowHeight,
                          const TReportFont& font);
    /// The height the band takes on paper, mm.
    double PrintHeight() const;
};

/// Sheet size and margins, mm.
struct TReportPageSetup {
    double Width = 210, Height = 297;  // A4 portrait
    double LeftMargin = 15, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
    double BodyWidth() const { return Width - LeftMargin - RightMargin; }
    friend bool operator==(const TReportPageSetup&, const TReportPageSetup&) = default;
};

/// One report: its sheet set-up and bands in print order.
class TReport {
public:
    TReport() = default;
    virtual ~TReport() = default;
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    TReportPageSetup Page;
    std::vector<std::unique_ptr<TReportBand>> Bands;

    TReportBand& AddBand(const std::string& name, TBandKind kind, double height);
    /// Removes a band (and nothing else); the band and its items are freed.
    void RemoveBand(const std::string& name);
    /// The band or item of that name, null when there is none.
    TReportBand* Band(const std::string& name) const;
    TReportItem* Item(const std::string& name) const;
};

/// One drawing operation of a prepared sheet, mm from the sheet's top-left corner.
struct TPreparedOp {
    enum Kind : uint8_t { OpText, OpRect, OpLine, OpPicture, KindCount };
    Kind kind = OpText;
    double X = 0, Y = 0, W = 0,
           H = 0;      // text: its box (W 0: from X on); line: from (X, Y) by (W, H)
    TReportFont Font;  // text
    TReportAlign Align = TReportAlign::Left;
    std::string Text;       // UTF-8
    double PenWidth = 0.2;  // rect, line
    std::shared_ptr<const TReportMetafile> Picture;
    friend bool operator==(const TPreparedOp& a, const TPreparedOp& b);
};

struct TPreparedPage {
    std::vector<TPreparedOp> Ops;
    /// The texts of the sheet in drawing order (for checks and searches).
    std::vector<std::string> Texts() const;
    friend bool operator==(const TPreparedPage&, const TPreparedPage&) = default;
};

/// A composite report laid out on sheets.
struct TPreparedReport {
    double PageWidth = 210, PageHeight = 297;  // mm
    std::vector<TPreparedPage> Pages;
    friend bool operator==(const TPreparedReport&, const TPreparedReport&) = default;
};

/// Lays the reports out one after another (sheet set-up of the first). `progress`, when given,
/// hears the share done in percent after each report.
TPreparedReport PrepareReports(const std::vector<const TReport*>& reports,
                               const std::function<void(int percent)>& progress = {});

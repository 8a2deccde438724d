/*
 * Holds the report model of bands and items and turns a list of reports into sheets of drawing
 * operations in millimetres. PrepareReports feeds the reports in order to one Layouter, which
 * keeps the current sheet, the vertical position and a pending break between them, so that reports
 * can share a sheet. For each band the height is measured first, then a new sheet is started if
 * needed, and only then are the items turned into operations. Header bands are drawn when a sheet
 * starts and not in the band sequence.
 */
#include "testsys/shell/report/ReportLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// A point is 1/72 inch and an inch is 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kLineSpacing = 1.15;
constexpr double kCellPadding = 1.0;  // mm between a table cell's frame and its text

}  // namespace

// The result includes the spacing between lines: a 10 point font gives 10 * 0.3528 * 1.15, about
// 4.06 mm.
double ReportLineHeight(const TReportFont& font) {
    return font.Size * kMmPerPoint * kLineSpacing;
}

Font CanvasFont(const TReportFont& font, double pxPerMm) {
    Font f;
    // Only "Courier New" maps to the monospaced face, and every other name gets the proportional
    // one. Text padded with blanks to line up in columns therefore depends on that exact name.
    f.name = font.Name == "Courier New" ? "DejaVu Sans Mono" : "DejaVu Sans";
    // The height is rounded to whole pixels and kept at 1 or more, so a tiny font at a small scale
    // does not become zero.
    f.height = std::max(1, static_cast<int>(std::lround(font.Size * kMmPerPoint * pxPerMm)));
    f.bold = font.Bold;
    f.italic = font.Italic;
    f.color = clBlack;
    return f;
}

double ReportTextWidth(const TReportFont& font, const std::string& utf8) {
    // Measuring at a fixed 10 pixels per mm keeps the layout independent of the output device;
    // widths come out in steps of 0.1 mm.
    constexpr double kPxPerMm = 10.0;
    return ReportTextExtent(CanvasFont(font, kPxPerMm), utf8).cx / kPxPerMm;
}

// ---- items and bands ------------------------------------------------------------------------

std::string& TReportItem::Cell(size_t row, size_t column) {
    // Access beyond the end enlarges the table, and an added row also adds to its printed height.
    // Growth can move the strings, so a reference returned earlier should not be kept across
    // another call.
    if (Cells.size() <= row) Cells.resize(row + 1);
    if (Cells[row].size() <= column) Cells[row].resize(column + 1);
    return Cells[row][column];
}

// Gives the bottom edge measured from the top of the band, not the item's own height. A table at
// 95 with eight 4.5 mm rows and a header gives 95 + 9 * 4.5 = 135.5.
double TReportItem::ExtentHeight() const {
    const double line = ReportLineHeight(Font);
    switch (kind) {
        case Kind::Label:
            return Top + (Height > 0 ? Height : line);
        case Kind::Memo:
            return Top + std::max(Height, static_cast<double>(Lines.size()) * line);
        case Kind::Table:
            return Top + RowHeight * static_cast<double>(Cells.size() + (ShowHeader ? 1 : 0));
        default:
            return Top + Height;
    }
}

namespace {

TReportItem& AddItem(TReportBand& band, const std::string& name, TReportItem::Kind kind,
                     double left, double top) {
    // Each item is allocated on its own, so the reference returned to the page class stays valid
    // when the vector grows. It ends when the item or its band is removed.
    auto& item = band.Items.emplace_back(std::make_unique<TReportItem>());
    item->Name = name;
    item->kind = kind;
    item->Left = left;
    item->Top = top;
    return *item;
}

}  // namespace

TReportItem& TReportBand::AddLabel(const std::string& name, double left, double top,
                                   const std::string& text, const TReportFont& font,
                                   TReportAlign align, double width) {
    TReportItem& item = AddItem(*this, name, TReportItem::Kind::Label, left, top);
    item.Text = text;
    item.Font = font;
    item.Align = align;
    item.Width = width;
    return item;
}

TReportItem& TReportBand::AddMemo(const std::string& name, double left, double top, double width,
                                  const TReportFont& font) {
    TReportItem& item = AddItem(*this, name, TReportItem::Kind::Memo, left, top);
    item.Width = width;
    item.Font = font;
    return item;
}

TReportItem& TReportBand::AddImage(const std::string& name, double left, double top, double width,
                                   double height) {
    TReportItem& item = AddItem(*this, name, TReportItem::Kind::Image, left, top);
    item.Width = width;
    item.Height = height;
    return item;
}

TReportItem& TReportBand::AddShape(const std::string& name, double left, double top, double width,
                                   double height) {
    TReportItem& item = AddItem(*this, name, TReportItem::Kind::Shape, left, top);
    item.Width = width;
    item.Height = height;
    return item;
}

TReportItem& TReportBand::AddTable(const std::string& name, double left, double top,
                                   std::vector<TReportColumn> columns, size_t rows,
                                   double rowHeight, const TReportFont& font) {
    TReportItem& item = AddItem(*this, name, TReportItem::Kind::Table, left, top);
    // The column count is needed here, so this has to come before the columns are moved away.
    item.Cells.assign(rows, std::vector<std::string>(columns.size()));
    item.Columns = std::move(columns);
    item.RowHeight = rowHeight;
    item.Font = font;
    double width = 0;
    // The table width is the sum of its columns and is not set by the caller.
    for (const auto& c : item.Columns) width += c.Width;
    item.Width = width;
    return item;
}

// Height acts as a minimum, and the lowest visible item can stretch the band beyond it. Hidden
// items do not count, so hiding the lowest one can shorten the band.
double TReportBand::PrintHeight() const {
    double h = Height;
    for (const auto& item : Items)
        if (item->Visible) h = std::max(h, item->ExtentHeight());
    return h;
}

TReportBand& TReport::AddBand(const std::string& name, TBandKind kind, double height) {
    auto& band = Bands.emplace_back(std::make_unique<TReportBand>());
    band->Name = name;
    band->Kind = kind;
    band->Height = height;
    return *band;
}

void TReport::RemoveBand(const std::string& name) {
    // Every band of that name is destroyed together with its items, so pointers to those items
    // must not be used afterwards.
    std::erase_if(Bands, [&](const auto& b) { return b->Name == name; });
}

TReportBand* TReport::Band(const std::string& name) const {
    for (const auto& b : Bands)
        if (b->Name == name) return b.get();
    return nullptr;
}

TReportItem* TReport::Item(const std::string& name) const {
    for (const auto& b : Bands)
        for (const auto& i : b->Items)
            if (i->Name == name) return i.get();
    return nullptr;
}

// ---- prepared pages -------------------------------------------------------------------------

bool operator==(const TPreparedOp& a, const TPreparedOp& b) {
    // Pictures are equal when they are the same object, both absent, or equal in content. The last
    // case lets a report read from an archive compare equal to the one that was saved.
    const bool samePicture =
        a.Picture == b.Picture || (a.Picture && b.Picture && *a.Picture == *b.Picture);
    return a.kind == b.kind && a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H &&
           a.Font == b.Font && a.Align == b.Align && a.Text == b.Text && a.PenWidth == b.PenWidth &&
           samePicture;
}

std::vector<std::string> TPreparedPage::Texts() const {
    std::vector<std::string> out;
    for (const auto& op : Ops)
        if (op.kind == TPreparedOp::OpText) out.push_back(op.Text);
    return out;
}

namespace {

class Layouter {
public:
    explicit Layouter(const TReportPageSetup& setup) : setup_(setup) {
        out_.PageWidth = setup.Width;
        out_.PageHeight = setup.Height;
    }

    void AddReport(const TReport& report) {
        bool parentPrinted = false;
        const auto& bands = report.Bands;
        for (size_t i = 0; i < bands.size(); ++i) {
            const TReportBand& band = *bands[i];
            // Headers are drawn by NewPage. Skipping them before parentPrinted changes means that
            // a header standing between a band and its children does not separate them.
            if (band.Kind == TBandKind::PageHeader) continue;
            if (band.Kind == TBandKind::Child) {
                // A child prints only if the nearest preceding band that is neither child nor
                // header was enabled, so disabling a band also drops its children.
                if (parentPrinted && band.Enabled) PlaceBody(report, band, true);
                continue;
            }
            parentPrinted = band.Enabled;
            if (!band.Enabled) continue;
            // This has to run before the title is placed, because an operation already emitted is
            // not moved to another sheet.
            if (band.Kind == TBandKind::Title) KeepTitleWithBody(report, i);
            PlaceBody(report, band, false);
        }
    }

    TPreparedReport Take() { return std::move(out_); }

private:
    double Bottom() const { return setup_.Height - setup_.BottomMargin; }

    void PlaceBody(const TReport& report, const TReportBand& band, bool child) {
        const double h = band.PrintHeight();
        // The small tolerance keeps rounding in the summed heights from pushing a band that
        // exactly fills the sheet onto the next one.
        const bool fits = !out_.Pages.empty() && y_ + h <= Bottom() + 1e-9;
        // A band taller than the free space of a fresh sheet is printed there anyway and runs past
        // the bottom. Without this test it would leave a sheet with nothing but headers before it.
        const bool sheetEmpty = !out_.Pages.empty() && y_ <= bodyTop_ + 1e-9;
        // A child ignores a pending break and stays with its parent, moving to a new sheet only
        // when it does not fit.
        if (out_.Pages.empty() || (breakPending_ && !child) || (!fits && !sheetEmpty))
            NewPage(report);
        Place(band);
        // The break is only noted here. It stays pending into the next report and is dropped at
        // the end if no further band comes.
        if (band.NewPageAfter) breakPending_ = true;
    }

    /// The height of the printed band at `i` with its printed children; `next` becomes the
    /// index of the next band that is no child.
    static double GroupHeight(const TReport& report, size_t i, size_t& next) {
        const auto& bands = report.Bands;
        double h = bands[i]->PrintHeight();
        for (next = i + 1; next < bands.size() && bands[next]->Kind == TBandKind::Child; ++next)
            if (bands[next]->Enabled) h += bands[next]->PrintHeight();
        return h;
    }

    /// A page's title (with its comment and the other bands under it) does not stay alone at
    /// the foot of a sheet: when it does not fit there together with the first band of the
    /// page's body, it starts the next sheet.
    void KeepTitleWithBody(const TReport& report, size_t title) {
        // There is nothing to keep together if PlaceBody will start a new sheet anyway or if the
        // title already stands at the top of one.
        if (out_.Pages.empty() || breakPending_ || y_ <= bodyTop_ + 1e-9) return;
        const auto& bands = report.Bands;
        size_t next = 0;
        double h = GroupHeight(report, title, next);
        for (; next < bands.size(); ++next) {
            const TReportBand& b = *bands[next];
            // Only the first enabled body band is added, without its children. With the bottom at
            // 280, the position at 230, a title group of 20 and a body band of 40, the sum is 290
            // and the title moves to the next sheet.
            if (b.Kind != TBandKind::PageHeader && b.Kind != TBandKind::Child && b.Enabled) {
                h += b.PrintHeight();
                break;
            }
        }
        if (y_ + h > Bottom() + 1e-9) NewPage(report);
    }

    void NewPage(const TReport& report) {
        out_.Pages.emplace_back();
        // Sheets are numbered through the whole list of reports, not from 1 in each.
        ++pageNo_;
        breakPending_ = false;
        y_ = setup_.TopMargin;
        // The headers come from the report whose band started the sheet; a report that begins
        // lower on a shared sheet does not print its own there.
        for (const auto& band : report.Bands) {
            if (band->Kind != TBandKind::PageHeader || !band->Enabled) continue;
            // Because the numbering is common, such a header appears only on the very first sheet
            // of the protocol, not on the first sheet of every report.
            if (band->FirstPageOnly && pageNo_ >= 2) continue;
            Place(*band);
        }
        // The position just below the headers marks a sheet that is still empty of body bands,
        // which the break tests compare against.
        bodyTop_ = y_;
    }

    // A sheet must already exist; PlaceBody makes sure of that by calling NewPage before the first
    // band.
    void Emit(TPreparedOp op) { out_.Pages.back().Ops.push_back(std::move(op)); }

    void TextOp(double x, double y, double w, const TReportFont& font, TReportAlign align,
                const std::string& text) {
        TPreparedOp op;
        op.kind = TPreparedOp::OpText;
        op.X = x;
        op.Y = y;
        op.W = w;
        // The height is always one text line, so a label's own Height affects the band height but
        // not this operation.
        op.H = ReportLineHeight(font);
        op.Font = font;
        op.Align = align;
        op.Text = text;
        Emit(std::move(op));
    }

    void RectOp(double x, double y, double w, double h, double pen, TPreparedOp::Kind kind) {
        TPreparedOp op;
        op.kind = kind;
        op.X = x;
        op.Y = y;
        op.W = w;
        op.H = h;
        op.PenWidth = pen;
        Emit(std::move(op));
    }

    double ItemLeft(const TReportBand& band, const TReportItem& item) const {
        if (item.AnchorRightOf.empty()) return item.Left;
        // The anchor's text is measured at layout time, so the item follows text that was set
        // after the page was built. An anchor at 1 with text 20 mm wide and a gap of 2 puts the
        // item at 23. If no item has that name, the item's own Left is used.
        for (const auto& other : band.Items)
            if (other->Name == item.AnchorRightOf)
                return other->Left + ReportTextWidth(other->Font, other->Text) + item.AnchorGap;
        return item.Left;
    }

    void PlaceTable(double x, double y, const TReportItem& t) {
        const double line = ReportLineHeight(t.Font);
        // Centres the text in the row: a 5 mm row with a 4.06 mm line shifts it by 0.47. A line
        // taller than the row starts at the row's top edge instead of above it.
        const double textDy = std::max(0.0, (t.RowHeight - line) / 2);
        const auto row = [&](double top, const std::vector<std::string>* cells, bool header) {
            double cx = x;
            for (size_t c = 0; c < t.Columns.size(); ++c) {
                const TReportColumn& col = t.Columns[c];
                RectOp(cx, top, col.Width, t.RowHeight, t.PenWidth, TPreparedOp::OpRect);
                // For a header row cells is null, so the header flag is tested first. A row with
                // fewer cells than columns still gets its frames, with no text in the missing
                // ones.
                const std::string& text =
                    header ? col.Header : (c < cells->size() ? (*cells)[c] : std::string());
                if (!text.empty()) {
                    TReportFont f = t.Font;
                    f.Bold = f.Bold || header;
                    // The padding is taken off on both sides, so a 26 mm column leaves 24 mm for
                    // text and right-aligned values keep clear of the frame.
                    TextOp(cx + kCellPadding, top + textDy, col.Width - 2 * kCellPadding, f,
                           header ? TReportAlign::Center : col.Align, text);
                }
                cx += col.Width;
            }
        };
        double top = y;
        if (t.ShowHeader) {
            row(top, nullptr, true);
            top += t.RowHeight;
        }
        for (const auto& cells : t.Cells) {
            row(top, &cells, false);
            top += t.RowHeight;
        }
    }

    void Place(const TReportBand& band) {
        const double ox = setup_.LeftMargin, oy = y_;
        // The same PrintHeight was used to decide whether the band fits, so the space reserved and
        // the space used agree.
        const double h = band.PrintHeight();
        if (band.FrameTop) RectOp(ox, oy, setup_.BodyWidth(), 0, 0.3, TPreparedOp::OpLine);
        for (const auto& itemPtr : band.Items) {
            const TReportItem& item = *itemPtr;
            if (!item.Visible) continue;
            const double x = ox + ItemLeft(band, item), y = oy + item.Top;
            switch (item.kind) {
                case TReportItem::Kind::Label:
                    // The page number is put in here because it is known only once the sheet has
                    // been started; the item's own text is then ignored.
                    TextOp(x, y, item.Width, item.Font, item.Align,
                           item.PageNumber ? std::to_string(pageNo_) : item.Text);
                    break;
                case TReportItem::Kind::Memo: {
                    const double line = ReportLineHeight(item.Font);
                    for (size_t i = 0; i < item.Lines.size(); ++i)
                        TextOp(x, y + static_cast<double>(i) * line, item.Width, item.Font,
                               item.Align, item.Lines[i]);
                    break;
                }
                case TReportItem::Kind::Image:
                    // An image without a picture draws nothing, but its height still counts in the
                    // band, so the items around it do not shift.
                    if (item.Picture) {
                        TPreparedOp op;
                        op.kind = TPreparedOp::OpPicture;
                        op.X = x;
                        op.Y = y;
                        op.W = item.Width;
                        op.H = item.Height;
                        op.Picture = item.Picture;
                        Emit(std::move(op));
                    }
                    break;
                case TReportItem::Kind::Shape:
                    RectOp(x, y, item.Width, item.Height, item.PenWidth, TPreparedOp::OpRect);
                    break;
                case TReportItem::Kind::Table:
                    PlaceTable(x, y, item);
                    break;
            }
        }
        // The lower line follows the measured height, so it stays under a memo or table that has
        // stretched the band.
        if (band.FrameBottom) RectOp(ox, oy + h, setup_.BodyWidth(), 0, 0.3, TPreparedOp::OpLine);
        // The position moves on only after all items are placed, since each of them is measured
        // from the top of the band.
        y_ += h;
    }

    // Held by reference, so the setup must outlive the layouter; for that reason the default in
    // PrepareReports is static.
    const TReportPageSetup& setup_;
    TPreparedReport out_;
    int pageNo_ = 0;
    double y_ = 0;
    double bodyTop_ = 0;
    bool breakPending_ = false;
};

}  // namespace

TPreparedReport PrepareReports(const std::vector<const TReport*>& reports,
                               const std::function<void(int percent)>& progress) {
    static const TReportPageSetup kDefault;
    // The sheet size and margins of the first report apply to all of them; the setups of later
    // reports are not consulted.
    Layouter layouter(reports.empty() || !reports.front() ? kDefault : reports.front()->Page);
    for (size_t i = 0; i < reports.size(); ++i) {
        if (reports[i]) layouter.AddReport(*reports[i]);
        // Progress counts list positions, including skipped null entries, so it ends at 100: three
        // reports give 33, 66 and 100. An empty list gives no calls.
        if (progress) progress(static_cast<int>((i + 1) * 100 / reports.size()));
    }
    return layouter.Take();
}

#include "oscillograph/TableGraph.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/hodograph/Godograph.h"
#include "graphlib/record/PoleGraph.h"
#include "oscillograph/PoleGar.h"
#include "platform/CodePage.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kIntWidth = 8;
constexpr int kDecimals = 4;
constexpr int kMaxTimeDecimals = 9;

std::string Fixed4(double x) {
    return FormatFixed(x, 4);
}

/// One column of a text table: its title and its cells' texts, each formatted once. The column
/// is as wide as the table's format makes it (`width`; by default a number's integer part 8
/// wide, its decimals and the point) unless its title or a cell is as wide or wider: then it is
/// one wider than the widest of them. So every entry stands right-aligned under its title, with
/// a blank before it, whatever its size.
class TextColumn {
public:
    TextColumn(std::string title, int decimals, int width = 0)
        : title_(std::move(title)),
          decimals_(decimals),
          width_(width > 0 ? width : kIntWidth + 1 + decimals),
          widest_(static_cast<int>(Utf8Length(title_))) {}

    /// A cell of x with the column's decimals; a gap (no number) is an empty cell.
    void Add(double x) {
        if (!std::isnan(x)) {
            const std::string s = FormatFixed(x, decimals_);
            widest_ = std::max(widest_, static_cast<int>(s.size()));
            cells_ += s;
        }
        ends_.push_back(cells_.size());
    }
    int Width() const { return widest_ < width_ ? width_ : widest_ + 1; }
    size_t Rows() const { return ends_.size(); }
    /// Appends the title, or cell `row`, padded on the left to the column's width.
    void PutTitle(std::string& out) const { Put(out, title_, Utf8Length(title_)); }
    void PutCell(std::string& out, size_t row) const {
        const size_t begin = row == 0 ? 0 : ends_[row - 1];
        const std::string_view s(cells_.data() + begin, ends_[row] - begin);
        Put(out, s, s.size());
    }

private:
    void Put(std::string& out, std::string_view s, size_t chars) const {
        const size_t width = static_cast<size_t>(Width());
        if (chars < width) out.append(width - chars, ' ');
        out += s;
    }

    std::string title_;
    int decimals_;
    int width_;   // the format's
    int widest_;  // the widest entry's characters
    std::string cells_;
    std::vector<size_t> ends_;  // where each cell's text ends in cells_
};

/// The title line, then `afterTitles`, then one line per row.
void PutColumns(const std::vector<TextColumn>& cols, const char* afterTitles, std::string& out) {
    for (const TextColumn& c : cols) c.PutTitle(out);
    out += "\n";
    out += afterTitles;
    const size_t rows = cols.empty() ? 0 : cols.front().Rows();
    for (size_t i = 0; i < rows; ++i) {
        for (const TextColumn& c : cols) c.PutCell(out, i);
        out += "\n";
    }
}

/// One column of the table: a curve, or one coordinate of a hodograph's locus.
struct TableColumn {
    const TGraph* curve;
    std::string name;
    bool x;  // a hodograph's X coordinate (Times), else the values
    double At(int i) const {
        const size_t size = x ? curve->Times.size() : curve->Values.size();
        if (i < 0 || i >= curve->SampleCount() || static_cast<size_t>(i) >= size) return 0;
        return x ? curve->Times[i] : curve->Values[i];
    }
};

std::vector<TableColumn> Columns(const TPoleGraph& d) {
    std::vector<TableColumn> out;
    for (const auto& w : d.Windows)
        for (const auto& c : w->Curves) {
            if (d.Kind == 2) {
                out.push_back({c.get(), w->TitleX.Text, true});
                out.push_back({c.get(), w->TitleY.Text, false});
            } else {
                out.push_back({c.get(), c->Name, false});
            }
        }
    return out;
}

const TGraph* FirstCurve(const TPoleGraph& d) {
    if (d.Windows.empty() || d.Windows.front()->Curves.empty()) return nullptr;
    return d.Windows.front()->Curves.front().get();
}

/// The time of sample i of a curve: a hodograph's own point time, else the stored time.
double TimeOf(const TGraph& c, int i) {
    const MasReal& t = c.SampleTimes();
    return i >= 0 && static_cast<size_t>(i) < t.size() ? t[i] : 0;
}

/// The visible samples of a curve, bounded by its arrays; false when none.
bool VisibleSamples(const TGraph& c, int& first, int& last) {
    first = std::max(c.FirstVisible, 0);
    last = std::min(c.LastVisible, static_cast<int32_t>(c.SampleTimes().size()) - 1);
    last = std::min(last, c.SampleCount() - 1);
    return c.FirstVisible >= 0 && c.LastVisible >= 0 && first <= last;
}

/// The decimals of a time column: 4, or as many more (up to 9) as tell the shortest step
/// between neighbouring visible samples apart, so that the samples of a record sampled at
/// several kilohertz keep times of their own (also in a .TGR written from the table).
int TimeDecimals(const TGraph& c, int first, int last) {
    double step = 0;
    for (int i = first; i < last; ++i) {
        const double d = TimeOf(c, i + 1) - TimeOf(c, i);
        if (d > 0 && (step == 0 || d < step)) step = d;
    }
    int decimals = kDecimals;
    while (step > 0 && decimals < kMaxTimeDecimals && step * std::pow(10.0, decimals) < 1)
        ++decimals;
    return decimals;
}

bool SameTime(const TPoleGraph& d) {
    bool same = true, even = true;
    d.CheckTimeArrays(same, even);
    return same;
}

/// A .TGR column name: blanks would split it, and an empty one would drop the column.
std::string TgrName(const std::string& name, size_t index) {
    std::string s = name;
    for (char& ch : s)
        if (ch == ' ') ch = '_';
    return s.empty() ? "Сигнал" + std::to_string(index + 1) : s;
}

/// The columns of the visible samples of the first curve under one time column titled
/// `timeTitle`, with the given titles; with skipGaps a row holding a gap is left out.
std::vector<TextColumn> RowColumns(const TPoleGraph& d, const std::vector<TableColumn>& cols,
                                   const std::vector<std::string>& titles, const char* timeTitle,
                                   bool skipGaps = false) {
    const TGraph* ref = FirstCurve(d);
    int first = 0, last = -1;
    const bool visible = ref && VisibleSamples(*ref, first, last);
    std::vector<TextColumn> out;
    out.emplace_back(timeTitle, visible ? TimeDecimals(*ref, first, last) : kDecimals);
    for (const std::string& t : titles) out.emplace_back(t, kDecimals);
    if (!visible) return out;
    for (int i = first; i <= last; ++i) {
        if (skipGaps && std::any_of(cols.begin(), cols.end(),
                                    [i](const TableColumn& c) { return std::isnan(c.At(i)); }))
            continue;
        out[0].Add(TimeOf(*ref, i));
        for (size_t k = 0; k < cols.size(); ++k) out[k + 1].Add(cols[k].At(i));
    }
    return out;
}

}  // namespace

std::string HarmonicTableText(const TPoleGar& gar) {
    std::string out;
    for (const TDatGar& d : gar.Datas) {
        out += std::string(kCurveNameTitle) + ": " + d.Name + "\n";
        out += std::string(kAnalysisRangeTitle) + " (сек): " + Fixed4(gar.TStart) + " : " +
               Fixed4(gar.TEnd) + "\n";
        out += "\n";
        // The order 3 wide, each number 12 after a blank, a column wider where a value needs it.
        std::vector<TextColumn> cols;
        cols.emplace_back("№", 0, 3);
        for (const char* title : {"Амплитуда", "Фаза (грд.)", "%"})
            cols.emplace_back(title, kDecimals, 13);
        const double fundamental = d.Amplitudes.empty() ? 0 : d.Amplitudes[0];
        auto row = [&](size_t order, double amplitude, double phase) {
            const double share = std::fabs(amplitude / fundamental * 100);
            cols[0].Add(static_cast<double>(order));
            cols[1].Add(amplitude);
            cols[2].Add(phase);
            // Left empty when the fundamental is zero.
            cols[3].Add(fundamental != 0 && std::isfinite(share) ? share : std::nan(""));
        };
        row(0, d.DC, 0);
        for (size_t h = 1; h <= d.Amplitudes.size(); ++h)
            // Degrees from 0 up to 360 also as shown, as the vector diagrams show them.
            row(h, d.Amplitudes[h - 1],
                h - 1 < d.Phases.size()
                    ? RoundAnglePositiveOpen(d.Phases[h - 1] * 180 / kPi, kDecimals)
                    : 0);
        PutColumns(cols, "\n", out);
        out += "\n\n";
    }
    return out;
}

std::string ValueTableText(const TPoleGraph& d) {
    std::string out;
    if (d.Windows.empty()) return out;
    const std::vector<TableColumn> cols = Columns(d);
    if (d.Kind == 2 || SameTime(d)) {
        std::vector<std::string> titles;
        for (const TableColumn& c : cols) titles.push_back(c.name);
        PutColumns(RowColumns(d, cols, titles, kTimeColumnTitle), " \n", out);
        return out;
    }
    for (const TableColumn& c : cols) {
        int first = 0, last = -1;
        const bool visible = VisibleSamples(*c.curve, first, last);
        std::vector<TextColumn> block;
        block.emplace_back(kTimeColumnTitle,
                           visible ? TimeDecimals(*c.curve, first, last) : kDecimals);
        block.emplace_back(c.name, kDecimals);
        for (int i = first; i <= last; ++i) {
            block[0].Add(TimeOf(*c.curve, i));
            block[1].Add(c.At(i));
        }
        PutColumns(block, " \n", out);
        out += " \n";
    }
    return out;
}

std::string TableText(const TPoleGraph& display) {
    if (display.Kind == 1 && display.SubKind == 2)
        if (const auto* gar = dynamic_cast<const TPoleGar*>(&display))
            return HarmonicTableText(*gar);
    return ValueTableText(display);
}

bool TgrTableText(const TPoleGraph& d, std::string& text) {
    text.clear();
    if (d.Windows.empty() || !(d.Kind == 2 || SameTime(d))) return false;
    const std::vector<TableColumn> cols = Columns(d);
    std::vector<std::string> names;
    for (size_t k = 0; k < cols.size(); ++k) names.push_back(TgrName(cols[k].name, k));
    text = "TGR\n";
    // A .TGR row has every value or is no row.
    PutColumns(RowColumns(d, cols, names, "T", true), "", text);
    return true;
}

int TableCells(const TPoleGraph& d,
               const std::function<void(int row, int col, const TTableCell& cell)>& put) {
    if (d.Windows.empty()) return 0;
    auto text = [&](int r, int c, const std::string& s) { put(r, c, {false, 0, s}); };
    auto number = [&](int r, int c, double x) {
        put(r, c, std::isnan(x) ? TTableCell{} : TTableCell{true, x, {}});  // a gap: empty
    };
    const std::vector<TableColumn> cols = Columns(d);
    int rows = 1;
    if (d.Kind == 2 || SameTime(d)) {
        text(0, 0, kTimeColumnTitle);
        for (size_t k = 0; k < cols.size(); ++k) text(0, static_cast<int>(k) + 1, cols[k].name);
        const TGraph* ref = FirstCurve(d);
        int first = 0, last = 0;
        if (!ref || !VisibleSamples(*ref, first, last)) return rows;
        for (int i = first; i <= last; ++i) {
            const int r = 2 + i - first;
            number(r, 0, TimeOf(*ref, i));
            for (size_t k = 0; k < cols.size(); ++k)
                number(r, static_cast<int>(k) + 1, cols[k].At(i));
            rows = r + 1;
        }
        return rows;
    }
    // Curves of their own times: a pair of columns each. The rows go in order, column after
    // column within a row, as a streaming writer needs them.
    std::vector<std::pair<int, int>> ranges(cols.size(), {0, -1});
    int longest = 0;
    for (size_t k = 0; k < cols.size(); ++k) {
        text(0, 2 * static_cast<int>(k), kTimeColumnTitle);
        text(0, 2 * static_cast<int>(k) + 1, cols[k].name);
        if (VisibleSamples(*cols[k].curve, ranges[k].first, ranges[k].second))
            longest = std::max(longest, ranges[k].second - ranges[k].first + 1);
    }
    for (int j = 0; j < longest; ++j) {
        for (size_t k = 0; k < cols.size(); ++k) {
            const int i = ranges[k].first + j;
            if (i > ranges[k].second) continue;
            number(2 + j, 2 * static_cast<int>(k), TimeOf(*cols[k].curve, i));
            number(2 + j, 2 * static_cast<int>(k) + 1, cols[k].At(i));
        }
        rows = 3 + j;
    }
    return rows;
}

std::string TableFileName(const std::string& entered, const std::string& extension) {
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    if (entered.size() >= extension.size() &&
        upper(entered.substr(entered.size() - extension.size())) == upper(extension))
        return entered;
    return entered + extension;
}

std::string PlainTextToRtf(const std::string& utf8) {
    std::string out =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset204 Courier New;}}"
        "\\f0\\fs20 ";
    for (char32_t c : Utf8ToUtf32(utf8)) {
        if (c == '\n') {
            out += "\\par\n";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\r') {
            continue;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A signed 16-bit code, then the character for readers without Unicode.
            const int code = c <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(c)) : '?';
            out += "\\u" + std::to_string(code) + "?";
        }
    }
    return out + "}";
}

std::string TextFileBytes(const std::string& utf8) {
    std::string crlf;
    crlf.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return ToCp1251(crlf);
}

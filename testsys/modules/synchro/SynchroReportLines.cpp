/*
 * Turns the points of the test object into the fixed-width text rows of the protocol tables. Each
 * builder walks ActivePoints, formats every value to its column width, blanks what was not
 * measured and joins the fields with bars; without a point list it gives no rows. Columns line up
 * only while values, blanks and separator lengths agree on the same widths, so a changed width
 * must be changed in all of them. The header builders work from texts and widths alone.
 */
#include "testsys/modules/synchro/SynchroReportLines.h"

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "platform/CodePage.h"
#include "testsys/modules/synchro/SynchroGrid.h"

namespace {

std::string W(double x, int width, int decimals) {
    return FormatFloatWidth(x, width, decimals);
}
std::string Blank(int width) {
    // A negative width becomes 0 first; cast to size_t as it is, it would ask for a huge string.
    return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
}

/// s with spaces appended up to `width` characters; never cut.
std::string PadRight(const std::string& s, int width) {
    // Utf8Length counts characters, not bytes, so Cyrillic text or a degree sign pads correctly. A
    // text already too long gives a negative count and gets no blanks.
    return s + Blank(width - static_cast<int>(Utf8Length(s)));
}

std::string Dashes(int n) {
    std::string s;
    // The dash takes several bytes in UTF-8, so it is appended as a string and n counts dashes,
    // not bytes.
    for (int i = 0; i < n; ++i) s += "—";
    return s;
}

/// Fields joined with "|".
std::string Join(const std::vector<std::string>& fields) {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += '|';
        s += fields[i];
    }
    return s;
}

std::string Number(size_t index) {
    return W(static_cast<double>(index + 1), 3, 0);
}

/// The command fields (voltage, angle, frequency) as differences or values; blanks of widths
/// 7, 7, 6 without a command.
void CmdFields(std::vector<std::string>& f, const TObjSynchro& o, const TPointControl& p,
               bool diff) {
    // The angle alone tells whether a command came; without one, voltage and frequency are blanked
    // too, whatever they hold.
    if (p.AngleAtCmd == kNoAngle) {
        f.insert(f.end(), {Blank(7), Blank(7), Blank(6)});
        return;
    }
    f.push_back(W(diff ? p.UAtCmd - o.U1 : p.UAtCmd, 7, 2));
    // With Phi1 at 30 and a slip angle of 5, the difference row prints 5.00 and the value row
    // 35.00.
    f.push_back(W(diff ? p.AngleAtCmd : p.AngleAtCmd + o.Phi1, 7, 2));
    f.push_back(W(diff ? p.FAtCmd - o.F1 : p.FAtCmd, 6, 3));
}

void CloseFields(std::vector<std::string>& f, const TObjSynchro& o, const TPointControl& p,
                 bool diff) {
    if (p.AngleAtClose == kNoAngle) {
        f.insert(f.end(), {Blank(7), Blank(7), Blank(6)});
        return;
    }
    f.push_back(W(diff ? p.UAtClose - o.U1 : p.UAtClose, 7, 2));
    f.push_back(W(diff ? p.AngleAtClose : p.AngleAtClose + o.Phi1, 7, 2));
    f.push_back(W(diff ? p.FAtClose - o.F1 : p.FAtClose, 6, 3));
}

std::string Expected(const TPointControl& p) {
    return PadLeft(ExpectedText(p.Expected), 11);
}
std::string Actual(const TPointControl& p) {
    return PadLeft(ActualText(p), 11);
}

}  // namespace

std::string ModelSeparatorLine() {
    // The width of a model row: 3 for the number, three groups of 7, 7 and 6, and 1 for the mark
    // make 64, and the 10 bars between 11 fields make 74.
    return Dashes(74);
}
std::string ManualSeparatorLine() {
    // Both trajectory tables are this wide: 3 for the number, two groups of 20, 13 for the rates
    // with their inner bar, two texts of 11 and the mark make 79, plus 10 bars.
    return Dashes(89);
}

std::string ResultMark(TPointResult result, bool undefinedMark) {
    if (result == prNotTested) return " ";
    if (result == prPass) return "+";
    if (result == prFail || (!undefinedMark && result != prLimit)) return "-";
    return "±";
}

std::string HeaderLine(const std::vector<std::pair<std::string, int>>& cells) {
    std::vector<std::string> fields;
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto& [text, width] = cells[i];
        const int n = static_cast<int>(Utf8Length(text));
        // An odd remainder goes to the right: 4 characters in a width of 7 get 1 blank before and
        // 2 after.
        const int left = n < width ? (width - n) / 2 : 0;
        // The last field may run on: nothing stands to its right.
        fields.push_back(i + 1 == cells.size() ? PadRight(Blank(left) + text, width)
                                               : FitToWidth(Blank(left) + text, width));
    }
    // Blanks are stripped only after joining, so the inner fields keep their widths; an empty last
    // cell leaves the line ending in its bar.
    std::string line = Join(fields);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::vector<std::string> HeaderRows(const std::vector<std::pair<std::string, int>>& cells) {
    std::vector<std::pair<std::string, int>> top, bottom;
    bool split = false;
    for (const auto& [text, width] : cells) {
        const size_t comma = text.find(", ");
        const bool fits = static_cast<int>(Utf8Length(text)) <= width;
        // A text that is too wide but has no ", " stays whole here, and HeaderLine cuts it unless
        // it is the last.
        if (comma == std::string::npos || fits) {
            top.push_back({text, width});
            // The empty cell holds the column's place, so the second line keeps its bars under
            // those of the first.
            bottom.push_back({"", width});
        } else {
            top.push_back({text.substr(0, comma + 1), width});
            bottom.push_back({text.substr(comma + 2), width});
            split = true;
        }
    }
    std::vector<std::string> lines{HeaderLine(top)};
    if (split) lines.push_back(HeaderLine(bottom));
    return lines;
}

std::vector<std::string> WindowTableLines(const TObjSynchro& o) {
    std::vector<std::string> lines;
    if (!o.ActivePoints) return lines;
    for (size_t i = 0; i < o.ActivePoints->size(); ++i) {
        const TPointControl& p = *(*o.ActivePoints)[i];
        const auto angle = [&](double a) { return a == kNoAngle ? Blank(6) : W(a + o.Phi1, 6, 1); };
        lines.push_back(
            Join({Number(i), W(p.U - o.U1, 6, 2), W(p.Phi - o.Phi1, 6, 1), W(p.F - o.F1, 6, 3),
                  W(p.U, 6, 2), W(p.Phi, 6, 1), W(p.F, 6, 3), angle(p.AngleAtCmd),
                  angle(p.AngleAtClose), Expected(p), Actual(p), ResultMark(p.Result, false)}));
    }
    return lines;
}

std::vector<std::string> ModelTableLines(const TObjSynchro& o) {
    std::vector<std::string> lines;
    if (!o.ActivePoints) return lines;
    const size_t count = o.ActivePoints->size();
    for (size_t i = 0; i < count; ++i) {
        const TPointControl& p = *(*o.ActivePoints)[i];
        std::vector<std::string> f1{Number(i), W(p.U - o.U1, 7, 2), W(p.Phi - o.Phi1, 7, 2),
                                    W(p.F - o.F1, 6, 3)};
        CmdFields(f1, o, p, true);
        CloseFields(f1, o, p, true);
        f1.push_back(ResultMark(p.Result, false));
        std::vector<std::string> f2{"   ", W(p.U, 7, 2), W(p.Phi, 7, 2), W(p.F, 6, 3)};
        CmdFields(f2, o, p, false);
        CloseFields(f2, o, p, false);
        f2.push_back(" ");
        lines.push_back(Join(f1));
        lines.push_back(Join(f2));
        // The 4 blanks cover the point number and its bar, so the limit text starts under the
        // second column.
        if (const std::string limit = LimitText(p); !limit.empty())
            lines.push_back(Blank(4) + limit);
        if (i + 1 < count) lines.push_back(ModelSeparatorLine());
    }
    return lines;
}

void ManualTableLines(const TObjSynchro& o, std::vector<std::string>& tp1,
                      std::vector<std::string>& tp2) {
    tp1.clear();
    tp2.clear();
    if (!o.ActivePoints) return;
    const size_t count = o.ActivePoints->size();
    // Stands in for a point that AsManual does not give as a trajectory point: its end values and
    // rates are then printed from the defaults. It lives outside the loop because m may point to
    // it.
    const TPointControlManual none;
    for (size_t i = 0; i < count; ++i) {
        const TPointControl& p = *(*o.ActivePoints)[i];
        const TPointControlManual* m = AsManual(&p);
        if (!m) m = &none;
        const std::string rates = W(m->dUdt, 6, 4) + "|" + W(m->dfdt, 6, 4);
        const std::string mark = ResultMark(p.Result, true);
        // Blanks for the value rows under the rates, both outcome texts and the mark. The rates
        // are one field with a bar inside, so two blanks of 6 stand under them.
        const std::vector<std::string> tail2{Blank(6), Blank(6), Blank(11), Blank(11), " "};

        std::vector<std::string> a1{Number(i),
                                    W(p.U - o.U1, 7, 2),
                                    W(p.Phi - o.Phi1, 7, 2),
                                    W(p.F - o.F1, 6, 3),
                                    W(m->UEnd - o.U1, 7, 2),
                                    W(m->PhiEnd - o.Phi1, 7, 2),
                                    W(m->FEnd - o.F1, 6, 3),
                                    rates,
                                    Expected(p),
                                    Actual(p),
                                    mark};
        std::vector<std::string> a2{"   ",           W(p.U, 7, 2),     W(p.Phi, 7, 2),
                                    W(p.F, 6, 3),    W(m->UEnd, 7, 2), W(m->PhiEnd, 7, 2),
                                    W(m->FEnd, 6, 2)};
        a2.insert(a2.end(), tail2.begin(), tail2.end());

        std::vector<std::string> b1{Number(i)};
        CmdFields(b1, o, p, true);
        CloseFields(b1, o, p, true);
        b1.insert(b1.end(), {rates, Expected(p), Actual(p), mark});
        std::vector<std::string> b2{"   "};
        CmdFields(b2, o, p, false);
        CloseFields(b2, o, p, false);
        b2.insert(b2.end(), tail2.begin(), tail2.end());

        tp1.push_back(Join(a1));
        tp1.push_back(Join(a2));
        tp2.push_back(Join(b1));
        tp2.push_back(Join(b2));
        if (i + 1 < count) {
            tp1.push_back(ManualSeparatorLine());
            tp2.push_back(ManualSeparatorLine());
        }
    }
}

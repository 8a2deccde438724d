/*
 * Turns a simple relay's experiments and saved summaries into texts ready for a grid. Each of the
 * four builders sets the header and widths first, then returns one blank row when its list is
 * empty, or else one numbered row per entry in list order. The builders only read the relay object
 * and keep nothing between calls, so a grid has to be built again after the data changes.
 * Headings, widths and the cells of a row match by position, so a column must be added in all
 * three.
 */
#include "testsys/modules/relays/SimpleReleGrids.h"

#include "graphlib/core/TextUtils.h"
#include "testsys/modules/relays/DataSimpleRele.h"

namespace {

// Zero stands for "not measured" and leaves the cell blank. The test is on the unrounded value:
// 0.0004 with 3 decimals still gives a text.
std::string Cell(double x, int decimals) {
    return x == 0 ? std::string() : FormatFixed(x, decimals);
}

const char* Letter(int kind) {
    return kind == skCurrent ? "I" : kind == skFrequency ? "f" : "U";
}

// Takes its cell count from the header, so the header must be filled before this is called.
void EmptyRow(TGridTexts& g) {
    g.Rows.assign(1, std::vector<std::string>(g.Header.size()));
}

}  // namespace

// The error is relative to the signed setting: 1.05 against 1 is 5%, while -9 against -10 is -10%,
// its sign showing the change in magnitude. A setting of 0 would divide by zero, so the value then
// stands alone.
std::string ValueWithError(double value, int decimals, double setting) {
    if (value == 0) return {};
    std::string text = FormatFixed(value, decimals);
    if (setting != 0) text += "  (" + FormatFixed((value - setting) / setting * 100, 2) + "%)";
    return text;
}

TGridTexts PromReleResultGrid(const TDataSimpleRele& rele) {
    TGridTexts g;
    const std::string letter = Letter(rele.Kind);
    g.Header = {"№",          letter + " срабатывания", letter + " возврата",
                "K возврата", "T срабатывания",         "T возврата"};
    g.Widths = {20, 100, 100, 100, 100, 100};
    if (rele.Experiments.empty()) {
        EmptyRow(g);
        return g;
    }
    const int d = rele.ValueDecimals();
    for (size_t i = 0; i < rele.Experiments.size(); ++i) {
        const TResultControl& e = *rele.Experiments[i];
        g.Rows.push_back({std::to_string(i + 1), Cell(e.Pickup, d), Cell(e.Dropout, d),
                          Cell(e.KReturn, 3), Cell(e.PickupTime, 4), Cell(e.DropoutTime, 4)});
    }
    return g;
}

TGridTexts PromReleAllResultGrid(const TDataSimpleRele& rele) {
    TGridTexts g;
    g.Header = {"№",       "Тип реле",   "Обозначение",    "Размещение", "Номинал", "Срабатывание",
                "Возврат", "K возврата", "T срабатывания", "T возврата"};
    g.Widths = {20, 79, 79, 81, 69, 84, 79, 79, 90, 79};
    if (rele.Summaries.empty()) {
        EmptyRow(g);
        return g;
    }
    // The kind of the relay object, not of the saved row, picks the decimals for the whole grid.
    const int d = rele.Kind == skCurrent ? 3 : 2;
    for (size_t i = 0; i < rele.Summaries.size(); ++i) {
        const TSumResultControl& s = *rele.Summaries[i];
        g.Rows.push_back({std::to_string(i + 1), s.ParamRele.Type, s.ParamRele.Note,
                          s.ParamRele.Location, s.ParamRele.Nominal, Cell(s.Pickup, d),
                          Cell(s.Dropout, d), Cell(s.KReturn, 3), Cell(s.PickupTime, 4),
                          Cell(s.DropoutTime, 4)});
    }
    return g;
}

// The headings "Срабатывания" and "Возврата" come twice: the first pair holds the measured values,
// the second the times.
TGridTexts UIFReleResultGrid(const TDataSimpleRele& rele) {
    TGridTexts g;
    g.Header = {"№",          "Уставка",      "Срабатывания", "Возврата",
                "K возврата", "Срабатывания", "Возврата"};
    g.Widths = {20, 50, 90, 70, 96, 96, 96};
    if (rele.Experiments.empty()) {
        EmptyRow(g);
        return g;
    }
    const int d = rele.ValueDecimals();
    for (size_t i = 0; i < rele.Experiments.size(); ++i) {
        const TResultControl& e = *rele.Experiments[i];
        // The settings are read from the relay object, not from the experiment, so a changed
        // setting alters the errors of experiments already made. Dropout has no setting of its own
        // here and is shown without an error.
        g.Rows.push_back({std::to_string(i + 1), Cell(rele.SetPickup, 2),
                          ValueWithError(e.Pickup, d, rele.SetPickup), Cell(e.Dropout, d),
                          ValueWithError(e.KReturn, 3, rele.SetKReturn),
                          ValueWithError(e.PickupTime, 4, rele.SetPickupTime),
                          ValueWithError(e.DropoutTime, 4, rele.SetDropoutTime)});
    }
    return g;
}

TGridTexts UIFReleAllResultGrid(const TDataSimpleRele& rele, bool frequency) {
    TGridTexts g;
    g.Header = {
        "№",         "Тип реле",     "Обозначение", "Размещение", frequency ? "U реле" : "Номинал",
        "Уставка",   "Срабатывание", "Возврат",     "K возврата", "T срабатывания",
        "T возврата"};
    g.Widths = {20, 60, 75, 82, 53, 50, 81, 72, 75, 90, 76};
    if (rele.Summaries.empty()) {
        EmptyRow(g);
        return g;
    }
    // The frequency grid keeps 2 decimals whatever the kind says.
    const int d = !frequency && rele.Kind == skCurrent ? 3 : 2;
    for (size_t i = 0; i < rele.Summaries.size(); ++i) {
        const TSumResultControl& s = *rele.Summaries[i];
        // Unlike in the experiment grid, the pick-up setting comes from the saved row, so later
        // changes of the relay's setting leave it as it was.
        g.Rows.push_back({std::to_string(i + 1), s.ParamRele.Type, s.ParamRele.Note,
                          s.ParamRele.Location,
                          frequency ? Cell(s.FixedVoltage, 2) : s.ParamRele.Nominal,
                          Cell(s.SetPickup, 2), Cell(s.Pickup, d), Cell(s.Dropout, d),
                          Cell(s.KReturn, 3), Cell(s.PickupTime, 4), Cell(s.DropoutTime, 4)});
    }
    return g;
}

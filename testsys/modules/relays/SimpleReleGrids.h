#pragma once
// The texts of the simple-relay windows' grids: the experiments of the run and the saved rows
// of tested relays, for the intermediate-relay window and for the voltage-, current- and
// frequency-relay windows (with the settings and the errors against them).

#include <string>
#include <vector>

class TDataSimpleRele;

/// A grid's headings, column widths (pixels) and rows of cell texts.
struct TGridTexts {
    std::vector<std::string> Header;
    std::vector<int> Widths;
    std::vector<std::vector<std::string>> Rows;  ///< without experiments one row of empty cells
};

/// The experiment grid of the intermediate-relay window: "№", the quantity letter with
/// "срабатывания" and "возврата", "K возврата", "T срабатывания", "T возврата".
TGridTexts PromReleResultGrid(const TDataSimpleRele& rele);
/// The saved rows of the intermediate-relay window.
TGridTexts PromReleAllResultGrid(const TDataSimpleRele& rele);

/// The experiment grid of the voltage-, current- and frequency-relay windows: number, the
/// present pick-up setting, and the measured values with their errors against the settings.
TGridTexts UIFReleResultGrid(const TDataSimpleRele& rele);
/// Their saved rows; `frequency` shows each row's relay voltage in place of the nominal.
TGridTexts UIFReleAllResultGrid(const TDataSimpleRele& rele, bool frequency);

/// A value with `decimals` decimals and, when the setting is not 0, its error against it:
/// "98.50  (-1.50%)". 0 gives the empty text.
std::string ValueWithError(double value, int decimals, double setting);

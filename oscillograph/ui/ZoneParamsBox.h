#pragma once
// The controls a zone's dialog shows for every kind of zone: name, trip time, fault loops, zone
// type, the five tolerances, the outline's pen style and colour. Each control writes the zone it
// is bound to as soon as it is left (numbers validated first) and then calls OnChanged.

#include <QObject>

#include <functional>
#include <optional>

#include "graphlib/zones/ZonaGeneral.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

class TZoneParamsBox : public QObject {
    Q_OBJECT
public:
    /// Creates the controls as rows of `form` (the tolerances where AddTolerances puts them).
    TZoneParamsBox(QWidget* owner, TZonaGeneral& zone);

    /// The row of the name.
    void AddNameRow(QFormLayout* form);
    /// The rows of trip time, fault loops and zone type.
    void AddTripRows(QFormLayout* form);
    /// The rows of the five tolerances.
    void AddTolerances(QFormLayout* form);
    /// The rows of pen style and colour.
    void AddOutlineRows(QFormLayout* form);

    /// After any change of the zone.
    std::function<void()> OnChanged;
    /// The colour dialog, opened on a colour; nothing when cancelled. Tests replace it.
    std::function<std::optional<TColor>(TColor initial)> PickColor;

    QLineEdit* edName = nullptr;
    QLineEdit* edTime = nullptr;
    QComboBox* cbLoop = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edTol[5] = {};  // Z rel., Z abs., T rel., T +, T -
    QComboBox* cbPen = nullptr;
    QWidget* pnColour = nullptr;
    QPushButton* btColour = nullptr;

    /// "...": the colour dialog on the zone's colour.
    void btColourClick();

private:
    void Changed();
    void ShowColour();

    TZonaGeneral& zone_;
};

/// A validated number edit: shows value with `digits` decimals, and when left (or on Enter)
/// takes the typed number into `value` (ValidateFloatEdit, no limits), then calls changed.
QLineEdit* NumberEdit(QWidget* owner, double& value, int digits, std::function<void()> changed);
/// A label's row text followed by ":" and, when given, a unit after the edit.
void AddRow(QFormLayout* form, const char* label, QWidget* field, const char* unit = nullptr);

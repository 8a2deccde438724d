#pragma once
// The one-ended method's result window ("Расстояние к месту повреждения"): the fault type,
// the distance in km and in percent of the line, and the fault resistance of an earth fault.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

class TFormResKZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormResKZ(QWidget* parent = nullptr);

    QLineEdit *edTypKZ, *edLkm, *edLPercent, *edRp;
    QLabel *lbNRp, *lbURp;
};

/// Shows the result window modally: the type name, the distance (2 decimals), the percentage
/// of LineLength (empty when there is none) and, with HasResistance, the resistance (3
/// decimals); without it the resistance row is disabled.
void ShowFaultLocationResult(const std::string& TypeName, bool HasResistance, double Resistance,
                             double LineLength, double Distance, QWidget* parent = nullptr);
/// Fills an open result window the same way (ShowFaultLocationResult's work before it shows).
void FillFaultLocationResult(TFormResKZ& form, const std::string& TypeName, bool HasResistance,
                             double Resistance, double LineLength, double Distance);

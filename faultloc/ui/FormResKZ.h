#pragma once
// The one-ended method's result window ("Расстояние к месту повреждения"): the fault type,
// the distance in km and in percent of the line, the fault resistance of an earth fault, and
// a remark when the earth fault was located without the source impedances.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TFormResKZ : public QDialog {
    Q_OBJECT
public:
    explicit TFormResKZ(QWidget* parent = nullptr);

    QLineEdit *edTypKZ, *edLkm, *edLPercent, *edRp;
    QLabel *lbNRp, *lbURp;
    QLabel* lbRemark;  // hidden while there is no remark
    QPushButton* ok;

    /// Shows a remark under the results (the window grows by its height); empty hides it.
    void SetRemark(const std::string& text);
};

/// Shows the result window modally: the type name, the distance (2 decimals), the percentage
/// of LineLength (empty when there is none) and, with HasResistance, the resistance (3
/// decimals); without it the resistance row is disabled. Remark (AssumedSourcesText) is shown
/// under them when not empty.
void ShowFaultLocationResult(const std::string& TypeName, bool HasResistance, double Resistance,
                             double LineLength, double Distance, QWidget* parent = nullptr,
                             const std::string& Remark = {});
/// Fills an open result window the same way (ShowFaultLocationResult's work before it shows).
void FillFaultLocationResult(TFormResKZ& form, const std::string& TypeName, bool HasResistance,
                             double Resistance, double LineLength, double Distance,
                             const std::string& Remark = {});

#pragma once
// The dialogs of the visible time range: of a time display (start, end and the length) and of
// a hodograph (start and end, and the number of time points marked on the locus).

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// "Диапазон отображения" of a time display. Start and end are validated within the full
/// range when they are left or on Enter; a start above the end is accepted.
class TFormRangeGraph : public QDialog {
    Q_OBJECT
public:
    TFormRangeGraph(double start, double end, double min, double max, QWidget* parent = nullptr);

    double Start = 0, End = 0;  // [s] the form's copies

    QLineEdit* StartEdit() const { return edRange1; }
    QLineEdit* EndEdit() const { return edRange2; }
    QLineEdit* LengthEdit() const { return edLength; }
    QLabel* FullLabel() const { return lbFull; }
    QPushButton* FullButton() const { return btFull; }

    /// "Полный диапазон": the whole record.
    void btFullClick();
    /// Leaving the start or end edit, or Enter in it.
    void edRange12Exit();

protected:
    void done(int result) override;
    QLineEdit* edRange1 = nullptr;
    QLineEdit* edRange2 = nullptr;
    QLineEdit* edLength = nullptr;
    QLabel* lbFull = nullptr;
    QPushButton* btFull = nullptr;
    double min_, max_;

private:
    void ShowRange();
    bool TakeEdits();
};

/// "Диапазон отображения" of a hodograph: the range, the number of time points and whether
/// they are shown (the number can be edited only while they are).
class TFormRangeGodograph : public TFormRangeGraph {
    Q_OBJECT
public:
    TFormRangeGodograph(double start, double end, int32_t count, bool showPoints, double min,
                        double max, QWidget* parent = nullptr);

    int32_t Count = 0;
    bool ShowPoints = false;

    QLineEdit* CountEdit() const { return edCount; }
    QCheckBox* VisibleBox() const { return cbVisible3; }

    void cbVisible3Click();
    void edParamExit();

protected:
    void done(int result) override;

private:
    QLineEdit* edCount = nullptr;
    QCheckBox* cbVisible3 = nullptr;
};

/// The time range dialog of a time display: TStart and TEnd [s] within Min..Max. 1 on OK
/// (both written back), 2 otherwise.
int ExecuteTimeRangeDialog(double& TStart, double& TEnd, double Min, double Max,
                           QWidget* parent = nullptr);
/// The range dialog of a hodograph: also the number of time points (0..2147483647) and
/// whether they are shown.
int ExecuteHodographRangeDialog(double& TStart, double& TEnd, int32_t& Count, bool& ShowPoints,
                                double Min, double Max, QWidget* parent = nullptr);

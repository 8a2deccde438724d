#pragma once
// The three measuring windows of the analog inputs: the multimeter, the analog-inputs table
// and the mutual-angles table. Each exists at most once, stays on top of the main window and
// is filled by the link (DataModuleCom's panel hooks) while it exists.

#include <QWidget>

#include <array>

class QLabel;
class QGridLayout;

/// The multimeter: one value in a large lime font. While it exists the link polls the analog
/// inputs.
class TFormAInput : public QWidget {
    Q_OBJECT
public:
    explicit TFormAInput(QWidget* owner);
    ~TFormAInput() override;
    static TFormAInput* Instance;
    QLabel* pnValue = nullptr;
};

/// The analog-inputs table: a row per input ("1:".."6:"), the columns constant, variable,
/// maximum, minimum, frequency and time.
class TFormAInputU : public QWidget {
    Q_OBJECT
public:
    explicit TFormAInputU(QWidget* owner);
    ~TFormAInputU() override;
    static TFormAInputU* Instance;
    /// Panel of input 1..6 and column 0..5.
    QLabel* Panel(int input, int column) const;

private:
    std::array<std::array<QLabel*, 6>, 6> panels_{};
};

/// The mutual-angles table: the angle of input i against input j.
class TFormAngleU : public QWidget {
    Q_OBJECT
public:
    explicit TFormAngleU(QWidget* owner);
    ~TFormAngleU() override;
    static TFormAngleU* Instance;
    /// Panel of input 1..6 against input 1..6 (none on the diagonal).
    QLabel* Panel(int input, int other) const;

private:
    std::array<std::array<QLabel*, 6>, 6> panels_{};
};

/// Open the window or bring it to the front. `owner` is the main window: the windows open at
/// fixed places below its client origin.
void ShowMultimeter(QWidget* owner);
void ShowAnalogInputsWindow(QWidget* owner);
void ShowAnglesWindow(QWidget* owner);

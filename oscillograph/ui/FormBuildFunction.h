#pragma once
// The formula builder ("Формирование сигнала"): the formula of one synthesised signal, typed or
// built with a keypad whose keys append at the end, and signals of record files inserted as
// references through the signal choice dialog.

#include <QDialog>

#include <array>
#include <functional>

#include "oscillograph/FunctionData.h"

class QLineEdit;
class QPushButton;

/// The captions of the keypad's keys. Each appends its caption, except "•", which appends "*",
/// and "<-", which deletes the last character.
extern const std::array<const char*, 33> FormulaKeys;

class TFormBuildFunction : public QDialog {
    Q_OBJECT
public:
    /// Works on a copy of the signal; the formula edit starts with its formula.
    explicit TFormBuildFunction(const TFunctionData& signal, QWidget* parent = nullptr);

    /// The copy: its formula and the signals inserted.
    TFunctionData& Signal() { return signal_; }
    QLineEdit* edFunc = nullptr;
    QPushButton* btValue = nullptr;
    /// The keypad button of a caption (nullptr when there is none).
    QPushButton* Key(const char* caption) const;

    /// The signal choice: on Ok the channel chosen of the program-wide header of the graph
    /// settings' record format (-1 none). Tests replace it.
    std::function<int(int& index)> ChooseSignal;

    /// A key: its text at the end of the formula, or the last character deleted.
    void KeyClick(const char* caption);
    /// "Сигнал...": a channel of a record read and its reference appended.
    void btValueClick();

private:
    TFunctionData signal_;
    std::vector<QPushButton*> keys_;
};

/// Runs the builder on a copy of the signal; on Ok the copy's formula and signals go back into
/// the signal, which is then evaluated (an error shown). Returns the modal result.
int ExecuteFormulaBuilderDialog(TFunctionData& Signal, QWidget* parent = nullptr);

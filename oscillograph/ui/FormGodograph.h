#pragma once
// The hodograph dialogs: the X-Y hodograph ("Построение годографа" / "Редактирование
// годографа") and, built on the same controls, the impedance hodograph (FormGodographZ.h).
//
// For a new hodograph the user reads a record into the program-wide header of its format and
// chooses the two channels (the header's HodographX and HodographY); the oscillograph then opens
// the hodograph from that header. For an open hodograph the dialog edits the window's own header:
// its colour (and, for the impedance hodograph, its zones) only.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "platform/Color.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TFileHeadGraph;

/// The record, the two signals and the colour of a hodograph dialog.
class TFormGodBase : public QDialog {
    Q_OBJECT
public:
    /// head: the header of an open hodograph, or nullptr for a new one. The signal groups get
    /// their titles; markCurrent: the channel choice opens with the signal's channel marked.
    TFormGodBase(TFileHeadGraph* head, const char* firstSignal, const char* secondSignal,
                 bool markCurrent, QWidget* parent);

    /// The header the dialog works on (nullptr while no record was read).
    TFileHeadGraph* Head() const { return head_; }
    /// Editing an open hodograph.
    bool Editing() const { return editing_; }
    TColor Colour() const { return colour_; }

    QLineEdit* edFile = nullptr;
    QPushButton* btFile = nullptr;
    QLineEdit* edSignal[2] = {};
    QPushButton* btSignal[2] = {};
    QWidget* pnColour = nullptr;
    QPushButton* btColour = nullptr;
    QGroupBox* gbFile = nullptr;
    QGroupBox* gbSignal[2] = {};

    /// The record open dialog, the channel choice and the colour dialog; tests replace them.
    std::function<int(std::string& fileName, const std::string& filter, int& filterIndex)>
        OpenRecordDialog;
    std::function<int(TFileHeadGraph& head, int& index)> ChannelDialog;
    std::function<std::optional<TColor>(TColor initial)> PickColor;

    /// "···" of the file: a record read into the header of its format.
    void btFileClick();
    /// "···" of signal k (0 the X signal or voltage, 1 the Y signal or current).
    void btSignalClick(int k);
    void btColourClick();

protected:
    /// Ok for a new hodograph without a record or without both signals says "Нет выбранных
    /// сигналов!" and the dialog stays open.
    void done(int result) override;
    /// The file name and the two signal names from the header.
    void ShowRecord();
    void ShowColour();

    TFileHeadGraph* head_;
    bool editing_;
    bool markCurrent_;
    TColor colour_;
};

class TFormGodograph : public TFormGodBase {
    Q_OBJECT
public:
    explicit TFormGodograph(TFileHeadGraph* head, QWidget* parent = nullptr);
};

/// Runs the X-Y hodograph dialog. On Ok the current header (the given one, or the one the record
/// was read into) takes the chosen colour; with no header nothing is written. Returns the modal
/// result (1 Ok, 2 Cancel).
int ExecuteHodographDialog(TFileHeadGraph* Head, QWidget* parent = nullptr);

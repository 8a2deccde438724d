#pragma once
// The COMTRADE export dialog ("Параметры формата Comtrade"): station, device, frequencies,
// the two time stamps, and grids of the analog channels (names and conversion coefficients)
// and of the digital channels. The texts are turned into parameters by
// TakeComtradeDialogTexts (graphlib/files/DataComtrade.h); this window only shows them.

#include <QDialog>

#include <functional>
#include <string>

#include "graphlib/files/DataComtrade.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class TPoleGraph;

/// The export parameters dialog. OK closes only with a plausible line frequency, a sample rate
/// above 0 and coefficients that fit every channel.
class TFormComtrade : public QDialog {
    Q_OBJECT
public:
    explicit TFormComtrade(const TDataComtrade& data, QWidget* parent = nullptr);

    /// The parameters as taken back by the last accepted OK.
    const TDataComtrade& Data() const { return data_; }
    /// The texts the fields and cells hold now.
    TComtradeDialogTexts Texts() const;

    QLineEdit* StationEdit() const { return edStation; }
    QLineEdit* DeviceEdit() const { return edDevice; }
    QLineEdit* LineFrequencyEdit() const { return edLineFrequency; }
    QLineEdit* SampleRateEdit() const { return edSampleRate; }
    QTableWidget* AnalogGrid() const { return sgAnalog; }
    QTableWidget* DigitalGrid() const { return sgDigital; }

protected:
    void done(int result) override;

private:
    void FillGrids(const TComtradeDialogTexts& t);

    TDataComtrade data_;
    QLineEdit* edStation = nullptr;
    QLineEdit* edDevice = nullptr;
    QLineEdit* edLineFrequency = nullptr;
    QLineEdit* edSampleRate = nullptr;
    QLineEdit* edStartStamp = nullptr;
    QLineEdit* edTriggerStamp = nullptr;
    QTableWidget* sgAnalog = nullptr;
    QTableWidget* sgDigital = nullptr;
};

/// The save dialog of an export, opened in `folder` (where empty, the dialog's own choice): the
/// file name chosen under "COMTRADE (*.cfg *.CFG)" (offered first) or "Все файлы (*)"; empty
/// when cancelled.
std::string ChooseComtradeFileName(QWidget* parent, const std::string& folder = {});

/// The folder of the files of the last export written (empty before the first).
extern std::string LastComtradeFolder;

/// The folder an export's save dialog opens in: that of the last export, else that of the
/// display's record; empty when neither is known.
std::string ComtradeSaveFolder(const TPoleGraph& Display);

/// Runs the dialog on Data; on OK writes the parameters back. Returns 1 (OK) or 2 (Cancel).
int ExecuteComtradeDialog(TDataComtrade& Data, QWidget* parent = nullptr);

/// The caption of the progress window of an export to FileName: "Экспорт в Comtrade: " and
/// the name of its configuration file.
std::string ComtradeExportCaption(const std::string& FileName);

/// The export command of a display of signals over time (Kind 1, SubKind 1; others are left
/// alone): parameters from the display, the dialog, then, when it was accepted and
/// ChooseFileName gives a name (the caller's save dialog; empty when cancelled), the export,
/// with its progress window over `parent` (TWorkProgress), where it can be cancelled.
/// Returns true when the files were written (their folder is then LastComtradeFolder).
bool RunComtradeExport(const TPoleGraph& Display,
                       const std::function<std::string()>& ChooseFileName,
                       QWidget* parent = nullptr);

#pragma once
// The calibration window (TFormCalibr): outputs a fixed test signal on the six channels of the
// test set so that the calibration coefficients can be adjusted against a reference
// instrument, and holds the operate and release delays of the eight binary output relays.
// It works on the program-wide calibration record; OK stamps today's date and writes
// Calibrate.clb, Cancel and the close box put back what the record held at opening.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "platform/EventLoop.h"
#include "testsys/shell/service/CalibrationOutput.h"
#include "testsys/shell/settings/Settings.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDataModuleCom;

class TFormCalibr : public QWidget {
    Q_OBJECT
public:
    /// `mainWindow` is disabled while the signal is output; `link` sends it.
    TFormCalibr(QWidget* mainWindow, TDataModuleCom* link);
    ~TFormCalibr() override;

    QTabWidget* PageMain;
    QWidget *sheetKVar, *sheetKConst, *sheetBOut;
    QLineEdit *edName, *edDate;
    QPushButton *btStart, *btOk, *btCancel;
    Timer TimerC{400};

    /// An edit or spin button of the window by its name ("edUA", "sbUa" ...); null for none.
    QLineEdit* Edit(const std::string& name) const;
    QToolButton* SpinUp(const std::string& name) const;
    QToolButton* SpinDown(const std::string& name) const;

    bool Stopped = true;
    /// The record as it was when the window opened (its date aside).
    TCalibration SavedCalibration;
    /// Called when the window closes; set by the main window.
    std::function<void()> OnModuleClose;

    void btStartClick();
    void btOkClick();
    void btCancelClick();
    /// The link aborted the regime: the stop steps, when the signal runs.
    void StopCalibration();
    /// The link reset the run: the blink stops.
    void ResetCalibrationStart();
    void TimerCTimer();
    /// Sends the signal of the page's kind (0 AC, 1 DC).
    void SendCalibrationOutput(int kind, bool live);
    /// Fills every edit from the record.
    void ShowValues();

    /// One edit of the record, and one spin button of a coefficient.
    struct Field;
    struct Spin;
    /// The link's hooks of this window; cleared again when it closes.
    void InstallLinkHooks();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildPages();
    QLineEdit* AddEdit(const std::string& name);
    void edChange(const Field& field);
    void SpinClick(const Spin& spin, bool up);
    int PageKind() const;
    void PageChanged(int index);
    void StopSteps();
    void RemoveLinkHooks();
    /// The link it was opened with while that is the program's link still: a window that
    /// outlives its link never reaches the one that is gone.
    TDataModuleCom* Link() const;

    QPointer<QWidget> main_;
    TDataModuleCom* link_;
    TCalibrationOutput output_;
    std::map<std::string, QLineEdit*> edits_;
    std::map<std::string, std::pair<QToolButton*, QToolButton*>> spins_;
    int lastPage_ = 0;
    bool closed_ = false;
};

/// The open calibration window, or null.
extern TFormCalibr* FormCalibr;

/// Opens the calibration window (or focuses it when it is open).
TFormCalibr* OpenCalibration(QWidget* mainWindow, TDataModuleCom* link);

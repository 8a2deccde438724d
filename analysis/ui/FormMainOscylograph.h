#pragma once
// The analysis program's main window: the MDI frame in which the oscillograph's record windows
// open, with the oscillograph's menus, its tool bar and the status bar, the "{$WN}" switch of
// the command line and the program's two settings files, read at creation and written at
// close.

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QToolBar;
class StatusBarPanels;
class TCHRFont;
class TDataModuleOsc;

inline constexpr const char* kMainOscCaption = "Осцилограф";
/// The switch that opens the main window as a normal window of 90 % of the screen.
inline constexpr const char* kNormalWindowSwitch = "{$WN}";

/// True when a parameter, upper-cased, is "{$WN}".
bool HasNormalWindowSwitch(const std::vector<std::string>& parameters);

/// The size of the normal window on a screen: the screen less a tenth of it each way, each
/// tenth rounded to the nearest pixel (1366 x 768 gives 1229 x 691).
QSize NormalWindowSize(const QSize& screen);

class TFormMainOscylograph : public QMainWindow {
    Q_OBJECT
public:
    /// Creates the window over the shell, with the command-line parameters (without the
    /// program's name) and the program folder (with its trailing '/'), and runs its creation.
    TFormMainOscylograph(TDataModuleOsc& shell, std::vector<std::string> parameters,
                         std::string programFolder, QWidget* parent = nullptr);
    ~TFormMainOscylograph() override;

    QMdiArea* mdiArea = nullptr;
    QToolBar* tbMain = nullptr;
    /// Panel 0 shows the long part of the hint under the mouse; the record displays write their
    /// read-outs into panel 1.
    StatusBarPanels* sbMain = nullptr;

    /// Normal at 90 % of the screen (with "{$WN}") or maximised.
    bool NormalWindow() const { return normal_; }
    /// Shows the window as the command line asked.
    void ShowAsAsked();

    /// The creation steps: window state, settings files, the stroke font, the shell's status
    /// bar, command 12.
    void FormCreate();
    /// The close: mirvas.gcf when auto-save is on, then mirvas.ini.
    void FormClose();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateToolBar();

    TDataModuleOsc& shell_;
    std::vector<std::string> parameters_;
    std::string folder_;
    bool normal_ = false;
    std::unique_ptr<StatusBarPanels> panels_;
    std::unique_ptr<TCHRFont> strokeFont_;
};

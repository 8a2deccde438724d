#pragma once
// The record window: the MDI child in which the oscillograph shows one record display (a
// record, a hodograph, a harmonic analysis, synthesised signals, a rebuilt curve or a reopened
// own graph file), with the three popup menus of the display (sub-windows, user markers,
// two-point markers) and their commands.
//
// The oscillograph creates the window, creates the display on its host and hands it over:
//     auto* w = new TFormChild;
//     auto& d = w->CreateDisplay<TPoleCreate>();   // or
//     SetDisplay(std::make_unique<...>(w->Host()))
//     ... d.LoadData(); d.ApplyXRange(); w->ShowIn(mdiArea); d.Arrange();
// The window owns the display from then on and frees it when it closes (it is freed itself on
// closing). Its activation leaves command 4 for the oscillograph's command timer, its table
// command 3 or 5 (OscCommand).

#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "graphlib/record/PoleGraph.h"

class PoleGraphView;
class QAction;
class QMdiArea;
class QMenu;
class QPrinter;

class TFormChild : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TFormChild(QWidget* parent = nullptr);
    ~TFormChild() override;

    /// The view the display lives on; a display is created with Host() as its host.
    PoleGraphView* View() const { return view_; }
    IPoleGraphHost* Host() const;
    /// The hosted display; nullptr before it is set and after the window closed.
    TPoleGraph* Display() const { return display_.get(); }
    /// Takes the display created on Host(); it gets this window as its owner.
    void SetDisplay(std::unique_ptr<TPoleGraph> display);
    /// Creates a display of class T on Host() (T(host, args...)) and takes it.
    template <class T, class... Args>
    T& CreateDisplay(Args&&... args) {
        auto display = std::make_unique<T>(Host(), std::forward<Args>(args)...);
        T& ref = *display;
        SetDisplay(std::move(display));
        return ref;
    }

    /// Adds the window to an MDI area and shows it, maximised as designed or normal.
    void ShowIn(QMdiArea& area, bool maximised = true);

    /// True while w is a record window that has not begun to go away.
    static bool IsLive(const TFormChild* w);

    // --- The oscillograph's commands on the active record window -----------------------------

    /// Saves the display as an own graph file under the chosen name with the extension
    /// ".prv" (asks before replacing a file); true when written.
    bool SaveAs(const std::string& fileName);
    /// Puts the display on the clipboard as a picture of the size of its client area, in the
    /// document colours (white background, silver axes, grey texts); the screen colours
    /// stay.
    void CopyToClipboard();
    /// Prints the display in a print job "Печать графиков"; false when the job did not start.
    bool Print(QPrinter& printer);
    /// The COMTRADE export of a display of recorded signals (Kind 1, SubKind 1; others are
    /// left alone): the parameters dialog, then the file name (chooseFileName, empty when
    /// cancelled; the save dialog when not given), then the .CFG and .DAT files.
    bool ExportComtrade(const std::function<std::string()>& chooseFileName = {});

    // --- Components ---------------------------------------------------------------------------

    QAction* acSelectGraph = nullptr;
    QAction* acRange = nullptr;
    QAction* acScaleWindow = nullptr;
    QAction* acCfgGraph = nullptr;
    QAction* acTableForm = nullptr;
    QAction* acMarkerValue = nullptr;
    QAction* acMarkerActive = nullptr;
    QAction* acDeleteMarker = nullptr;
    QAction* acDeleteMarkerAll = nullptr;

    QMenu* pmenuGraph = nullptr;    // miSelect (acSelectGraph), miComent, miRange (acRange),
                                    // miScaleWindow, miLocalConfig, miVisibleH, miTable, miFurje
    QMenu* pMenuMarker = nullptr;   // acMarkerValue, miNameMarker, acMarkerActive, acDeleteMarker,
                                    // acDeleteMarkerAll, miShowCoord1
    QMenu* pMenuMarker2 = nullptr;  // acMarkerValue, miNameMarker2, miColorMarker, acDeleteMarker,
                                    // acDeleteMarkerAll, miShowCoord2
    QAction* miComent = nullptr;
    QAction* miVisibleH = nullptr;
    QAction* miFurje = nullptr;
    QAction* miNameMarker = nullptr;
    QAction* miShowCoord1 = nullptr;
    QAction* miNameMarker2 = nullptr;
    QAction* miColorMarker = nullptr;
    QAction* miShowCoord2 = nullptr;

    /// The colour dialog (dlgColor), opened on a colour; nothing when cancelled. Tests
    /// replace it.
    std::function<std::optional<TColor>(TColor initial)> PickColor;

    // --- Handlers -----------------------------------------------------------------------------

    void FormActivate();
    void FormDeactivate();
    void pmenuGraphPopup();
    void pMenuMarkerPopup();
    void pMenuMarker2Popup();
    void acSelectGraphExecute();
    void acRangeExecute();
    void acScaleWindowExecute();
    void acCfgGraphExecute();
    void acTableFormExecute();
    void miComentClick();
    void miFurjeClick();
    void miVisibleHClick();
    void acMarkerValueExecute();
    void miNameMarkerClick();
    void acMarkerActiveExecute();
    void acDeleteMarkerExecute();
    void acDeleteMarkerAllExecute();
    void miShowCoord1Click();
    void miShowCoord2Click();
    void miColorMarkerClick();

protected:
    /// FormClose: the display is released (see ReleaseDisplay), the window freed.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    /// A harmonic analysis gives its period back to the record it analyses; any other display
    /// closes its analysis result windows (when closeResults); then the display is freed.
    void ReleaseDisplay(bool closeResults);

    PoleGraphView* view_ = nullptr;
    std::unique_ptr<TPoleGraph> display_;
};

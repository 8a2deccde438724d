#pragma once
// The base of the overcurrent and differential windows: a module window on a page chain of the
// test window (QtBase) over one test object (Obj) and its point-by-point run (RunT, a TRelayRun
// that tells the window what to show through View). It holds the object and the run and the
// controls both windows have, does for both what the main window asks (the object's file, the
// caption, the protocol pages, the close question), and shows what the run says of its Start
// buttons, lamp and time.
//
// Window, the derived window, gives: kModule (TRelayModuleInfo), OpenWindow() (the module's open
// window), and TestPreview(), ApplyColors(bool), ReportPageCode() and PreviewMouseDown.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "platform/FileIO.h"
#include "testsys/modules/relays/ui/RelayModuleClose.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/GraphPreview.h"

class GraphPreviewWidget;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;

inline constexpr const char* kRelayRioFilter = "|Формат RIO (*.rio)|*.rio";

/// What names a relay module window.
struct TRelayModuleInfo {
    const char* Title;      // the window's caption and the file filter's name
    const char* Extension;  // of the object files, without the dot
    int NameIndex;          // the module's entry of the names file
    int ReportConfig;       // the protocol page codes of the configuration and the test page
    int ReportTest;
};

// ---- what the template does through Qt (RelayTestForm.cpp) ----

/// Inserts `pages` after the configuration page `config`, shows the configuration page and
/// lets `filter` see the page control's events.
void InsertModulePages(QTabWidget* pageMain, QWidget* config,
                       std::initializer_list<std::pair<QWidget*, const char*>> pages,
                       QObject* filter);
/// A Start button's caption, red while a run goes.
void ShowRunCaption(QPushButton* button, const std::string& caption, bool red);
void ShowRunLamp(QLabel* lamp, bool red);
void ShowRunTime(QLabel* panel, const std::string& text);
/// Row `row` of the grid becomes the current one (at `column`) when the grid has it.
void SelectGridRow(QTableWidget* grid, int row, int column);
/// The controls a run holds: the menu bar with its close command and `groups`; in a
/// single-point run (`single`) `singleControls` and the list's Start button `start`, in a list
/// run the single point's group `singleGroup`.
void EnableRunHeldControls(QMenuBar* menu, QAction* close, std::initializer_list<QWidget*> groups,
                           bool single, std::initializer_list<QWidget*> singleControls,
                           QPushButton* start, QGroupBox* singleGroup, bool enabled);
/// The test page's preview on its widget: the box cursor, the program's preview menu and the
/// mouse.
void AttachTestPreview(GraphPreviewWidget* box, TGraphPreview* preview,
                       std::function<void(TMouseButton, TShiftState, int, int)> onMouseDown);

template <class Window, class QtBase, class Obj, class RunT, class View>
class TRelayTestForm : public QtBase, public View, public TModuleObjectWindow<Window> {
public:
    /// The window's frame: deleted when it closes, its caption and the close menu.
    explicit TRelayTestForm(QWidget* parent) : QtBase(parent) {
        this->setAttribute(Qt::WA_DeleteOnClose);
        this->setWindowTitle(Window::kModule.Title);
        mainMenu = AddCloseMenu(this, miClose, [this] { miCloseClick(); });
    }

    /// The test object (owned; freed with the window) and its run.
    std::unique_ptr<Obj> Object;
    std::unique_ptr<RunT> Run;

    // ---- what the main window calls (TModuleWindow) ----

    /// The module's own files; Open also takes RIO files, and Save asks for a name for an
    /// imported one.
    TModuleFiles ObjectFiles() const override {
        TModuleFiles files = TModuleFiles::Plain(Window::kModule.Title, Window::kModule.Extension);
        files.OpenFilter += kRelayRioFilter;
        files.RioAsksForName = true;
        return files;
    }
    std::string OpenRefusal(const std::string& fileName) const override {
        return Obj::OpenRefusal(fileName);
    }
    /// The name with the module's extension, which the object's writer forces.
    std::string WrittenFileName(const std::string& fileName) const override {
        return ChangeFileExt(fileName, std::string(".") + Window::kModule.Extension);
    }
    /// Writes under the name with the module's extension (the shared save asked before a file
    /// would be replaced: the object writes at once).
    bool WriteObject(const std::string& fileName) override {
        if (!Object) return false;
        Object->FileName = WrittenFileName(fileName);
        return Object->SaveToFile();
    }
    /// "<program title> - <module title> [<file>]" as the main window's caption.
    void SetMainCaption() override {
        this->SetHostCaption(this, ModuleHost.ProgramTitle + " - " + Window::kModule.Title + " [" +
                                       this->ObjectFileName() + "]");
    }
    /// The configuration page, or the test page with the preview's picture in the protocol
    /// colours.
    void AddReport(TReportComment comment, TReportPages& pages) override {
        if (!Object) return;
        const int code = this->ReportPageCode();
        if (code == Window::kModule.ReportConfig) {
            Object->AddConfigReport(comment, pages);
        } else if (code == Window::kModule.ReportTest) {
            self()->ApplyColors(true);
            Object->AddTestReport(comment, self()->TestPreview(), pages);
            self()->ApplyColors(false);
        }
    }

    // ---- the run ----

    void btStartClick() {
        if (Run) Run->btStartClick();
    }
    void btStartITestClick() {
        if (Run) Run->btStartITestClick();
    }
    void ShowStartCaption(bool single, const std::string& caption, bool red) override {
        ShowRunCaption(single ? btStartITest : btStart, caption, red);
    }
    void ShowLamp(bool red) override {
        lampOn_ = red;
        ShowRunLamp(imLamp, red);
    }
    void ShowElapsed(const std::string& text) override { ShowRunTime(pnTime, text); }
    /// Whether the trip lamp shows the red picture.
    bool LampOn() const { return lampOn_; }

    // ---- closing ----

    void miCloseClick() { CloseModuleFrame(this); }
    /// Whether the window may close now: never while a run goes (the main window is disabled
    /// then); otherwise the close question.
    bool FormCloseQuery() {
        if (Run && Run->Running) return false;
        return !Object || this->ModuleCloseQuery();
    }
    void FormClose() {
        closed_ = true;
        if (Window::OpenWindow() == this) Window::OpenWindow() = nullptr;
        const std::string name = Object ? Object->FileName : std::string();
        NameObj[Window::kModule.NameIndex] = IsRioFileName(name) ? std::string() : name;
        if (Run) {
            Run->tmTimePn.SetEnabled(false);
            Run->tmBlincBt.SetEnabled(false);
            Run->RemoveLinkHandlers();
        }
        ModuleClosing();
        this->SetHostCaption(this, ModuleHost.ProgramTitle);
        if (this->OnModuleClose) this->OnModuleClose();
    }

    // ---- controls both windows have ----

    QMenuBar* mainMenu = nullptr;
    QAction* miClose = nullptr;
    QComboBox* cbNumContact = nullptr;
    QWidget *pageParam = nullptr, *pageTest = nullptr;
    /// The test points with their buttons, the preview, the single point.
    QGroupBox *gbParam = nullptr, *gbPreview = nullptr, *gbITest = nullptr;
    QMenu* pmVisibleColTable = nullptr;
    QPushButton *btAdd = nullptr, *btEdit = nullptr, *btDelete = nullptr, *btDeleteAll = nullptr;
    /// The run row and the single point's Start button.
    QLabel *imLamp = nullptr, *pnTime = nullptr;
    QPushButton *btStart = nullptr, *btStartITest = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override {
        HandleModuleCloseEvent(
            e, closed_, [this] { return FormCloseQuery(); }, [this] { FormClose(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (Run && Run->Running && IsPageChangeEvent(this->pageMain, watched, event))
            return true;  // no page change during a run
        return QtBase::eventFilter(watched, event);
    }

    /// The module's pages after the configuration page.
    void InsertPages(std::initializer_list<std::pair<QWidget*, const char*>> pages) {
        InsertModulePages(this->pageMain, this->pageConfig, pages, this);
    }
    /// The opener's first steps on a new object: it becomes the window's object, named
    /// `fileName` (empty: a new object), with its configuration and the regime the AC page
    /// shows (read-only).
    template <class Regime>
    void BindObject(std::unique_ptr<Obj> object, const std::string& fileName, Regime Obj::*regime) {
        this->PageChangeAllowed = true;
        Object = std::move(object);
        Object->FileName = fileName;
        this->Config = &Object->Config;
        this->VectDiagram = &(Object.get()->*regime);
        this->BindVectDiagram();
        this->sbVectDiagram->setVisible(false);
    }
    /// The caption set and the window shown (in the main window's MDI area when it has one).
    void ShowModuleWindow() {
        this->SetMainCaption();
        if (ModuleHost.ShowWindow)
            ModuleHost.ShowWindow(this);
        else
            this->show();
    }
    /// The test page's preview attached to its widget.
    void AttachPreview(GraphPreviewWidget* box, TGraphPreview* preview) {
        AttachTestPreview(box, preview, [this](TMouseButton b, TShiftState s, int x, int y) {
            self()->PreviewMouseDown(b, s, x, y);
        });
    }
    /// The window's side of a run's start (false) and end (true): the main window, the menu,
    /// the page change, `groups`; in a single-point run `singleControls` and the list's Start
    /// button, in a list run the single point's group.
    void EnableRunFrame(bool enabled, bool single, std::initializer_list<QWidget*> groups,
                        std::initializer_list<QWidget*> singleControls) {
        if (ModuleHost.EnableMainForm) ModuleHost.EnableMainForm(enabled);
        this->PageChangeAllowed = enabled;
        EnableRunHeldControls(mainMenu, miClose, groups, single, singleControls, btStart, gbITest,
                              enabled);
    }
    /// Row `row` of a point grid becomes the current one without the grid's selection handler.
    void SelectPointRow(QTableWidget* grid, int row, int column) {
        const bool was = filling_;
        filling_ = true;
        SelectGridRow(grid, row, column);
        filling_ = was;
    }
    /// The window closes: what the module releases besides the run's hooks.
    virtual void ModuleClosing() {}

    bool closed_ = false;
    bool filling_ = false;  // the controls are being filled: their change signals do nothing
    bool lampOn_ = false;

private:
    Window* self() { return static_cast<Window*>(this); }
};

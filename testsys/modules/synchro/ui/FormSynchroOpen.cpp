// The synchronizer window's life: the opener, the main window's calls (caption, colours), the
// link's hooks, the Start buttons and the run's view, and closing.

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/synchro/ui/FormConfigSyn.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/modules/synchro/ui/SynchroscopeBox.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

// Runs the synchronizer window from opening to closing and passes calls between the main window,
// the device link and the run. OpenSynchroModule keeps a single window through this pointer, and
// OpenWith loads the object before it builds the plane and the run on top of it. From then on link
// events and the Start buttons go down into Run, while Run calls back through the view methods to
// change captions, lamps, times and the enabled state. Closing is refused while a run is going;
// otherwise FormClose clears the pointer, the link hooks and the input and output configuration.
TFormSynchro* FormSynchro = nullptr;

namespace {

constexpr int kNameIndex = 8;  // the synchronizer's entry of the names file

}  // namespace

// A second call while the window is open only focuses it: FileName is then ignored and the loaded
// object stays. The caller must not delete the returned window, which deletes itself on closing.
TFormSynchro* OpenSynchroModule(const std::string& FileName) {
    if (FormSynchro) {
        FocusModuleWindow(FormSynchro);
        return FormSynchro;
    }
    auto* w = new TFormSynchro();
    // Set before OpenWith, so code reached while the file loads already finds the window through
    // FormSynchro.
    FormSynchro = w;
    w->OpenWith(std::make_unique<TObjSynchro>(), FileName);
    return w;
}

void TFormSynchro::OpenWith(std::unique_ptr<TObjSynchro> object, const std::string& FileName) {
    Object = std::move(object);
    Object->FileName = FileName;
    // Config points into Object, so it is valid only as long as this object lives.
    Config = &Object->Config;
    Object->LoadFromFile();
    ShowConfig();
    SetMainCaption();
    if (ModuleHost.ShowWindow)
        ModuleHost.ShowWindow(this);
    else
        show();

    // Plane is constructed from WindowPreview and Object, and Run from Object, Plane and this
    // view, so the three must be created in this order.
    WindowPreview = std::make_unique<TGraphPreview>(pbWindow, LineEditReadout(eddfW),
                                                    LineEditReadout(eddUW), TDrawBounds{});
    Plane = std::make_unique<TSynchroPlane>(*WindowPreview, *Object);
    pbWindow->SetBoxCursor(3);
    if (DataModPreview) {
        pbWindow->SetPopupMenu(DataModPreview->pmPreview.get());
        DataModPreview->Preview = WindowPreview.get();
    }
    pbWindow->OnMouseDown = [this](TMouseButton b, TShiftState s, int x, int y) {
        WindowMouseDown(b, s, x, y);
    };
    pbWindow->OnMouseMove = [this](TShiftState s, int x, int y) { WindowMouseMove(s, x, y); };
    pbWindow->OnMouseUp = [this](TMouseButton b, TShiftState s, int x, int y) {
        WindowMouseUp(b, s, x, y);
    };
    pbSynchronoscop->Object = Object.get();
    Run = std::make_unique<TSynchroRun>(*Object, Plane.get(), *this);

    // Has to wait for WindowPreview: ShowObject ends in RepaintPlane, which does nothing while the
    // preview is null.
    ShowObject();
    BuildWindowGraphs();
    BuildGridHeader();
    ApplyColors(false);
    // Hooked up last, so link events find Run and the filled controls in place.
    InstallLinkHooks();
}

void TFormSynchro::SetMainCaption() {
    SetHostCaption(this, ModuleHost.ProgramTitle + " - Синхронизатор [" + ObjectFileName() + "]");
}

std::string TFormSynchro::OpenRefusal(const std::string& fileName) const {
    return TObjSynchro::OpenRefusal(fileName);
}

TModuleFiles TFormSynchro::ObjectFiles() const {
    TModuleFiles files = TModuleFiles::Plain("Синхронизатор", "syn");
    files.OpenFilter += "|Формат RIO (*.rio)|*.rio";
    files.RioAsksForName = true;
    return files;
}

// The old extension is replaced, so an object read from bay1.rio is written as bay1.syn and its
// RIO source is not overwritten.
std::string TFormSynchro::WrittenFileName(const std::string& fileName) const {
    return ChangeFileExt(fileName, ".syn");
}

std::string TFormSynchro::SaveQuestionFileName() const {
    return ChangeFileExt(ObjectFileName(), ".SYN");
}

// The configuration and settings pages are tested first and need no object. A code of 18 or 22
// implies that Object is set, which HasReportContent and AddReport rely on.
int TFormSynchro::ReportPageCode() const {
    if (ConfigurationShown()) return 17;
    if (pageMain->currentWidget() != pageTest || !Object) return 0;
    return Object->Mode == smTrajectory ? 22 : 18;
}

bool TFormSynchro::HasReportContent() const {
    const int code = ReportPageCode();
    // Code 0 can mean that there is no Object, so it is tested before Object is dereferenced. A
    // null ActivePoints counts as empty.
    return code == 17 || (code != 0 && Object->ActivePoints && !Object->ActivePoints->empty());
}

void TFormSynchro::AddReport(TReportComment comment, TReportPages& pages) {
    const int code = ReportPageCode();
    if (code == 17) {
        Object->AddConfigReport(comment, pages);
        return;
    }
    if (code == 0 || !Plane) return;
    // The report colours are on the plane just for the picture. Without the second call the next
    // repaint on the screen would still use them.
    ApplyColors(true);
    if (code == 22)
        Object->AddManualReport(comment, WindowPreview.get(), pages, Plane->PointsGraph);
    else
        Object->AddTestReport(comment, WindowPreview.get(), pages, Plane->PointsGraph);
    ApplyColors(false);
}

void TFormSynchro::ConfigureGraphics(QWidget* parent) {
    if (Object && ExecuteConfigSyn(Settings, Object->SynchroColors, parent) == mrOk)
        ApplyColors(false);
}

bool TFormSynchro::ConfigurationShown() const {
    QWidget* page = pageMain->currentWidget();
    return page == pageConfig || page == pageParam;
}

void TFormSynchro::ApplyColors(bool ForReport) {
    if (!Plane) return;
    Plane->ApplyColors(ForReport);
    // A report needs only the plane's colours. Returning here leaves the visible panels alone,
    // since AddReport puts the display colours back straight after.
    if (ForReport) return;
    const QColor background = ToQColor(Settings.StoredConfigGraph.BackgroundColor);
    for (QWidget* w : {static_cast<QWidget*>(pbWindow), static_cast<QWidget*>(pbSynchronoscop)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, background);
        w->setPalette(p);
    }
    RepaintPlane();
    DrawSynchronoscope();
    const bool white = ConfigGraph.BackgroundColor == clWhite;
    QPalette p = pnTime->palette();
    p.setColor(QPalette::Window, white ? QColor(255, 255, 255) : QColor(0, 0, 0));
    p.setColor(QPalette::WindowText, white ? QColor(0, 128, 0) : QColor(0, 255, 0));
    pnTime->setPalette(p);
}

// ---- the link ---------------------------------------------------------------------------------

void TFormSynchro::InstallLinkHooks() {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return;
    // The hooks set here capture this window, so they must be removed before it is destroyed;
    // FormClose does that.
    link->OnBinaryInputEvents = [this] { RecordInputEvents(); };
    link->OnBinaryInputState = [this](uint8_t s) { ShowInputStates(s); };
    link->OnRegimeAbort = [this] { AbortRun(); };
    // Emptied rather than set, so that handlers left by an earlier user of the link do not stay in
    // place.
    link->OnRegimeEnd = nullptr;
    link->OnRunTime = nullptr;
    link->OnRegimeStart = nullptr;
    link->OnRunReset = [this] { ResetStartButton(); };
}

void TFormSynchro::RemoveLinkHooks() {
    TDataModuleCom* link = DataModuleCom;
    if (!link) return;
    link->OnBinaryInputEvents = nullptr;
    link->OnBinaryInputState = nullptr;
    link->OnRegimeAbort = nullptr;
    link->OnRunReset = nullptr;
    link->OnBinaryOutputState = nullptr;
}

void TFormSynchro::RecordInputEvents() {
    if (Run) Run->RecordInputEvents();
}

void TFormSynchro::ShowInputStates(uint8_t States) {
    if (Run) Run->ShowInputStates(States);
}

void TFormSynchro::AbortRun() {
    if (Run) Run->AbortRun();
}

void TFormSynchro::ResetStartButton() {
    if (Run) Run->ResetStartButton();
}

// ---- Start ------------------------------------------------------------------------------------

void TFormSynchro::btStartClick() {
    // The window is shown before OpenWith creates Run, so a click that comes too early is dropped.
    if (Run) Run->StartClick(TSynchroStart::PointSet);
}

void TFormSynchro::btStartOneClick() {
    if (Run) Run->StartClick(TSynchroStart::Single);
}

void TFormSynchro::btStartOne_2Click() {
    if (Run) Run->StartClick(TSynchroStart::SingleTrajectory);
}

// ---- the run's view ---------------------------------------------------------------------------

void TFormSynchro::SetStartCaption(TSynchroStart button, const std::string& caption) {
    QPushButton* b = button == TSynchroStart::PointSet ? btStart
                     : button == TSynchroStart::Single ? btStartOne
                                                       : btStartOne_2;
    b->setText(Q(caption));
    QPalette p = b->palette();
    // The caption doubles as the state: exactly "Старт" gives black text and anything else red, so
    // a new idle caption has to be changed here too.
    p.setColor(QPalette::ButtonText, caption == "Старт" ? QColor(Qt::black) : QColor(Qt::red));
    b->setPalette(p);
}

// Enabling must be called with the same value of single as disabling was. A set run switches the
// two system 2 groups and leaves btStart alone; a single run switches btStart and the system 2
// fields one by one. Ending a single run with single false would leave btStart and those fields
// disabled.
void TFormSynchro::EnableRunControls(bool enabled, bool single) {
    if (ModuleHost.EnableMainForm) ModuleHost.EnableMainForm(enabled);
    miClose->setEnabled(enabled);
    pageMain->tabBar()->setEnabled(enabled);
    gbSys1->setEnabled(enabled);
    if (single) {
        btStart->setEnabled(enabled);
        // Going field by field keeps the groups themselves enabled. btStartOne and btStartOne_2
        // are not in the list, so this method does not disable them during their own run.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 edUSys2,   edPhiSys2,   edfSys2,   eddUSys2,   eddPhiSys2,   eddfSys2,
                 sbdUUp,    sbdUDown,    sbdPhiUp,  sbdPhiDown, sbdfUp,       sbdfDown,
                 edUSys2_1, edPhiSys2_1, edfSys2_1, eddUSys2_1, eddPhiSys2_1, eddfSys2_1,
                 edUSys2_2, edPhiSys2_2, edfSys2_2, eddUSys2_2, eddPhiSys2_2, eddfSys2_2})
            w->setEnabled(enabled);
    } else {
        gbSys2_1->setEnabled(enabled);
        gbSys2_2->setEnabled(enabled);
    }
    gbParam->setEnabled(enabled);
    gbRegim->setEnabled(enabled);
    gbSpeed->setEnabled(enabled);
    // In trajectory mode edMaxTime is left as it is, which fits edParamExit: it takes no typed
    // length in that mode.
    if (enabled && Object && Object->Mode != smTrajectory) edMaxTime->setEnabled(true);
}

void TFormSynchro::SelectRow(int row) {
    // Rows count from 1 here and from 0 in the grid, so row 3 selects grid row 2. filling_ mutes
    // the change signal while the cell moves, and sgParamSelectCell is then called directly, also
    // for a row outside the grid. filling_ ends up false, so this must not be called in the middle
    // of another fill.
    if (row >= 1 && row <= sgParam->rowCount()) {
        filling_ = true;
        // currentColumn is -1 when no cell is current, hence the floor of 0.
        sgParam->setCurrentCell(row - 1, std::max(sgParam->currentColumn(), 0));
        filling_ = false;
    }
    sgParamSelectCell(row);
}

void TFormSynchro::ShowRunTime(const std::string& text) {
    edMaxTime->setText(Q(text));
}

void TFormSynchro::ShowElapsed(const std::string& text) {
    pnTime->setText(Q(text));
}

void TFormSynchro::RepaintPlane() {
    if (WindowPreview) WindowPreview->Paint();
}

void TFormSynchro::DrawSynchronoscope() {
    pbSynchronoscop->Draw();
}

void TFormSynchro::SetLamp(int input, bool on) {
    // Inputs run from 0 to 7, the size of lamps_. The state is kept even if no lamp belongs to the
    // input, so LampOn answers by input, not by picture.
    if (input < 0 || input >= 8 || !Object) return;
    lamps_[static_cast<size_t>(input)] = on;
    const TObjSynchro& o = *Object;
    // The lamp is found through the settings: with InFUp at 2, input 2 drives imLampfH.
    const std::pair<int32_t, QLabel*> lamps[5] = {{o.InUUp, imLampUH},
                                                  {o.InUDown, imLampUL},
                                                  {o.InFUp, imLampfH},
                                                  {o.InFDown, imLampfL},
                                                  {o.InCBClose, imLampQ}};
    for (const auto& [in, lamp] : lamps)
        if (in == input) lamp->setPixmap(LampPixmap(on));
}

bool TFormSynchro::LampOn(int input) const {
    return input >= 0 && input < 8 && lamps_[static_cast<size_t>(input)];
}

// ---- closing ----------------------------------------------------------------------------------

void TFormSynchro::miCloseClick() {
    CloseModule();
}

bool TFormSynchro::FormCloseQuery() {
    // No close while a run goes (the main window is disabled then).
    if (Run && !Run->RunIdle) return false;
    return !Object || ModuleCloseQuery();
}

void TFormSynchro::FormClose() {
    // Set first, because edParamExit and ComboChanged return at once when closed_ is true; a field
    // left during closing then no longer changes the object.
    closed_ = true;
    if (FormSynchro == this) FormSynchro = nullptr;
    const std::string name = Object ? Object->FileName : std::string();
    // A RIO file is only an import source, so its name is not remembered and the entry becomes
    // empty.
    NameObj[kNameIndex] = IsRioFileName(name) ? std::string() : name;
    RemoveLinkHooks();
    if (DataModuleCom) {
        DataModuleCom->ClearBinaryInputConfig();
        DataModuleCom->ClearBinaryOutputConfig();
    }
    SetHostCaption(this, ModuleHost.ProgramTitle);
    if (OnModuleClose) OnModuleClose();
}

void TFormSynchro::closeEvent(QCloseEvent* e) {
    // After FormClose a further close event is accepted without a second question or a second
    // cleanup.
    if (closed_) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

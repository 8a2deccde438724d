/*
 * Runs the menus and dialogs of an MDI window that owns one record display, and hands the results
 * to the display or to the functions of RecordWindowCommands. SetDisplay supplies the display;
 * before that, and after ReleaseDisplay, the commands find none and do nothing. A static list of
 * existing windows lets a harmonic analysis check that the window it came from still exists before
 * following the pointer to it. Requests to the oscillograph are left as a code in OscCommand.
 * Closing a window also closes its analysis results, while destroying it unclosed leaves them
 * open.
 */
#include "graphlib/recwin/ui/FormChild.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QMdiArea>
#include <QMenu>
#include <QPrinter>

#include <algorithm>
#include <vector>

#include "graphlib/config/ui/GraphConfigDialog.h"
#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/files/ui/CommentDialog.h"
#include "graphlib/files/ui/ComtradeExportDialog.h"
#include "graphlib/files/ui/FormDataCreate.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "graphlib/markers/ui/FormRangeGraph.h"
#include "graphlib/markers/ui/FormVisibleH.h"
#include "graphlib/markers/ui/FormWindowScale.h"
#include "graphlib/markers/ui/MarkerTableWidget.h"
#include "graphlib/record/ui/PoleGraphOutput.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/record/ui/ReadProgress.h"
#include "graphlib/recwin/RecordWindowCommands.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"

namespace {

// Captions of the window's items ("..." where a dialog follows).
constexpr const char* kNonameCaption = "Noname";
constexpr const char* kCommentText = "Комментарий";
constexpr const char* kVisibleHarmonicsCaption = "Отображение гармоник...";
constexpr const char* kFourierCaption = "График из разложения";
constexpr const char* kNameCaption = "Название...";
constexpr const char* kShowValuesCaption = "Значение сигналов";
constexpr const char* kColourCaption = "Цвет...";
constexpr const char* kRangeCaption = "Диапазон...";
constexpr const char* kLocalConfigCaption = "Локальная конфигурация...";
constexpr const char* kTableFormCaption = "Табличная форма...";
constexpr const char* kMarkerTimeCaption = "Значение времени...";
constexpr const char* kMarkerActiveCaption = "Активный";
constexpr const char* kDeleteCaption = "Удалить";
constexpr const char* kScaleWindowCaption = "Масштаб подокна...";
constexpr const char* kDeleteAllCaption = "Удалить все...";
constexpr const char* kPrintJobTitle = "Печать графиков";

/// The design size of the client area [px].
constexpr int kClientWidth = 614;
constexpr int kClientHeight = 422;

/// The record windows that exist and have not begun to go away.
std::vector<const TFormChild*>& LiveForms() {
    static std::vector<const TFormChild*> forms;
    return forms;
}

/// The view of a record window: the display prints the window's own caption.
class TFormChildView : public PoleGraphView {
public:
    TFormChildView(TFormChild* form) : PoleGraphView(nullptr), form_(form) {}
    std::string OwnerCaption() const override { return form_->windowTitle().toStdString(); }

private:
    TFormChild* form_;
};

/// The widget an analysis result window pointer names, when that window still exists.
QWidget* LiveWidget(void* window) {
    // The pointer may be stale, so it is only compared with the addresses of the application's
    // widgets and never followed. It must hold the address of the QWidget itself, since the
    // comparison is made after converting each widget to void*.
    if (!window) return nullptr;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (static_cast<void*>(w) == window) return w;
    return nullptr;
}

/// Closes an analysis result window: its MDI frame when it sits in one.
void CloseResultWindow(void* window) {
    QWidget* w = LiveWidget(window);
    if (!w) return;
    // The frame is closed only when this widget is its content; a free-standing window, or one
    // with another kind of parent, is closed directly.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        frame && frame->widget() == w)
        frame->close();
    else
        w->close();
}

}  // namespace

TFormChild::TFormChild(QWidget* parent) : QMdiSubWindow(parent) {
    LiveForms().push_back(this);
    // An accepted close deletes the window, so a pointer to it kept elsewhere has to pass IsLive
    // before use.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Q(kNonameCaption));
    view_ = new TFormChildView(this);
    view_->resize(kClientWidth, kClientHeight);
    setWidget(view_);
    // The order matters: the menus take the action pointers, and SetPopupMenus takes the menu
    // pointers, so each step needs the one before it.
    CreateActions();
    CreateMenus();
    view_->SetPopupMenus(pmenuGraph, pMenuMarker, pMenuMarker2);
    // The colour choice is a replaceable function. A cancelled dialog yields an invalid QColor,
    // which becomes nullopt, so the caller can tell it from a chosen colour.
    PickColor = [this](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), this);
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    // The signal reports other state changes too, such as maximising. Comparing the active flag
    // before and after lets only a real change through: a window that is active both before and
    // after being maximised calls neither handler.
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool was = before.testFlag(Qt::WindowActive);
                const bool is = now.testFlag(Qt::WindowActive);
                if (is && !was) FormActivate();
                if (was && !is) FormDeactivate();
            });
}

TFormChild::~TFormChild() {
    // The MDI frame still reports its deactivation while it goes; this part is gone by then.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
    // The window leaves the list before its display is released, so IsLive already answers false
    // for it during the rest of the destruction.
    auto& forms = LiveForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // Destroyed without being closed (its MDI area went away): other windows are left alone.
    ReleaseDisplay(false);
}

// Looks the address up without following it, so it may be asked about a window that is already
// destroyed; null gives false.
bool TFormChild::IsLive(const TFormChild* w) {
    const auto& forms = LiveForms();
    return w && std::find(forms.begin(), forms.end(), w) != forms.end();
}

IPoleGraphHost* TFormChild::Host() const {
    return view_;
}

// Takes ownership; a display held before is destroyed by the assignment. Owner leads from the
// display back to this window.
void TFormChild::SetDisplay(std::unique_ptr<TPoleGraph> display) {
    display_ = std::move(display);
    if (display_) display_->Owner = this;
}

void TFormChild::ShowIn(QMdiArea& area, bool maximised) {
    area.addSubWindow(this);
    if (maximised) {
        showMaximized();
    } else {
        // The size set by resize includes the frame, so the margins are added to the client size.
        // With margins of 4 left, right and bottom and 30 at the top, the window becomes 622 by
        // 456 pixels.
        const QMargins m = contentsMargins();
        resize(kClientWidth + m.left() + m.right(), kClientHeight + m.top() + m.bottom());
        showNormal();
    }
}

// --- Components ------------------------------------------------------------------------------

void TFormChild::CreateActions() {
    // The window is the parent of each action and so deletes it; the menus only refer to the
    // actions, which lets one action appear in two menus.
    const auto action = [this](const char* name, const char* caption, void (TFormChild::*slot)()) {
        auto* a = new QAction(Q(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    acSelectGraph = action("acSelectGraph", kEditSignalsCaption, &TFormChild::acSelectGraphExecute);
    acRange = action("acRange", kRangeCaption, &TFormChild::acRangeExecute);
    acScaleWindow = action("acScaleWindow", kScaleWindowCaption, &TFormChild::acScaleWindowExecute);
    acCfgGraph = action("acCfgGraph", kLocalConfigCaption, &TFormChild::acCfgGraphExecute);
    acTableForm = action("acTableForm", kTableFormCaption, &TFormChild::acTableFormExecute);
    acMarkerValue = action("acMarkerValue", kMarkerTimeCaption, &TFormChild::acMarkerValueExecute);
    acMarkerActive =
        action("acMarkerActive", kMarkerActiveCaption, &TFormChild::acMarkerActiveExecute);
    acDeleteMarker = action("acDeleteMarker", kDeleteCaption, &TFormChild::acDeleteMarkerExecute);
    acDeleteMarkerAll =
        action("acDeleteMarkerAll", kDeleteAllCaption, &TFormChild::acDeleteMarkerAllExecute);

    // The dots are added here because miComentClick uses the bare word at the start of the
    // dialog's title.
    const std::string comment = std::string(kCommentText) + "...";
    miComent = action("miComent", comment.c_str(), &TFormChild::miComentClick);
    miVisibleH = action("miVisibleH", kVisibleHarmonicsCaption, &TFormChild::miVisibleHClick);
    miFurje = action("miFurje", kFourierCaption, &TFormChild::miFurjeClick);
    miNameMarker = action("miNameMarker", kNameCaption, &TFormChild::miNameMarkerClick);
    miShowCoord1 = action("miShowCoord1", kShowValuesCaption, &TFormChild::miShowCoord1Click);
    miShowCoord1->setCheckable(true);
    // Both name items run the same slot, and no marker is passed along: the display itself has to
    // know which marker the menu was opened for.
    miNameMarker2 = action("miNameMarker2", kNameCaption, &TFormChild::miNameMarkerClick);
    miColorMarker = action("miColorMarker", kColourCaption, &TFormChild::miColorMarkerClick);
    miShowCoord2 = action("miShowCoord2", kShowValuesCaption, &TFormChild::miShowCoord2Click);
    miShowCoord2->setCheckable(true);
}

void TFormChild::CreateMenus() {
    pmenuGraph = new QMenu(this);
    pmenuGraph->setObjectName("pmenuGraph");
    pmenuGraph->addAction(acSelectGraph);
    pmenuGraph->addSeparator();
    pmenuGraph->addActions({miComent, acRange, acScaleWindow, acCfgGraph, miVisibleH});
    pmenuGraph->addSeparator();
    pmenuGraph->addActions({acTableForm, miFurje});
    // aboutToShow is emitted before the menu appears, so the handler can still hide items and set
    // the caption for this opening. The marker menus refresh their check marks in the same way.
    connect(pmenuGraph, &QMenu::aboutToShow, this, &TFormChild::pmenuGraphPopup);

    pMenuMarker = new QMenu(this);
    pMenuMarker->setObjectName("pMenuMarker");
    pMenuMarker->addActions(
        {acMarkerValue, miNameMarker, acMarkerActive, acDeleteMarker, acDeleteMarkerAll});
    pMenuMarker->addSeparator();
    pMenuMarker->addAction(miShowCoord1);
    connect(pMenuMarker, &QMenu::aboutToShow, this, &TFormChild::pMenuMarkerPopup);

    pMenuMarker2 = new QMenu(this);
    pMenuMarker2->setObjectName("pMenuMarker2");
    pMenuMarker2->addActions(
        {acMarkerValue, miNameMarker2, miColorMarker, acDeleteMarker, acDeleteMarkerAll});
    pMenuMarker2->addSeparator();
    pMenuMarker2->addAction(miShowCoord2);
    connect(pMenuMarker2, &QMenu::aboutToShow, this, &TFormChild::pMenuMarker2Popup);
}

// --- Window events ---------------------------------------------------------------------------

void TFormChild::FormActivate() {
    // The table command leaves its code in the same variable, so a code still there at the next
    // activation is overwritten by 4.
    OscCommand = 4;
}

void TFormChild::FormDeactivate() {
    // Closing releases the display before the frame is gone, so a deactivation can still arrive
    // when there is none.
    if (!display_) return;
    display_->Disarm();
    display_->SetToolCursor(-1);
}

void TFormChild::closeEvent(QCloseEvent* event) {
    // The display goes while the window is still in the list of live windows, so a harmonic window
    // closed here can reach it and give its period back. The destructor later calls ReleaseDisplay
    // again, finds no display and returns at once.
    ReleaseDisplay(true);
    QMdiSubWindow::closeEvent(event);
}

// Handles both ends of the link between a record and its harmonic analysis. A harmonic window
// resets the period in its source display and repaints it, whatever closeResults says. Any other
// window closes its own result windows, but only when closeResults is true.
void TFormChild::ReleaseDisplay(bool closeResults) {
    if (!display_) return;
    TFormChild* source = IsHarmonicDisplay(*display_) ? HarmonicSourceWindowOf(*display_) : nullptr;
    if (source && source != this) {
        if (IsLive(source) && source->display_) {
            source->display_->HarmonicPeriod.reset();
            source->display_->Repaint();
        }
    } else if (closeResults) {
        // Taken first: closing the harmonic window gives the period back at once.
        void* harmonic =
            display_->HarmonicPeriod ? display_->HarmonicPeriod->ResultWindow : nullptr;
        void* vector = display_->VectorPeriod ? display_->VectorPeriod->ResultWindow : nullptr;
        CloseResultWindow(harmonic);
        CloseResultWindow(vector);
    }
    // The marker table gives up the focus while the display still exists, so whatever the loss of
    // focus sets off there can still reach it.
    if (MarkerTableWidget* table = view_ ? view_->MarkerTableView() : nullptr) table->clearFocus();
    display_.reset();
}

// --- Popup menus -----------------------------------------------------------------------------

void TFormChild::pmenuGraphPopup() {
    if (!display_) return;
    // Items are only ever hidden: a window's display never changes its type.
    const TGraphMenuItems m = GraphMenuItems(*display_);
    if (!m.Select) acSelectGraph->setVisible(false);
    if (!m.Comment) miComent->setVisible(false);
    if (!m.Range) acRange->setVisible(false);
    if (!m.Fourier) miFurje->setVisible(false);
    if (!m.VisibleHarmonics) miVisibleH->setVisible(false);
    if (!m.ScaleWindow) acScaleWindow->setVisible(false);
    acSelectGraph->setText(QString::fromStdString(m.SelectCaption));
    setFocus();
    update();
}

void TFormChild::pMenuMarkerPopup() {
    const TPoleGraph* d = display_.get();
    // The index is checked against the list first: with two markers, 0 and 1 are valid, while -1
    // or 2 leaves the item unchecked instead of reading past the end.
    const bool on = d && d->PopupMarker >= 0 &&
                    d->PopupMarker < static_cast<int>(d->Markers.size()) &&
                    d->Markers[d->PopupMarker]->ShowValues != 0;
    miShowCoord1->setChecked(on);
}

void TFormChild::pMenuMarker2Popup() {
    const TPoleGraph* d = display_.get();
    const bool on = d && d->PopupMarker2 >= 0 &&
                    d->PopupMarker2 < static_cast<int>(d->Markers2.size()) &&
                    d->Markers2[d->PopupMarker2]->ShowValues != 0;
    miShowCoord2->setChecked(on);
}

// --- Sub-window menu commands ----------------------------------------------------------------

void TFormChild::acSelectGraphExecute() {
    if (!display_ || !display_->Head) return;
    TPoleGraph& d = *display_;
    TFileHeadGraph& head = *d.Head;
    if (d.Kind == 1) {
        int result = mrCancel;
        // The source format selects the dialog: 255 edits the signals, 5 opens the synthesis, and
        // other formats get the plain choice of signals. Only mrOk goes on to the reload.
        if (d.SourceFormat == 255)
            result = ExecuteEditSignalsDialog(&head, 0, this);
        else if (d.SourceFormat == 5)
            result = RunSynthesisDialog(head, this);
        else
            result = ExecuteSignalsDialog(&head, false, this);
        if (result != mrOk) return;
        // Synthesised channels have to be computed again from the accepted settings before they
        // can be loaded. If that fails, the display has not been emptied yet and keeps its
        // picture.
        if (d.SourceFormat == 5) {
            BusyCursor busy;
            if (!RunBuildChannels(head)) return;
        }
        // Checked before ReloadSignals, which starts by clearing the windows: with no signal
        // selected the present picture stays.
        if (head.CountSelected() == 0) return;
        // The record is read again: a sign, but no Cancel (the display was emptied for it).
        TWorkProgress work(this, RecordReadCaption(head.FileName), false);
        // Declared after the work so that it is destroyed first: the display lets go of the
        // progress callback before the object behind it disappears.
        TReadProgressScope reading(d, work);
        ReloadSignals(d, this);
        work.Finish();
    } else if (d.Kind == 2) {
        // For a SubKind other than 101 and 102 the result stays mrCancel and nothing happens.
        int result = mrCancel;
        if (d.SubKind == 101)
            result = RunHodographDialog(head, this);
        else if (d.SubKind == 102)
            result = RunImpedanceHodographDialog(head, d.Config, this);
        if (result == mrOk) ApplyHodographColour(d);
    }
}

void TFormChild::acRangeExecute() {
    if (!display_) return;
    TPoleGraph& d = *display_;
    // The dialogs edit copies, so a cancelled one leaves the display as it was. The kind of the
    // first window, not Kind, decides which dialog is opened.
    double start = d.XStart, end = d.XEnd;
    if (HasHodographWindow(d)) {
        int32_t points = d.Config.HodographTimePoints;
        bool show = d.Config.ShowHodographTimePoints;
        if (ExecuteHodographRangeDialog(start, end, points, show, d.GetMinX(), d.GetMaxX(), this) ==
            mrOk)
            ApplyHodographRange(d, start, end, points, show);
    } else if (ExecuteTimeRangeDialog(start, end, d.GetMinX(), d.GetMaxX(), this) == mrOk) {
        ApplyTimeRange(d, start, end);
    }
}

void TFormChild::acScaleWindowExecute() {
    if (!display_) return;
    TPoleGraph& d = *display_;
    // ActiveWindow may name no window, and the reference below needs a valid index.
    if (d.ActiveWindow < 0 || d.ActiveWindow >= static_cast<int>(d.Windows.size())) return;
    TWindowGraph& w = *d.Windows[d.ActiveWindow];
    const TTexts legend = w.Legend.Lines.empty() ? TTexts{} : w.Legend.Lines.front();
    TConfigAxis& axis = w.AxisSettings;
    // The dialog works on these copies, and the axis and the height are written back only after
    // mrOk, so a cancelled dialog leaves them untouched.
    double max = axis.Max, min = axis.Min, scale = axis.Scale;
    int32_t mode = axis.ScaleMode;
    int32_t height = w.Height;
    if (ExecuteWindowScaleDialog(d.Config, legend, d.Config.BackgroundColor, max, min, scale, mode,
                                 w.ExtraHeight, height, this) != mrOk)
        return;
    axis.Max = max;
    axis.Min = min;
    axis.Scale = scale;
    axis.ScaleMode = mode;
    w.Height = height;
    // The flag is raised only around this Arrange call, so that the layout sees the height as set
    // by the user; later layouts run with it down again.
    d.UserResized = true;
    d.Arrange();
    d.UserResized = false;
    if (d.Host) d.Host->Invalidate();
}

void TFormChild::acCfgGraphExecute() {
    if (!display_) return;
    TPoleGraph& d = *display_;
    // The dialog receives the display's own Config, not a copy; the windows take the settings over
    // only in ApplyLocalConfig, after mrOk.
    if (ExecuteGraphConfigDialog(d.Config, d.SourceFormat, LocalConfigKind(d), true, this) != mrOk)
        return;
    ApplyLocalConfig(d);
}

void TFormChild::acTableFormExecute() {
    // Opens nothing itself: it only leaves 3 for a harmonic analysis or 5 for other displays.
    if (display_) OscCommand = TableFormCommand(*display_);
}

void TFormChild::miComentClick() {
    if (!display_ || !display_->Head) return;
    const std::string caption = std::string(kCommentText) + ": " + windowTitle().toStdString();
    ExecuteCommentDialog(CommentFileName(*display_->Head), caption, this);
}

void TFormChild::miFurjeClick() {
    if (display_ && IsHarmonicDisplay(*display_) && display_->OnFourierCurve)
        display_->OnFourierCurve();
}

void TFormChild::miVisibleHClick() {
    if (!display_ || !IsHarmonicDisplay(*display_)) return;
    // The flags belong to the harmonic display, but the handler that acts on them is that of the
    // source display, called with 3 where a reload of signals sends 2.
    std::vector<bool>* visible = VisibleHarmonicsOf(*display_);
    if (!visible || ExecuteVisibleHarmonicsDialog(*visible, this) != mrOk) return;
    TFormChild* source = HarmonicSourceWindowOf(*display_);
    // A source window destroyed without being closed leaves its harmonic window open, so the
    // pointer is checked before it is followed. In that case the edited flags stay, but no handler
    // is told.
    if (!IsLive(source) || !source->display_) return;
    TPoleGraph& s = *source->display_;
    if (s.OnHarmonicPeriod) s.OnHarmonicPeriod(3, source, &s);
}

// --- Marker commands -------------------------------------------------------------------------

void TFormChild::acMarkerValueExecute() {
    if (display_) display_->EditMarkerTime();
}

void TFormChild::miNameMarkerClick() {
    if (display_) display_->EditMarkerName();
}

void TFormChild::acMarkerActiveExecute() {
    if (display_) display_->SetActiveMarker();
}

void TFormChild::acDeleteMarkerExecute() {
    if (display_) display_->DeleteMarker();
}

void TFormChild::acDeleteMarkerAllExecute() {
    if (display_) display_->DeleteAllMarkers();
}

void TFormChild::miShowCoord1Click() {
    // Qt has already flipped the checkable item when this slot runs. Setting it from the returned
    // state keeps the mark equal to the marker's, and setChecked does not emit triggered, so the
    // slot is not entered again.
    if (display_) miShowCoord1->setChecked(display_->ToggleMarkerValues());
}

void TFormChild::miShowCoord2Click() {
    if (display_) miShowCoord2->setChecked(display_->ToggleMarker2Values());
}

void TFormChild::miColorMarkerClick() {
    if (!display_) return;
    TPoleGraph& d = *display_;
    if (d.PopupMarker2 < 0 || d.PopupMarker2 >= static_cast<int>(d.Markers2.size())) return;
    TDataMarker2& m = *d.Markers2[d.PopupMarker2];
    // An empty PickColor counts as a cancelled choice: the marker keeps its colour and nothing is
    // repainted.
    const auto colour = PickColor ? PickColor(m.Colour) : std::nullopt;
    if (!colour) return;
    m.Colour = *colour;
    d.Repaint();
}

// --- The oscillograph's commands -------------------------------------------------------------

bool TFormChild::SaveAs(const std::string& fileName) {
    if (!display_) return false;
    // The extension is replaced, not appended, so "trace.dat" is saved as "trace.prv", and the
    // progress caption shows that final name.
    const std::string name = PrvFileName(fileName);
    TWorkProgress work(this, GraphFileSaveCaption(name), true);
    return SaveToFile(*display_, name, work.Progress());
}

void TFormChild::CopyToClipboard() {
    if (!display_) return;
    TPoleGraph& d = *display_;
    // The whole configuration is copied by value, because the clipboard colours are written into
    // the display's own Config, from which the picture is made.
    const TConfigGraph screen = d.Config;
    SetClipboardColours(d.Config);
    const TSize size = view_->ClientSize();
    CopyPoleGraphToClipboard(d, size.cx, size.cy);
    // The screen settings must be back before Arrange, so that the layout for the window is made
    // with them and not with the clipboard colours.
    d.Config = screen;
    d.Arrange();
}

bool TFormChild::Print(QPrinter& printer) {
    if (!display_) return false;
    printer.setDocName(Q(kPrintJobTitle));
    const bool printed = PrintPoleGraph(*display_, printer);
    // The display is laid out and drawn for the screen again whether or not printing succeeded;
    // the result is kept aside for the return.
    display_->Arrange();
    display_->Repaint();
    return printed;
}

bool TFormChild::ExportComtrade(const std::function<std::string()>& chooseFileName) {
    if (!display_) return false;
    // Used only when the caller passes an empty function. It reads display_ when it is called, so
    // the check above has to come first.
    const auto saveDialog = [this] {
        return ChooseComtradeFileName(this, ComtradeSaveFolder(*display_));
    };
    return RunComtradeExport(*display_, chooseFileName ? chooseFileName : saveDialog, this);
}

// The simple-relay window at work: the opener, filling the controls from the object, the edits
// and choices, the grids, the run's view, and closing.

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/relays/SimpleReleGrids.h"
#include "testsys/modules/relays/ui/FormPromRele.h"
#include "testsys/modules/relays/ui/RelayModuleClose.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/shell/config/ui/ConfigTestDialog.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Just below the largest double, so for the ramp time only the lower bound of 0.01 in edParamExit
// limits anything in practice.
constexpr double kLargestRampTime = 1.7e308;

std::string S(const QLineEdit* e) {
    return e->text().toStdString();
}
QString Fixed(double x, int digits) {
    return Q(FormatFixed(x, digits));
}

/// The link's binary-input state hook of one window.
struct StateHook {
    // A named functor rather than a lambda, because FormClose has to recover it from the
    // std::function with target<StateHook>() and compare Form with itself. The pointer is not
    // owning, so the hook must be gone before the window is.
    TFormPromRele* Form;
    void operator()(uint8_t states) const { Form->ShowContactState(states); }
};

}  // namespace

TFormPromRele* OpenPromReleModule(const std::string& FileName) {
    // There is one window at a time. If it is already open it is only brought to the front, and
    // FileName is not loaded into it.
    if (FormPromRele) {
        FocusModuleWindow(FormPromRele);
        return FormPromRele;
    }
    auto* w = new TFormPromRele();
    FormPromRele = w;
    w->OpenWith(std::make_unique<TDataSimpleRele>(), FileName);
    return w;
}

// ---- opening --------------------------------------------------------------------------------

void TFormPromRele::OpenWith(std::unique_ptr<TDataSimpleRele> object, const std::string& FileName) {
    PagesUnlocked = true;
    // The window owns the object. Rele and Config, set just below, are plain pointers into it, so
    // whoever replaces Object must set both again.
    Object = std::move(object);
    Object->FileName = FileName;
    Rele = Object.get();
    Config = &Object->Config;
    try {
        // LoadFromFile takes no name and works from Object->FileName, which is why the name is
        // assigned first. Only FileOpenError is handled here; any other exception leaves OpenWith
        // before the window is shown.
        Object->LoadFromFile();
    } catch (const FileOpenError&) {
        // The file exists but cannot be read: the module opens with a new object.
        ShowError(FileErrorText(Object->FileFormat().ReadError, FileName));
        // With the name cleared the caption and the module treat the object as one without a file,
        // and FormClose does not record the unreadable file in NameObj.
        Object->FileName.clear();
    }
    ShowConfig();
    // The filling steps are virtual in part, so a derived window puts its own controls and grids
    // in here. They all read Object and therefore must follow the load.
    FillControls();
    ShowConnection();
    FillExperimentCombo();
    FillResultGrid();
    FillAllResultGrid();
    ApplyColors();
    // Shown first, so that the caption finds the main window the window was placed in.
    if (ModuleHost.ShowWindow)
        ModuleHost.ShowWindow(this);
    else
        show();
    SetMainCaption();
    InstallLinkHooks();
    if (DataModuleCom) {
        // The state hook is a single slot shared by the windows. A window without a lamp empties
        // it, so that a hook set earlier is not called while this window works.
        if (UsesStateLamp())
            DataModuleCom->OnBinaryInputState = StateHook{this};
        else
            DataModuleCom->OnBinaryInputState = nullptr;
    }
}

void TFormPromRele::SetMainCaption() {
    SetHostCaption(this,
                   ModuleHost.ProgramTitle + " - " + ModuleName() + " [" + ObjectFileName() + "]");
}

std::string TFormPromRele::OpenRefusal(const std::string& fileName) const {
    // Before OpenWith has supplied an object there is nothing to refuse, and the answer is an
    // empty string.
    return Object ? Object->OpenRefusal(fileName) : std::string();
}

TModuleFiles TFormPromRele::ObjectFiles() const {
    return TModuleFiles::Plain(ModuleName(), FileExtension());
}

bool TFormPromRele::HasReportContent() const {
    return Object && !Object->Summaries.empty();
}

void TFormPromRele::AddReport(TReportComment comment, TReportPages& pages) {
    Object->AddReport(comment, pages);
}

void TFormPromRele::ConfigureGraphics(QWidget* parent) {
    if (ExecuteConfigTest(Settings, 1, parent) == mrOk) ApplyColors();
}

void TFormPromRele::ApplyColors() {
    const bool white = ConfigGraph.BackgroundColor == clWhite;
    QPalette p = pnTime->palette();
    p.setColor(QPalette::Window, white ? QColor(255, 255, 255) : QColor(0, 0, 0));
    p.setColor(QPalette::WindowText, white ? QColor(0, 128, 0) : QColor(0, 255, 0));
    pnTime->setPalette(p);
}

void TFormPromRele::ShowContactState(uint8_t States) {
    if (!Object) return;
    // Contact is the bit number of the relay's input. With States = 5 (binary 101), Contact 2
    // gives 1 and lights the lamp, Contact 1 gives 0. The clamp keeps the shift within the eight
    // bits even if the combo delivered -1.
    ShowLamp((States >> std::clamp(Object->Contact, 0, 7)) & 1);
}

// ---- filling --------------------------------------------------------------------------------

void TFormPromRele::FillControls() {
    const TDataSimpleRele& r = *Object;
    edTypRele->setText(Q(r.ParamRele.Type));
    edNoteRele->setText(Q(r.ParamRele.Note));
    edLocationRele->setText(Q(r.ParamRele.Location));
    edNomValue->setText(Q(r.ParamRele.Nominal));
    cbTypCurrent->setCurrentIndex(r.IsAC);
    // A kind that has no entry in this window's combo is shown as no selection (-1); the object's
    // own value stays as it is.
    cbKindRele->setCurrentIndex(r.Kind < cbKindRele->count() ? r.Kind : -1);
    cbNumContact->setCurrentIndex(r.Contact);
    cbTypH->setCurrentIndex(r.Law);
    edFS->setText(Fixed(r.Frequency, 2));
    // The number of decimals comes from the object, so both ends of the law are shown with the
    // same precision that ClampValuesToRange and edParamExit use.
    const int d = r.ValueDecimals();
    edValueBegin->setText(Fixed(r.ValueBegin, d));
    edValueEnd->setText(Fixed(r.ValueEnd, d));
    edT->setText(Fixed(r.RampTime, 2));
    edTimePause->setText(Fixed(r.PauseTime, 2));
    // Must follow the two setText calls above, because it copies the texts of the edits and not
    // the numbers.
    ShowValueRange();
    cbHValueTrip->setChecked(r.MeasurePickup);
    cbHValueReturn->setChecked(r.MeasureDropout);
    cbHTimeTrip->setChecked(r.MeasurePickupTime);
    cbHTimeReturn->setChecked(r.MeasureDropoutTime);
    cbVibro->setChecked(r.BounceFilter);
    edCountAnalys->setText(QString::number(r.ExperimentCount));
    edTimeVibro->setText(Fixed(r.BounceTime, 2));
    // These three enabled states follow the flags just loaded. cbFlagClick and cbTypCurrentChange
    // keep them in step afterwards, so a change of the rule belongs in both places.
    edTimeVibro->setEnabled(r.BounceFilter);
    edFS->setEnabled(r.IsAC == 1);
    sbFS->setEnabled(r.IsAC == 1);
    pbH->update();
}

void TFormPromRele::FillConnectionItems(int kind) {
    // A kind other than current or frequency gets the voltage letter and unit.
    const char* letter = kind == skCurrent ? "I" : kind == skFrequency ? "f" : "U";
    const char* unit = kind == skCurrent ? "А" : kind == skFrequency ? "Гц" : "В";
    lbVmin->setText(QString(letter) + " начала:");
    lbVmax->setText(QString(letter) + " окончания:");
    lbUnitMin->setText(unit);
    lbUnitMax->setText(unit);
    lbVar->setText(QString(letter) + " =");
    lbUnitVar->setText(unit);
    // Rebuilding the list loses the previous selection, so the caller has to select the connection
    // afterwards, as FillConnectionList does.
    cbTypConect->clear();
    for (const std::string& item : ConnectionItems(kind)) cbTypConect->addItem(Q(item));
}

void TFormPromRele::FillConnectionList() {
    FillConnectionItems(Object->Kind);
    // Only the headings of the result grid are taken from these texts. The rows are left to
    // FillResultGrid.
    const TGridTexts texts = PromReleResultGrid(*Object);
    QStringList header;
    for (const std::string& h : texts.Header) header << Q(h);
    sgResult->setColumnCount(int(header.size()));
    sgResult->setHorizontalHeaderLabels(header);
    cbTypConect->setCurrentIndex(Object->Connection);
}

void TFormPromRele::ShowValueRange() {
    // The law may run downwards. With a begin of 200 and an end of 50, rising is false, so the
    // minimum field shows 50 and the maximum field 200. Equal ends count as rising.
    const bool rising = Object->ValueBegin <= Object->ValueEnd;
    edViewMin->setText((rising ? edValueBegin : edValueEnd)->text());
    edViewMax->setText((rising ? edValueEnd : edValueBegin)->text());
}

void TFormPromRele::FillExperimentCombo() {
    cbResNumA->clear();
    // The clamp covers a count that did not pass through the edit, such as one loaded from a file.
    // A count of 0 or less leaves the combo empty with index -1.
    const int n = std::clamp(Object->ExperimentCount, 0, kMaxExperimentCount);
    for (int i = 1; i <= n; ++i) cbResNumA->addItem(QString::number(i));
    cbResNumA->setCurrentIndex(n > 0 ? 0 : -1);
    // The earlier choice may no longer exist after the count changed, so the results page returns
    // to the first experiment. The items read from 1, the index counts from 0.
    ResultExperiment = 0;
}

void TFormPromRele::ShowGrid(QTableWidget* grid, const TGridTexts& texts, bool selectLast) {
    QStringList header;
    for (const std::string& h : texts.Header) header << Q(h);
    // clear() drops the headings together with the cells but keeps the dimensions, so the column
    // count and then the headings are set again before the rows. The table owns the items given to
    // setItem and deletes the old ones.
    grid->clear();
    grid->setColumnCount(int(header.size()));
    grid->setHorizontalHeaderLabels(header);
    grid->setRowCount(int(texts.Rows.size()));
    for (size_t r = 0; r < texts.Rows.size(); ++r)
        for (size_t c = 0; c < texts.Rows[r].size(); ++c)
            grid->setItem(int(r), int(c), new QTableWidgetItem(Q(texts.Rows[r][c])));
    // The designed widths, widened where the screen font needs more for a heading or a value.
    for (size_t c = 0; c < texts.Widths.size(); ++c) {
        const int column = int(c);
        // The resize serves only to measure the contents. A designed width of 60 becomes 75 if the
        // contents need 75, and stays 60 if they need 40.
        grid->resizeColumnToContents(column);
        grid->setColumnWidth(column, std::max(texts.Widths[c], grid->columnWidth(column)));
    }
    if (selectLast && !texts.Rows.empty()) grid->selectRow(int(texts.Rows.size()) - 1);
}

void TFormPromRele::FillResultGrid() {
    // Without experiments there is nothing to save as a summary and no row to select, so one flag
    // governs both.
    const bool any = !Object->Experiments.empty();
    btSaveResult->setEnabled(any);
    ShowGrid(sgResult, PromReleResultGrid(*Object), any);
}

void TFormPromRele::FillAllResultGrid() {
    ShowGrid(sgAllResult, PromReleAllResultGrid(*Object), false);
}

void TFormPromRele::ClampValuesToRange() {
    TDataSimpleRele& r = *Object;
    const double max = r.GetMaxValue(), min = r.GetMinValue();
    const int d = r.ValueDecimals();
    // Both ends go through the same steps. With a maximum of 300 a value of 500 becomes 300. The
    // text is rewritten even when the value fits, since the number of decimals may have changed
    // with the relay kind.
    for (auto [value, edit] :
         {std::pair{&r.ValueBegin, edValueBegin}, std::pair{&r.ValueEnd, edValueEnd}}) {
        if (*value > max) *value = max;
        if (*value < min) *value = min;
        edit->setText(Fixed(*value, d));
    }
    ShowValueRange();
}

// ---- edits and choices ----------------------------------------------------------------------

void TFormPromRele::edParamExit(QLineEdit* e) {
    // An edit can lose focus before OpenWith has set the object; such a call is dropped. Below,
    // the edit is recognised by its pointer, and one that matches no branch is ignored here.
    if (!Object) return;
    TDataSimpleRele& r = *Object;
    if (e == edTypRele) {
        r.ParamRele.Type = S(e);
    } else if (e == edNoteRele) {
        r.ParamRele.Note = S(e);
    } else if (e == edLocationRele) {
        r.ParamRele.Location = S(e);
    } else if (e == edNomValue) {
        r.ParamRele.Nominal = S(e);
    } else if (e == edValueBegin || e == edValueEnd) {
        double& v = e == edValueBegin ? r.ValueBegin : r.ValueEnd;
        const double old = v;
        v = ValidateFloatEditRange(e, r.ValueDecimals(), "", r.GetMaxValue(), r.GetMinValue(), v);
        // Moving one end past the other swaps which edit supplies the minimum and which the
        // maximum, so both view fields are refreshed.
        ShowValueRange();
        // Merely leaving the edit does not cause a repaint; only a changed value does.
        if (v != old) pbH->update();
    } else if (e == edT) {
        const double old = r.RampTime;
        r.RampTime = ValidateFloatEditRange(e, 2, "", kLargestRampTime, 0.01, r.RampTime);
        if (r.RampTime != old) pbH->update();
    } else if (e == edTimePause) {
        r.PauseTime = ValidateFloatEdit(e, 2, r.PauseTime);
    } else if (e == edCountAnalys) {
        int32_t n = 0;
        // A number outside the range is pulled in silently, so 0 becomes 1. Text that is not an
        // integer brings the error message and restores the stored count. Either way the edit is
        // rewritten with the count in force.
        if (TryStrToInt(S(e), n)) {
            n = std::clamp(n, 1, kMaxExperimentCount);
        } else {
            ShowError(std::string(kInvalidValueText));
            n = r.ExperimentCount;
        }
        r.ExperimentCount = n;
        e->setText(QString::number(n));
        FillExperimentCombo();
    } else if (e == edTimeVibro) {
        r.BounceTime = ValidateFloatEditRange(e, 2, "", 50, 0, r.BounceTime);
    } else if (e == edFS) {
        r.Frequency = ValidateFloatEditRange(e, 2, "", DeviceRangeTable.FreqMax,
                                             DeviceRangeTable.FreqMin, r.Frequency);
    }
}

void TFormPromRele::sbCountAnalysClick(bool up) {
    // A reference into the object, so the steps below change the stored count directly. At either
    // limit the count stays put, but the combo is still rebuilt and its selection returns to the
    // first experiment.
    int32_t& n = Object->ExperimentCount;
    if (up && n < kMaxExperimentCount) ++n;
    if (!up && n > 1) --n;
    edCountAnalys->setText(QString::number(n));
    FillExperimentCombo();
}

void TFormPromRele::sbFSClick(bool up) {
    // Rounding to two digits after each step keeps binary errors of 0.01 from adding up over many
    // clicks: 50.00 goes to 50.01, then 50.02. A step that would leave the device's range is
    // dropped, not cut to the limit.
    const double f = RoundToDigits(Object->Frequency + (up ? 0.01 : -0.01), 2);
    if (f < DeviceRangeTable.FreqMin || f > DeviceRangeTable.FreqMax) return;
    Object->Frequency = f;
    edFS->setText(Fixed(f, 2));
}

void TFormPromRele::cbTypCurrentChange(int index) {
    // The combo index is stored as it is, and index 1 is alternating current, the one choice for
    // which the frequency can be edited.
    Object->IsAC = index;
    edFS->setEnabled(index == 1);
    sbFS->setEnabled(index == 1);
    ClampValuesToRange();
}

void TFormPromRele::cbKindReleChange(int index) {
    Object->Kind = index;
    // The old index belongs to the previous kind's list. It is reset before FillConnectionList,
    // which selects Object->Connection in the new list, and before the clamp, which asks the
    // object for its limits.
    Object->Connection = 0;
    FillConnectionList();
    ClampValuesToRange();
    pbH->update();
}

void TFormPromRele::cbTypConectChange(int index) {
    Object->Connection = index;
    ClampValuesToRange();
}

void TFormPromRele::cbTypHChange(int index) {
    Object->Law = index;
    pbH->update();
}

void TFormPromRele::cbNumContactChange(int index) {
    Object->Contact = index;
}

void TFormPromRele::cbFlagClick(QCheckBox* box) {
    TDataSimpleRele& r = *Object;
    const bool on = box->isChecked();
    if (box == cbHValueTrip) r.MeasurePickup = on;
    if (box == cbHValueReturn) r.MeasureDropout = on;
    if (box == cbHTimeTrip) r.MeasurePickupTime = on;
    if (box == cbHTimeReturn) r.MeasureDropoutTime = on;
    // The bounce filter is the one flag with a dependent edit: its time can be entered only while
    // the filter is on.
    if (box == cbVibro) {
        r.BounceFilter = on;
        edTimeVibro->setEnabled(on);
    }
}

void TFormPromRele::btSaveResultClick() {
    // The summary is made from the object's present state and appended; the grid is then rebuilt
    // from the object, so its row numbers match the indexes in Summaries.
    Object->Summaries.push_back(Object->MakeSummary());
    FillAllResultGrid();
}

void TFormPromRele::btDelResClick() {
    auto& rows = Object->Summaries;
    if (rows.empty()) return;
    // The grid row serves directly as the index into Summaries. With no current row, currentRow()
    // is -1 and the clamp makes it 0, so the first row is deleted.
    const int row = std::clamp(sgAllResult->currentRow(), 0, int(rows.size()) - 1);
    rows.erase(rows.begin() + row);
    FillAllResultGrid();
}

void TFormPromRele::cbResNumAChange(int index) {
    // With this setting off the choice is ignored, and both ResultExperiment and the preview stay
    // unchanged.
    if (!Settings.AddResult) return;
    // Stored first, because ShowRunResult takes the experiment from this field.
    ResultExperiment = index;
    BusyCursor busy;
    ShowRunResult();
}

// ---- the run's view -------------------------------------------------------------------------

void TFormPromRele::SetProgressRange(int min, int max) {
    pbProcess->setRange(min, max);
}

void TFormPromRele::ShowProgress(int position) {
    pbProcess->setValue(position);
}

void TFormPromRele::ShowValueText(const std::string& text) {
    edViewValue->setText(Q(text));
}

void TFormPromRele::ShowElapsed(const std::string& text) {
    pnTime->setText(Q(text));
}

void TFormPromRele::ShowExperimentNumber(const std::string& text) {
    edNumAnalys->setText(Q(text));
}

void TFormPromRele::ShowCharacteristicName(const std::string& text) {
    edHaracter->setText(Q(text));
}

void TFormPromRele::ShowLamp(bool on) {
    // Remembered beside the picture so that LampOn() can answer without examining the pixmap. Both
    // the run and ShowContactState come through here.
    lampOn_ = on;
    imLamp->setPixmap(LampPixmap(on));
}

void TFormPromRele::ShowStartCaption(const std::string& text, bool red) {
    btStart->setText(Q(text));
    QPalette p = btStart->palette();
    p.setColor(QPalette::ButtonText, red ? Qt::red : Qt::black);
    btStart->setPalette(p);
}

void TFormPromRele::ShowExperiments() {
    // Goes through the virtual function, so a derived window shows the run's experiments in its
    // own grid.
    FillResultGrid();
}

void TFormPromRele::LockForRun(bool locked) {
    // FormCloseQuery also reads this flag, so the window refuses to close until the matching call
    // with false.
    mainFormDisabled_ = locked;
    if (ModuleHost.EnableMainForm) ModuleHost.EnableMainForm(!locked);
    // Only the tab bar is disabled, not the pages, so the user cannot switch pages but the
    // controls outside the groups listed below remain usable.
    pageMain->tabBar()->setEnabled(!locked);
    for (QWidget* w : std::initializer_list<QWidget*>{edNameControl, gbZagal, gbChange, gbConect,
                                                      gbHaracter, gbResult})
        w->setEnabled(!locked);
    lbVar->setVisible(locked);
    lbUnitVar->setVisible(locked);
}

void TFormPromRele::ShowRunResult() {
    QStringList lines;
    for (const std::string& l : Object->BuildRunResult(ResultExperiment)) lines << Q(l);
    pnPreviewRes->setText(lines.join('\n'));
}

bool TFormPromRele::TestPageActive() const {
    return pageMain->currentWidget() == pageControl;
}

// ---- closing --------------------------------------------------------------------------------

void TFormPromRele::miCloseClick() {
    CloseModule();
}

bool TFormPromRele::FormCloseQuery() {
    // During a run closing is refused outright, without a question about saving.
    if (Running || mainFormDisabled_) return false;
    return !Object || ModuleCloseQuery();
}

void TFormPromRele::FormClose() {
    // closeEvent hands this flag to HandleModuleCloseEvent, which can thus tell a window whose
    // closing work is done.
    closed_ = true;
    // Once the reference is cleared, OpenPromReleModule creates a new window and no longer focuses
    // this one.
    ForgetSingleton();
    NameObj[static_cast<size_t>(NameIndex())] = Object ? Object->FileName : std::string();
    SetHostCaption(this, ModuleHost.ProgramTitle);
    RemoveLinkHooks();
    if (DataModuleCom) {
        // target() gives null when the slot is empty or holds another type of callable, and Form
        // tells this window's hook from another's. A hook that belongs to a different window is
        // left in place.
        if (const auto* h = DataModuleCom->OnBinaryInputState.target<StateHook>();
            h && h->Form == this)
            DataModuleCom->OnBinaryInputState = nullptr;
        DataModuleCom->OnBinaryOutputState = nullptr;
    }
    if (OnModuleClose) OnModuleClose();
}

void TFormPromRele::ForgetSingleton() {
    // The comparison protects the reference when the window that closes is not the one it points
    // to, as with a window created directly.
    if (FormPromRele == this) FormPromRele = nullptr;
}

void TFormPromRele::closeEvent(QCloseEvent* e) {
    // FormCloseQuery supplies the decision and FormClose the closing work, so changes to either
    // belong in those functions and not in this event handler.
    HandleModuleCloseEvent(
        e, closed_, [this] { return FormCloseQuery(); }, [this] { FormClose(); });
}

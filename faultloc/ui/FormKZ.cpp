/*
 * Runs a modal dialog over a working copy of a method's data, reached through the virtual Data(),
 * and keeps the edits, the preview and the open records in step with it. The constructor only
 * builds and wires controls; Prepare then builds the preview and opens the stored records, and has
 * to run before the form is shown. Edit handlers validate a value, store it in the copy and redo
 * what depends on it. Record handlers fill a slot of Records and then map its channels into the
 * substation's fault data. GraphToolMode and ConfigGraph.RecordFormat outlive the form, so the
 * destructor restores them.
 */
#include "faultloc/ui/FormKZ.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>

#include <exception>

#include "faultloc/KZDialogRules.h"
#include "faultloc/PoleKZ.h"
#include "faultloc/ui/FormCfgDeviceKZ.h"
#include "faultloc/ui/KZPreview.h"
#include "faultloc/ui/KZScheme.h"
#include "faultloc/ui/KZWidgets.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/BusyCursor.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

// The preview starts one margin to the right of the control column: 8 + 368 + 8 = 384.
constexpr int kLeft = 8, kColumn = 368, kPreviewLeft = 384, kPreviewTop = 8;

QString Fixed(double v, int digits) {
    return Q(FormatFixed(v, digits));
}

/// The filter pairs as the toolkit's name filters: the label without its own pattern list,
/// then the masks in both cases (file systems here tell them apart).
QStringList NameFilters(const std::string& filter) {
    const QStringList parts = Q(filter).split('|');
    QStringList out;
    // Labels and masks alternate, so i steps by two; a last label without masks is dropped. For
    // example, "Data (*.A)|*.A;*.B" becomes "Data (*.A *.a *.B *.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        if (text.contains('(')) text = text.left(text.indexOf('(')).trimmed();
        QStringList masks;
        for (const QString& m : parts[i + 1].split(';', Qt::SkipEmptyParts))
            masks << m.trimmed() << m.trimmed().toLower();
        out << QString("%1 (%2)").arg(text, masks.join(' '));
    }
    return out;
}

}  // namespace

TKZFileAnswer ExecuteKZFileDialog(const TKZFileRequest& request, QWidget* parent) {
    QFileDialog dialog(parent);
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    // The request counts entries from 1 and the list from 0. An index outside the list selects
    // nothing here and leaves the toolkit's own preselection.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    dialog.setDefaultSuffix(Q(request.DefaultExt));
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Adding 1 returns to the request's numbering; a name filter not found in the list gives -1 +
    // 1 = 0.
    return {S(dialog.selectedFiles().front()),
            static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

TKZAskFileName& KZFileDialogHook() {
    // One hook serves the whole program. While it is empty it tests false, and the handlers fall
    // back to ExecuteKZFileDialog.
    static TKZAskFileName hook;
    return hook;
}

// The tool mode and record format are saved here, before Prepare and the file handlers change
// them. Data() is pure virtual and must not be called while this constructor runs; the connected
// lambdas call it only when a control fires. texts is kept by reference, so it must outlive the
// form.
TFormKZ::TFormKZ(const TKZFormTexts& texts, int ends, bool timeShifts, int top, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()),
      texts_(texts),
      savedToolMode_(GraphToolMode),
      savedRecordFormat_(ConfigGraph.RecordFormat) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(texts.Window);
    DialogKit::ApplyDialogFont(this);
    setMinimumSize(1000, 700);
    resize(1000, 700);

    auto* scheme = new TKZScheme(ends, this);
    scheme->setGeometry(kLeft, 8, kColumn, 96);

    auto* gb = DialogKit::Named(new QGroupBox(texts.General, this), "gbGeneralParam");
    gb->setGeometry(kLeft, 110, kColumn, 78);
    auto param = [&](const char* caption, const char* name, const char* unit, int x, int y,
                     int editX) {
        KZLabel(gb, caption, x, y + 3);
        QLineEdit* e = KZEdit(gb, name, editX, y, 62);
        if (*unit) KZLabel(gb, unit, editX + 67, y + 3);
        return e;
    };
    edF = param("Частота:", "edF", "Гц", 8, 20, 76);
    edT = param(texts.TCalc, "edT", "сек", 172, 20, 268);
    edI1 = param("I1 уставки:", "edI1", texts.I1Unit, 8, 46, 76);
    edTPred = param(texts.TPred, "edTPred", "сек", 172, 46, 268);
    // With f = 50 Hz a period is 0.02 s, so T = 0.1 s and K = 2 periods give a pre-fault instant
    // of 0.1 - 0.04 = 0.06 s.
    edTPred->setToolTip("T доаварійне = T розрахунку - K / f, де К - к-ть періодів");
    connect(edF, &QLineEdit::editingFinished, this, [this] { edFExit(); });
    connect(edT, &QLineEdit::editingFinished, this, [this] { edTExit(); });
    connect(edTPred, &QLineEdit::editingFinished, this, [this] { edTPredExit(); });
    connect(edI1, &QLineEdit::editingFinished, this, [this] { edI1Exit(); });

    // Each group is 76 high and starts 82 below the one before, which leaves a gap of 6. Object
    // names carry the number k + 1 only when there are several substations; a single one has plain
    // names such as edNameAvar.
    for (int k = 0; k < ends; ++k) {
        TSubstationControls c;
        const std::string caption = "п/ст " + std::to_string(k + 1);
        c.Group = new QGroupBox(Q(caption), this);
        c.Group->setObjectName(ends == 1 ? "gbObj" : QString("gbSys%1").arg(k + 1));
        c.Group->setGeometry(kLeft, top + 82 * k, kColumn, 76);
        const QString index = ends == 1 ? "" : QString::number(k + 1);
        KZLabel(c.Group, texts.RecordFile, 8, 21);
        c.edNameAvar = KZEdit(c.Group, ("edNameAvar" + index).toLatin1().constData(), 92, 18, 236);
        c.edNameAvar->setAlignment(Qt::AlignLeft);
        c.edNameAvar->setReadOnly(true);
        c.btFileAvar =
            KZButton(c.Group, "...", ("btFileAvar" + index).toLatin1().constData(), 334, 17, 26);
        c.btCfgDevice = KZButton(c.Group, texts.Configure,
                                 ("btCfgDevice" + index).toLatin1().constData(), 250, 45, 110);
        if (timeShifts) {
            KZLabel(c.Group, texts.TimeShift, 8, 49);
            c.eddT = KZEdit(c.Group, ("eddT" + index).toLatin1().constData(), 130, 46, 62);
            KZLabel(c.Group, "сек", 197, 49);
            // k is captured by value: the handler runs long after the loop, when a reference to
            // the counter would be dangling.
            connect(c.eddT, &QLineEdit::editingFinished, this, [this, k] { eddTExit(k); });
        }
        connect(c.btFileAvar, &QPushButton::clicked, this, [this, k] { btFileAvarClick(k); });
        connect(c.btCfgDevice, &QPushButton::clicked, this, [this, k] { btCfgDeviceClick(k); });
        Subs.push_back(c);
    }
    // One empty slot per substation, so that k indexes Subs and Records alike.
    Records.resize(static_cast<size_t>(ends));

    // The zero heights of the bottom buttons' positions are placeholders: resizeEvent sets y from
    // the window height and keeps the x given here.
    btSave = KZButton(this, texts.Save, "btSave", kLeft, 0, 110);
    btLoad = KZButton(this, texts.Load, "btLoad", kLeft + 118, 0, 110);
    btCalculate = KZButton(this, texts.Calculate, "btCalculate", kLeft, 0, 110);
    QFont bold = btCalculate->font();
    bold.setBold(true);
    btCalculate->setFont(bold);
    btOk = KZButton(this, texts.Ok, "btOk", kLeft + 188, 0, 85);
    btCancel = KZButton(this, texts.Cancel, "btCancel", kLeft + 281, 0, 85);
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btLoad, &QPushButton::clicked, this, [this] { btLoadClick(); });
    connect(btCalculate, &QPushButton::clicked, this, [this] { btCalculateClick(); });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    pnPreview = new QWidget(this);
    pnPreview->setObjectName("pnPreview");
    pnPreview->move(kPreviewLeft, kPreviewTop);

    pmenuGraph = new QMenu(this);
    pmenuGraph->setObjectName("pmenuGraph");
    miSelect = pmenuGraph->addAction(texts.MenuSignals);
    miRange = pmenuGraph->addAction(texts.MenuRange);
    miConfig = pmenuGraph->addAction(texts.MenuConfig);
    pmenuGraph->addSeparator();
    // The action group is exclusive, so checking one of the two tools unchecks the other.
    auto* tools = new QActionGroup(this);
    miSelectRange = pmenuGraph->addAction(texts.MenuSelectRange);
    miCurrentValue = pmenuGraph->addAction(texts.MenuValues);
    for (QAction* a : {miSelectRange, miCurrentValue}) {
        a->setCheckable(true);
        tools->addAction(a);
    }
    miSelectRange->setChecked(true);
    connect(miSelect, &QAction::triggered, this, [this] { EditPreviewSignals(Data(), this); });
    connect(miRange, &QAction::triggered, this, [this] { EditPreviewRange(Data(), this); });
    connect(miConfig, &QAction::triggered, this, [this] { EditPreviewConfig(Data(), this); });
    connect(miSelectRange, &QAction::triggered, this,
            [this] { SelectRangeTool(Data(), miSelectRange); });
    connect(miCurrentValue, &QAction::triggered, this,
            [this] { SelectValueTool(Data(), miCurrentValue); });
}

TFormKZ::~TFormKZ() {
    // Whatever happened in the dialog: the caller's tool and record format come back, and the
    // copy forgets the preview before the view frees it.
    GraphToolMode = savedToolMode_;
    ConfigGraph.RecordFormat = savedRecordFormat_;
}

// The order matters. The header is prepared before the display is created, and Data().Preview must
// be set before the markers and channel settings, since both steps do nothing without it. The
// records are opened before the refresh so that the preview is filled from their data.
void TFormKZ::Prepare() {
    ShowParams();
    const int ends = static_cast<int>(Subs.size());
    PreparePreviewHeader(PreviewChannelCount(ends));
    PreviewView = CreatePreviewDisplay(pnPreview, pmenuGraph);
    Data().Preview = PreviewView->Pole();
    PlaceMarkers();
    ApplyChannelSettings();
    for (int k = 0; k < ends; ++k) OpenStoredRecord(k);
    Data().RefreshPreview(true);
    GraphToolMode = 0;
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Resizes before this point skip arranging the preview. The resize event made by hand below,
    // with equal old and new sizes, runs the whole layout once now that the preview exists.
    prepared_ = true;
    QResizeEvent e(size(), size());
    resizeEvent(&e);
}

void TFormKZ::ShowParams() {
    TDataKZ& d = Data();
    edF->setText(Fixed(d.F, 2));
    edT->setText(Fixed(d.T, 4));
    edTPred->setText(Fixed(d.TPred, 4));
    edI1->setText(Fixed(d.I1Setting, 3));
    const auto subs = d.Substations();
    // The loop stops at the shorter of the two lists, so neither the controls nor the substations
    // are read past their end.
    for (size_t k = 0; k < Subs.size() && k < subs.size(); ++k) {
        const std::string& path = subs[k]->RecordFileName;
        // The edit shows only the file name; the tooltip holds the full path.
        Subs[k].edNameAvar->setText(Q(ExtractFileName(path)));
        Subs[k].edNameAvar->setToolTip(Q(path));
        if (Subs[k].eddT) Subs[k].eddT->setText(Fixed(subs[k]->TimeShift, 4));
        ShowGroupCaption(static_cast<int>(k));
    }
}

void TFormKZ::ShowGroupCaption(int k) {
    const TCfgSystem* s = Data().Substations()[static_cast<size_t>(k)];
    Subs[static_cast<size_t>(k)].Group->setTitle(
        Q("п/ст " + std::to_string(k + 1) + " (" + s->Device.Name + ")"));
}

void TFormKZ::PlaceMarkers() {
    if (Data().Preview) PlaceInstantMarkers(*Data().Preview, Data().T, Data().TPred);
}

void TFormKZ::ApplyChannelSettings() {
    TPoleGraph* p = Data().Preview;
    if (!p || !p->Head) return;
    const auto subs = Data().Substations();
    for (size_t k = 0; k < subs.size(); ++k)
        ApplyPreviewChannelSettings(*p->Head, static_cast<int>(k), *subs[k]);
}

// ---- parameters ------------------------------------------------------------------------

void TFormKZ::edFExit() {
    TDataKZ& d = Data();
    // The lower limit of 1 Hz keeps the period 1 / f finite.
    const double f = ValidateFloatEditRange(edF, 2, "", 1000, 1, d.F);
    if (f == d.F) return;
    d.F = f;
    // The pre-fault instant lies a number of periods before T, so a new frequency can move it. T
    // itself does not change here, so the markers are placed again only if TPred moved.
    const double p = SnapPreFault(d.T, d.F, d.TPred);
    if (p != d.TPred) {
        d.TPred = p;
        edTPred->setText(Fixed(p, 4));
        PlaceMarkers();
    }
}

void TFormKZ::edTExit() {
    TDataKZ& d = Data();
    const double t = ValidateFloatEdit(edT, 4, d.T);
    if (t == d.T) return;
    d.T = t;
    const double p = SnapPreFault(d.T, d.F, d.TPred);
    if (p != d.TPred) {
        d.TPred = p;
        edTPred->setText(Fixed(p, 4));
    }
    // Outside the condition, unlike in edFExit: the marker of T has moved even when TPred has not.
    PlaceMarkers();
}

void TFormKZ::edTPredExit() {
    TDataKZ& d = Data();
    const double typed = ValidateFloatEdit(edTPred, 4, d.TPred);
    double p = d.TPred;
    // p receives the snapped instant. On refusal the copy is untouched and the edit goes back to
    // the stored value.
    if (!SnapTypedPreFault(d.T, d.F, typed, p)) {
        ShowError(PreFaultRefusal(Subs.size() == 1));
        edTPred->setText(Fixed(d.TPred, 4));
        return;
    }
    // The text is written even if p equals the stored value, because what was typed may differ
    // from the instant it snapped to.
    edTPred->setText(Fixed(p, 4));
    if (p == d.TPred) return;
    d.TPred = p;
    PlaceMarkers();
}

void TFormKZ::edI1Exit() {
    Data().I1Setting = ValidateFloatEdit(edI1, 3, Data().I1Setting);
}

void TFormKZ::eddTExit(int k) {
    TCfgSystem* s = Data().Substations()[static_cast<size_t>(k)];
    const double shift = ValidateFloatEdit(Subs[static_cast<size_t>(k)].eddT, 4, s->TimeShift);
    if (shift == s->TimeShift) return;
    s->TimeShift = shift;
    // The preview's channels hold their own shift, so it is passed to them before the curves are
    // refreshed.
    ApplyChannelSettings();
    Data().RefreshPreview(true);
}

// ---- records ---------------------------------------------------------------------------

bool TFormKZ::OpenRecord(int k, const std::string& path) {
    // This is a reference to the slot, so the assignment below frees the record opened before.
    // Every failure path leaves the slot null, and a true result means an open record with at
    // least one channel.
    auto& record = Records[static_cast<size_t>(k)];
    record = OpenRecordHeader(path);
    if (!record) return false;
    try {
        record->ReadHead();
    } catch (const std::exception& e) {
        record.reset();
        ShowError(e.what());
        return false;
    }
    if (record->ChannelCount == 0) {  // the reader said why; nothing of it is kept
        record.reset();
        return false;
    }
    return true;
}

void TFormKZ::MapChannels(int k) {
    TCfgSystem* s = Data().Substations()[static_cast<size_t>(k)];
    // Declared outside the inner block so that the busy cursor is gone before the message is
    // shown. The slot may be null here: btCfgDeviceClick maps channels whether or not a record is
    // open.
    std::string error;
    {
        BusyCursor busy;  // each channel is read from the record's file
        error = MapDeviceChannels(Records[static_cast<size_t>(k)].get(), s->Device, s->FaultData);
    }
    if (!error.empty()) ShowError(error);
}

void TFormKZ::OpenStoredRecord(int k) {
    const std::string& path = Data().Substations()[static_cast<size_t>(k)]->RecordFileName;
    // A substation without a record, or one whose file has gone, is passed over without a message.
    if (path.empty() || !FileExists(path)) return;
    if (OpenRecord(k, path)) MapChannels(k);
}

void TFormKZ::btFileAvarClick(int k) {
    TKZFileRequest request;
    request.Filter = texts_.RecordFilter;
    request.FilterIndex = RecordFilterIndex(ConfigGraph.RecordFormat, ConfigGraph.AllFormats);
    const TKZAskFileName& ask = KZFileDialogHook();
    const TKZFileAnswer answer = ask ? ask(request) : ExecuteKZFileDialog(request, this);
    // Covers both a cancelled dialog, which answers with an empty name, and a typed name that does
    // not exist.
    if (answer.FileName.empty() || !FileExists(answer.FileName)) return;
    int format = ConfigGraph.RecordFormat;
    RememberRecordFilter(answer.FilterIndex, answer.FileName, format, ConfigGraph.AllFormats);
    // The choice is kept so that the next record dialog of this form preselects the same format;
    // the destructor drops it again.
    ConfigGraph.RecordFormat = format;
    // The name is shown and stored only once the record has opened. The channels are mapped last,
    // and the refresh after the block runs in both cases.
    if (OpenRecord(k, answer.FileName)) {
        TSubstationControls& c = Subs[static_cast<size_t>(k)];
        c.edNameAvar->setText(Q(ExtractFileName(answer.FileName)));
        c.edNameAvar->setToolTip(Q(answer.FileName));
        Data().Substations()[static_cast<size_t>(k)]->RecordFileName = answer.FileName;
        MapChannels(k);
    }
    Data().RefreshPreview(true);
}

void TFormKZ::btCfgDeviceClick(int k) {
    TCfgSystem* s = Data().Substations()[static_cast<size_t>(k)];
    // Stands in where the dialog has no system impedance for this substation; whatever the editor
    // writes into it is discarded.
    TKZComplex none;
    TKZComplex* system = SystemImpedance(k);
    if (ExecuteCfgDeviceKZDialog(DeviceMode(), s->Device, system ? *system : none,
                                 "п/ст " + std::to_string(k + 1), this) != mrOk)
        return;
    // The editor has already written the device into the copy. Its name, factors and channel
    // numbers may all have changed, hence the new caption, the new channel settings and another
    // reading of the channels.
    ShowGroupCaption(k);
    ApplyChannelSettings();
    MapChannels(k);
    Data().RefreshPreview(false);
}

// ---- user files and the calculation ------------------------------------------------------

void TFormKZ::btSaveClick() {
    TKZFileRequest request;
    request.Filter = texts_.LibFilter;
    request.DefaultExt = texts_.LibExt;
    request.Save = true;
    const TKZAskFileName& ask = KZFileDialogHook();
    const TKZFileAnswer answer = ask ? ask(request) : ExecuteKZFileDialog(request, this);
    // What is saved is the working copy with its present edits, whether or not the dialog is later
    // closed with OK.
    if (!answer.FileName.empty()) Data().SaveUserFile(answer.FileName);
}

void TFormKZ::btLoadClick() {
    TKZFileRequest request;
    request.Filter = texts_.LibFilter;
    request.DefaultExt = texts_.LibExt;
    const TKZAskFileName& ask = KZFileDialogHook();
    const TKZFileAnswer answer = ask ? ask(request) : ExecuteKZFileDialog(request, this);
    if (answer.FileName.empty() || !FileExists(answer.FileName)) return;
    // Loading changes the copy behind the controls, so the steps of Prepare that depend on its
    // values are repeated in the same order: edits, markers, channel settings, records, refresh.
    Data().LoadUserFile(answer.FileName);
    ShowParams();
    PlaceMarkers();
    ApplyChannelSettings();
    for (size_t k = 0; k < Subs.size(); ++k) OpenStoredRecord(static_cast<int>(k));
    Data().RefreshPreview(true);
}

void TFormKZ::btCalculateClick() {
    // The calculation runs on the copy, so its results reach the caller only if the dialog is then
    // closed with OK. The derived dialog decides how the code is shown.
    ShowResult(Data().Calculate());
}

// ---- layout ----------------------------------------------------------------------------

void TFormKZ::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    // The preview takes all the space to the right and below, less one pixel: a window of 1000 x
    // 700 gives it 615 x 691.
    pnPreview->resize(w - pnPreview->x() - 1, h - pnPreview->y() - 1);
    // The bottom rows are stacked upwards from the window's lower edge, 3 pixels apart: OK, Cancel
    // and Calculate, then Save and Load, then the extra button if the dialog has one.
    const int okTop = h - 3 - btOk->height();
    const int saveTop = okTop - 3 - btSave->height();
    btOk->move(btOk->x(), okTop);
    btCancel->move(btCancel->x(), okTop);
    btCalculate->move(btCalculate->x(), okTop);
    btSave->move(btSave->x(), saveTop);
    btLoad->move(btLoad->x(), saveTop);
    if (ExtraButton) ExtraButton->move(ExtraButton->x(), saveTop - 3 - ExtraButton->height());
    // prepared_ is tested first, so Data() is not asked for a preview until Prepare has built it.
    if (prepared_ && Data().Preview) Data().Preview->Arrange();
}

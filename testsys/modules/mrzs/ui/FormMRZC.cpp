// The MRZS window's construction, opening and closing, its module-window operations for the
// main window, its colours and the device menu. The pages are built in FormMRZCSettings.cpp,
// FormMRZCSignals.cpp, FormMRZCTest.cpp and FormMRZCScenario.cpp.

#include "testsys/modules/mrzs/ui/FormMRZC.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/SystemValue.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsScenarioFiles.h"
#include "testsys/modules/mrzs/ui/MrzsGridWidget.h"
#include "testsys/modules/relays/OvercurrentGraphs.h"
#include "testsys/modules/relays/ui/FormConfigOC.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/modbus/ModbusChain.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/PageWidgets.h"

// Builds a relay test window on top of the overcurrent window, then connects one test object to an
// exchange and an automatic run. The constructor makes controls without an object, so SetupWindow
// must follow: it loads the object, restores settings, opens the relay port and installs
// callbacks. Edits go from controls into mrzs_, and the callbacks bring device results back to the
// controls. The base window receives ownership of the object, while exchange_ and run_ belong here
// and exist only with DataModuleCom. Closing first checks for work in progress, then takes the run
// and the exchange down in that order.
TFormMRZC* FormMRZC = nullptr;

std::string MrzsProgramFolder() {
    return SystemValue.ProgramFolder.empty() ? GetProgramFolder() : SystemValue.ProgramFolder;
}

namespace {

/// The names-file entries of the last MRZS-05M and MRZS-05L object.
constexpr int kNameIndex05M = 11;
constexpr int kNameIndex05L = 12;
// The order is also the row order of cbBaud, so an index converts both ways: row 2 is 19200.
// SetupWindow and cbBaudChange both count on six entries.
constexpr int kBauds[6] = {4800, 9600, 19200, 38400, 57600, 115200};

/// Takes a widget out of whatever layout of its parent holds it.
bool RemoveFromLayout(QLayout* layout, QWidget* w) {
    // Null is a normal input here: an item that holds no nested layout passes null from the
    // recursive call and simply counts as not found.
    if (!layout) return false;
    for (int k = 0; k < layout->count(); ++k) {
        QLayoutItem* item = layout->itemAt(k);
        if (item->widget() == w) {
            // Deletes the layout item and leaves the widget alive. The return must follow at once,
            // because takeAt shifts the later items down and the loop's index no longer fits.
            delete layout->takeAt(k);
            return true;
        }
        if (RemoveFromLayout(item->layout(), w)) return true;
    }
    return false;
}

// Changes the layout only; the widget keeps its parent until the caller moves it. A null widget or
// one without a parent is ignored.
void Take(QWidget* w) {
    if (w && w->parentWidget()) RemoveFromLayout(w->parentWidget()->layout(), w);
}

}  // namespace

// A variant other than kMrzsVariant05L becomes 0, so 7 gives the MRZS-05M. variant_ is set before
// the body because the page building reads it. mrzs_ is still null throughout construction, which
// is why the control handlers test it.
TFormMRZC::TFormMRZC(int variant, QWidget* parent)
    : TFormOvercurrent(parent), variant_(variant == kMrzsVariant05L ? 1 : 0) {
    setObjectName("FormMRZC");
    setWindowTitle(MrzsVariant(variant_).Name);
    AskRelayPort = [this](int current) {
        bool ok = false;
        const int n =
            QInputDialog::getInt(this, "COM порт", "Номер COM порта:", current, 1, 299, 1, &ok);
        // The dialog accepts 1 to 299, so 0 cannot be a chosen port and is free to mean cancelled.
        return ok ? n : 0;
    };

    // The device menu; the overcurrent window's close item stays.
    miWriteUst = mainMenu->addAction("Записать");
    miReadUst = mainMenu->addAction("Считать");
    miWriteUst->setObjectName("miWriteUst");
    miReadUst->setObjectName("miReadUst");
    connect(miWriteUst, &QAction::triggered, this, [this] { btWriteToDeviceClick(); });
    connect(miReadUst, &QAction::triggered, this, [this] { btLoadFromDeviceClick(); });

    // The inherited pages the MRZS test does not use keep their tabs hidden.
    for (QWidget* page : {pageParam, pageHaracteristic, pageTest, pageVectorsAC})
        pageMain->setTabVisible(pageMain->indexOf(page), false);
    AdaptConfigPageMrzs();
    pageProtect = BuildProtectPage();
    pageAutomatic = BuildAutomaticPage();
    pageSignals = BuildSignalsPage();
    pageRecorders = BuildRecordersPage();
    pageTolerance = BuildTolerancePage();
    pageAutoTest = BuildScenarioPage();
    pageTestNew = BuildTestPage();
    // Hidden tabs still count in the index, so the place is taken from pageConfig and not written
    // as a number. If pageConfig is at 2, the seven new pages take 3 to 9 in the order of the
    // calls.
    int at = pageMain->indexOf(pageConfig) + 1;
    pageMain->insertTab(at++, pageProtect, "Защиты");
    pageMain->insertTab(at++, pageAutomatic, "Автоматика");
    pageMain->insertTab(at++, pageSignals, "Бинарные сигналы");
    pageMain->insertTab(at++, pageRecorders, "Регистраторы");
    pageMain->insertTab(at++, pageTolerance, "Погрешности");
    pageMain->insertTab(at++, pageAutoTest, "Сценарий");
    pageMain->insertTab(at++, pageTestNew, "Проверка");
    // The recorders page is built for both variants, so its controls exist on an MRZS-05M too;
    // there just the tab is hidden.
    pageMain->setTabVisible(pageMain->indexOf(pageRecorders), variant_ == kMrzsVariant05L);
    pageMain->setCurrentWidget(pageConfig);
    // Connected after the first page is selected, so construction does not trigger it. Refilling
    // on arrival brings the expected values up to date with settings edited on other pages.
    connect(pageMain, &QTabWidget::currentChanged, this, [this](int) {
        if (pageMain->currentWidget() == pageTestNew && mrzs_) FillPlanGrids();
    });
    HideVariantControls();
    lbActivity = new QLabel(this);
    lbActivity->setObjectName("lbActivity");
    lbActivity->setFrameShape(QFrame::Panel);
    lbActivity->setFrameShadow(QFrame::Sunken);
    // Reserves the height of one text line plus 6 pixels even while the label is empty, so the
    // pages above do not move when the first text arrives.
    lbActivity->setMinimumHeight(lbActivity->fontMetrics().height() + 6);
    layout()->addWidget(lbActivity);
    resize(1180, 860);
}

// Covers a window destroyed without FormClose; after FormClose both resets do nothing. The run
// goes first because it was given a reference to the exchange, and both go before the base class
// releases its own members.
TFormMRZC::~TFormMRZC() {
    if (FormMRZC == this) FormMRZC = nullptr;
    run_.reset();
    exchange_.reset();
}

// The firmware text comes from the object, so the answer is false before SetupWindow and can
// change when another object or a relay reading replaces that text.
bool TFormMRZC::Firmware51() const {
    return variant_ == kMrzsVariant05M && mrzs_ && IsRelayVersion51(mrzs_->FirmwareText());
}

// ---- the configuration page
// ----------------------------------------------------------------------

void TFormMRZC::AdaptConfigPageMrzs() {
    gbNumContact->hide();
    if (imRed && imRed->parentWidget()) imRed->parentWidget()->hide();  // the lamp legend
    // The groups are found by their displayed titles, so these strings must match the overcurrent
    // window's captions exactly. A changed caption there would make the test fail silently and
    // leave the group as it was.
    for (auto* g : pageConfig->findChildren<QGroupBox*>()) {
        const QString t = g->title();
        if (t == "Бинарные выходы" || t == "Бинарные входы") g->show();
        if (t == "Вторичные U, В" && variant_ == kMrzsVariant05L) g->hide();
    }
    // The relay's own names: its feeder name edited here, its device name only read.
    disconnect(edNameFider, &QLineEdit::editingFinished, this, nullptr);
    disconnect(edNameDevice, &QLineEdit::editingFinished, this, nullptr);
    edNameFider->setMaxLength(16);
    edNameDevice->setMaxLength(8);
    edNameDevice->setReadOnly(true);
    // filling_ marks the time when the window itself loads the controls; without the test, such a
    // load could be taken for a user's edit and written back to the object.
    connect(edNameFider, &QLineEdit::editingFinished, this, [this] {
        if (!filling_ && mrzs_) mrzs_->SetNameFider(S(edNameFider->text()));
    });
    if (auto* grid = qobject_cast<QGridLayout*>(edNameFider->parentWidget()->layout())) {
        QWidget* g = edNameFider->parentWidget();
        edSerialNum = MrzsEdit(meSerialNum, g);
        edVer = new QLineEdit(g);
        edVer->setObjectName("edVer");
        edVer->setReadOnly(true);
        QLineEdit* edNumInNet = MrzsEdit(meNumInNet, g);
        // Read once before anything is added, because each added row raises rowCount. With 2
        // existing rows the new ones become 2, 3 and 4.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(Colon("Серийный номер"), g), row, 0);
        grid->addWidget(edSerialNum, row, 1, Qt::AlignLeft);
        grid->addWidget(new QLabel(Colon("Версия прошивки"), g), row + 1, 0);
        grid->addWidget(edVer, row + 1, 1, Qt::AlignLeft);
        grid->addWidget(new QLabel(Colon("Номер в сети"), g), row + 2, 0);
        grid->addWidget(edNumInNet, row + 2, 1, Qt::AlignLeft);
    }

    // The cast is unchecked, so the configuration page must keep a QHBoxLayout as its top layout.
    // The new column goes to its right end.
    auto* page = static_cast<QHBoxLayout*>(pageConfig->layout());
    auto* column = new QVBoxLayout;
    page->addLayout(column);

    auto* port = new QGroupBox("Порт обмена с МРЗС", pageConfig);
    auto* pg = new QGridLayout(port);
    edNumComPort = new QLineEdit(port);
    edNumComPort->setObjectName("edNumComPort");
    edNumComPort->setReadOnly(true);
    edNumComPort->setFixedWidth(48);
    btNumComPort = new QPushButton("...", port);
    btNumComPort->setObjectName("btNumComPort");
    btNumComPort->setFixedWidth(28);
    cbBaud = new QComboBox(port);
    cbBaud->setObjectName("cbBaud");
    for (int b : kBauds) cbBaud->addItem(QString::number(b));
    lbComError = new QLabel(kMrzsPortFailedLabel, port);
    lbComError->setStyleSheet("color: red");
    lbComError->hide();
    pg->addWidget(new QLabel("Номер:", port), 0, 0);
    pg->addWidget(edNumComPort, 0, 1);
    pg->addWidget(btNumComPort, 0, 2);
    pg->addWidget(new QLabel(Colon("Скорость"), port), 1, 0);
    pg->addWidget(cbBaud, 1, 1, 1, 2);
    pg->addWidget(lbComError, 2, 0, 1, 3);
    column->addWidget(port);
    connect(btNumComPort, &QPushButton::clicked, this, [this] { btNumComPortClick(); });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so showing the
    // stored speed in SetupWindow does not reopen the port.
    connect(cbBaud, &QComboBox::activated, this, [this](int i) { cbBaudChange(i); });

    auto* ratios = new QGroupBox("Коэффициенты трансформации", pageConfig);
    auto* rg = new QGridLayout(ratios);
    const std::pair<const char*, int> ratioRows[3] = {
        {"TA:", meTA}, {"TAN:", meTA0}, {"TV:", meTV}};
    for (int k = 0; k < 3; ++k) {
        rg->addWidget(new QLabel(ratioRows[k].first, ratios), k, 0);
        rg->addWidget(MrzsEdit(ratioRows[k].second, ratios), k, 1);
    }
    column->addWidget(ratios);

    gbChanal3U0 = new QGroupBox("Канал 3U0", pageConfig);
    auto* cg = new QHBoxLayout(gbChanal3U0);
    cbChanal3U0 = new QComboBox(gbChanal3U0);
    cbChanal3U0->setObjectName("cbChanal3U0");
    cbChanal3U0->addItems({"  A - N", "  B - N", "  C - N"});
    cg->addWidget(cbChanal3U0);
    column->addWidget(gbChanal3U0);
    connect(cbChanal3U0, &QComboBox::activated, this, [this](int i) {
        if (filling_ || !mrzs_) return;
        // The row number itself is stored, 0 to 2 for A, B and C, so the order of the items is
        // part of the object's data.
        mrzs_->Chanal3U0 = i;
    });

    gbTypH = new QGroupBox(variant_ == kMrzsVariant05L ? "Характер изменения тока"
                                                       : "Характер изменения тока / напряжения",
                           pageConfig);
    auto* hg = new QGridLayout(gbTypH);
    cbTypH = new QComboBox(gbTypH);
    cbTypH->setObjectName("cbTypH");
    cbTypH->addItems({"Нелинейная", "Линейная"});
    hg->addWidget(new QLabel("Характеристика:", gbTypH), 0, 0);
    hg->addWidget(cbTypH, 0, 1, 1, 2);
    hg->addWidget(new QLabel(Colon("Время изменения"), gbTypH), 1, 0, 1, 3);
    const std::pair<const char*, int> times[5] = {{"T МСЗ:", meTMSZ},
                                                  {"T 3U0:", meT3U0},
                                                  {"T 3I0:", meT3I0},
                                                  {"T I2:", meTI2},
                                                  {"T УРОВ:", meTIPRVV}};
    for (int k = 0; k < 5; ++k) {
        auto* label = new QLabel(times[k].first, gbTypH);
        QLineEdit* e = MrzsEdit(times[k].second, gbTypH);
        auto* unit = new QLabel("сек", gbTypH);
        hg->addWidget(label, k + 2, 0);
        hg->addWidget(e, k + 2, 1);
        hg->addWidget(unit, k + 2, 2);
        // All five rows are created in both variants and one is hidden: the 3U0 time on an
        // MRZS-05L, the I2 time on an MRZS-05M. Label, edit and unit are switched together so that
        // no part of the row stays behind.
        const bool hidden = (variant_ == kMrzsVariant05L && times[k].second == meT3U0) ||
                            (variant_ == kMrzsVariant05M && times[k].second == meTI2);
        for (QWidget* w :
             {static_cast<QWidget*>(label), static_cast<QWidget*>(e), static_cast<QWidget*>(unit)})
            w->setVisible(!hidden);
    }
    column->addWidget(gbTypH);
    connect(cbTypH, &QComboBox::activated, this, [this](int i) {
        if (!filling_ && mrzs_) mrzs_->TypH = i;
    });

    // The current-channel mode: the overcurrent window's fault-type group, seven types.
    Take(gbTypKZ);
    // The group must already be out of its former layout here. Moving it to pageConfig lets the
    // new column, which belongs to that page, manage it.
    gbTypKZ->setParent(pageConfig);
    gbTypKZ->setTitle("Режим работы токовых каналов");
    // Drops this window's inherited handler before the list gets its new meaning, so a choice is
    // handled by the MRZS handler below.
    disconnect(cbTypKZ, &QComboBox::activated, this, nullptr);
    cbTypKZ->clear();
    cbTypKZ->addItems({"A - B - C", "A - B", "B - C", "C - A", "A - N", "B - N", "C - N"});
    connect(cbTypKZ, &QComboBox::activated, this, [this](int i) {
        // The box also reports a repeated choice of the current row; comparing with FaultType
        // avoids rebuilding the fault diagram for it.
        if (filling_ || !mrzs_ || i == mrzs_->FaultType) return;
        mrzs_->FaultType = i;
        mrzs_->BuildFaultDiagram();
    });
    column->addWidget(gbTypKZ);
    cbStopOnMinusRes = new QCheckBox("Остановка после отрицательного результата", pageConfig);
    cbStopOnMinusRes->setObjectName("cbStopOnMinusRes");
    connect(cbStopOnMinusRes, &QCheckBox::clicked, this, [this](bool on) {
        if (!filling_ && mrzs_) mrzs_->StopOnMinusRes = on;
    });
    column->addWidget(cbStopOnMinusRes);
    column->addStretch(1);
}

// ---- opening ------------------------------------------------------------------------------------

TFormMRZC* OpenMRZCModule(const std::string& fileName, int variant) {
    // With a window already open, both arguments are ignored: no file is loaded and the variant
    // stays as it is. A caller that needs another object or variant must close the window first.
    if (FormMRZC) {
        FocusModuleWindow(FormMRZC);
        return FormMRZC;
    }
    auto* w = new TFormMRZC(variant);
    // Set before SetupWindow, so the global already names the window while its object is being
    // loaded.
    FormMRZC = w;
    w->SetupWindow(fileName);
    return w;
}

bool TFormMRZC::SetupWindow(const std::string& fileName) {
    auto object = std::make_unique<TObjMRZC>(variant_);
    // The plain pointer is taken before OpenWith receives ownership. Moving the unique_ptr does
    // not move the object, so mrzs_ and the reference o remain valid for the rest of the opening.
    mrzs_ = object.get();
    TObjMRZC& o = *mrzs_;
    if (DataModuleCom) exchange_ = std::make_unique<TMrzsExchange>(DataModuleCom->Modbus, o);
    // The overcurrent window's opening: the object loaded from its file, the regimes bound,
    // the window shown, the preview and the points' run created.
    OpenWith(std::move(object), fileName);
    // An object with no file name after opening counts as new, and this becomes the result of
    // SetupWindow. It is read here, before the changes below.
    const bool loaded = !o.FileName.empty();
    // The inherited run gives up the link's callbacks, because TMrzsRun installs its own further
    // down.
    if (Run) Run->RemoveLinkHandlers();

    o.Units = 1;  // amperes
    // The mode box has seven rows, 0 to 6. A stored 7 has no row and falls back to 0, A - B - C,
    // before the diagram is built from it.
    if (o.FaultType > 6) o.FaultType = 0;
    o.TestCurrent = 0;
    o.PhaseVoltage = 0;
    o.BuildFaultDiagram();
    for (TContact& in : o.Config.BinaryIn) {
        in.Enabled = true;
        in.State = 0;
    }
    ShowConfig();
    btStartITest->setEnabled(false);

    // The scenario's files and the relay port.
    ListFileName = MrzsProgramFolder() + MrzsDefaultListFileName(variant_);
    // These defaults must be in place before ReadSettingsFile, and the port controls are filled
    // after it, so they show the values that stand once the settings have been read.
    if (exchange_) {
        exchange_->RelayPortNumber = DefaultRelayPortNumber(Settings.PortNumber);
        exchange_->RelayPortBaud = RelayPortDefaultBaud;
        if (DataModuleCom) exchange_->PortDevice = DataModuleCom->RelayPortDevice;
    }
    ReadSettingsFile();
    gbListObj->setTitle(Q(MrzsListCaption(ListFileName)));
    SetMainCaption();

    // The relay line.
    if (exchange_) {
        edNumComPort->setText(QString::number(exchange_->RelayPortNumber));
        // Finds the row of the current speed: 57600 gives row 4. A speed missing from the table
        // shows row 0, while RelayPortBaud itself is left unchanged.
        int baud = 0;
        for (int k = 0; k < 6; ++k)
            if (kBauds[k] == exchange_->RelayPortBaud) baud = k;
        cbBaud->setCurrentIndex(baud);
        // The error label follows the port: shown while it is lost, gone once a command opened
        // it again.
        exchange_->OnPortState = [this] { lbComError->setVisible(exchange_->PortFailed()); };
        // Called after OnPortState is set, so that a failure of this first opening can already
        // show the error label.
        exchange_->OpenRelayPort(DataModuleCom->ComPortMRZS);
        // A long text (the request that waits, after the run's action) shows its beginning;
        // the whole of it is the edit's tool tip.
        exchange_->OnStatusText = [this](const std::string& text) {
            // This edit is more than a display: FormCloseQuery refuses to close while it holds
            // text, so an empty status text is what frees the window.
            edHaracter->setText(Q(text));
            edHaracter->setCursorPosition(0);
            edHaracter->setToolTip(Q(text));
        };
        // The same on every page and in the main window's status line.
        exchange_->OnActivity = [this](const std::string& text) {
            lbActivity->setText(Q(text));
            lbActivity->setToolTip(Q(text));
            if (ModuleHost.ShowModuleStatus) ModuleHost.ShowModuleStatus(text);
        };
        exchange_->OnSettingsChanged = [this] {
            // The characteristic is recalculated in the object first; the controls and the curve
            // are then refreshed from the new values.
            mrzs_->BuildCharacteristic();
            FillDeviceSettings();
            FillBinaryInputRows();
            RebuildMTZCharacteristic();
        };
        exchange_->OnResultsCleared = [this] {
            FillPlanGrids();
            ShowResults();
        };
        exchange_->OnFirmware = [this](const std::string& text) { edVer->setText(Q(text)); };
        // An exchange holds the main window; the run holds it from its start to its end.
        exchange_->OnBusy = [this](bool busy) {
            // During a run single exchanges end many times, and without the Running test the first
            // busy = false would enable the main window mid-run. run_ is tested too because an
            // exchange can report before the run exists.
            if (ModuleHost.EnableMainForm && !(run_ && run_->Running))
                ModuleHost.EnableMainForm(!busy);
        };
        // Needs Run, which OpenWith created, and keeps working with exchange_, so both must
        // outlive it. The link handlers are installed last, when the run's own callbacks are set.
        run_ = std::make_unique<TMrzsRun>(o, *exchange_, Grids, *Run, *this);
        run_->LoadScenarioObject = [this](int index) { return LoadScenarioObject(index); };
        run_->AddObjectProtocol = [this](int index) { AddObjectProtocol(index); };
        run_->OnScenarioEnd = [this](bool) { btStartScenario->setEnabled(true); };
        run_->InstallLinkHandlers();
    }
    // Reading and writing need the relay line, which they open again when it was lost, and say
    // so when it does not open; the run needs the test set as well and says so.
    miWriteUst->setEnabled(exchange_ != nullptr);
    miReadUst->setEnabled(exchange_ != nullptr);
    btStart->setEnabled(exchange_ != nullptr);

    // The grid layout depends on the firmware version, so it has to wait until the object is
    // loaded.
    Grids.Layout(variant_, Firmware51());
    o.BuildCharacteristic();
    ApplyMrzsColors(false);
    FillDeviceSettings();
    FillBinaryInputRows();
    FillObjectListGrid();
    RebuildMTZCharacteristic();
    return loaded;
}

// ---- what the main window calls
// ------------------------------------------------------------------

std::string TFormMRZC::OpenRefusal(const std::string& fileName) const {
    return TObjMRZC::OpenRefusal(fileName, variant_);
}

TModuleFiles TFormMRZC::ObjectFiles() const {
    return TModuleFiles::Plain(MrzsVariant(variant_).Name,
                               variant_ == kMrzsVariant05L ? "mrl" : "mrz");
}

std::string TFormMRZC::WrittenFileName(const std::string& fileName) const {
    return ChangeFileExt(fileName, MrzsVariant(variant_).Extension);
}

bool TFormMRZC::WriteObject(const std::string& fileName) {
    if (!mrzs_) return false;
    // SaveToFile takes no name, so the name with the variant's extension is put into the object
    // first. The extension replaces whatever the caller's name had.
    mrzs_->FileName = WrittenFileName(fileName);
    return mrzs_->SaveToFile();
}

std::string TFormMRZC::SaveQuestionFileName() const {
    return ChangeFileExt(ObjectFileName(), variant_ == kMrzsVariant05L ? ".MRL" : ".MRZ");
}

// Appends the list file name, the object list, the port number and the speed to the base image, so
// a change in these alters the bytes even when the object is the same. Without an exchange two
// zeros keep the layout. No base image means no image.
std::optional<Bytes> TFormMRZC::ObjectImage() const {
    std::optional<Bytes> image = TFormOvercurrent::ObjectImage();
    if (!image) return image;
    ByteWriter w;
    WriteFileString(w, ListFileName);
    WriteFileString(w, FormatMrzsObjectList(ObjectList));
    w.I32(exchange_ ? exchange_->RelayPortNumber : 0);
    w.I32(exchange_ ? exchange_->RelayPortBaud : 0);
    const Bytes settings = w.Take();
    image->insert(image->end(), settings.begin(), settings.end());
    return image;
}

void TFormMRZC::SetMainCaption() {
    const std::string name = MrzsVariant(variant_).Name;
    const std::string file = ObjectFileName();
    SetHostCaption(this, ModuleHost.ProgramTitle + " - " + name + " [" + file + "]");
    // The window's own caption, as every module window's: no empty brackets for a new object.
    setWindowTitle(Q(name + CaptionName(ExtractFileName(file))));
}

void TFormMRZC::AddReport(TReportComment comment, TReportPages& pages) {
    if (!mrzs_) return;
    // The preview is shared by the screen and the report, so it takes the report colours just for
    // the drawing and must get the screen colours back afterwards.
    ApplyMrzsColors(true);
    mrzs_->AddReport(comment, Preview.get(), pages);
    ApplyMrzsColors(false);
}

void TFormMRZC::ConfigureGraphics(QWidget* parent) {
    if (mrzs_ && ExecuteConfigOC(Settings, mrzs_->Colors, parent) == mrOk) ApplyMrzsColors(false);
}

void TFormMRZC::ApplyMrzsColors(bool forReport) {
    if (Preview) ApplyColors(forReport);
}

// ---- the device menu and the relay port
// ----------------------------------------------------------

void TFormMRZC::btLoadFromDeviceClick() {
    if (exchange_) exchange_->ReadFromDevice();
}

void TFormMRZC::btWriteToDeviceClick() {
    if (exchange_) exchange_->WriteToDevice();
}

void TFormMRZC::btNumComPortClick() {
    if (!exchange_ || !DataModuleCom || !AskRelayPort) return;
    // A cancelled dialog passes 0 on to SelectRelayPort. The edit is then filled from
    // RelayPortNumber and not from the answer, so it shows the port the exchange really holds.
    const int chosen = AskRelayPort(exchange_->RelayPortNumber);
    exchange_->SelectRelayPort(DataModuleCom->ComPortMRZS, chosen, Settings.PortNumber);
    edNumComPort->setText(QString::number(exchange_->RelayPortNumber));
    lbComError->setVisible(exchange_->PortFailed());
}

void TFormMRZC::cbBaudChange(int index) {
    if (!exchange_) return;
    // Row 3 gives 38400; an index outside 0 to 5, such as -1, gives 115200.
    exchange_->RelayPortBaud = index >= 0 && index < 6 ? kBauds[index] : 115200;
    // Just an open port is opened again with the new speed. A closed one stays closed and the
    // speed is merely stored.
    if (DataModuleCom && DataModuleCom->ComPortMRZS.IsOpen())
        exchange_->OpenRelayPort(DataModuleCom->ComPortMRZS);
    lbComError->setVisible(exchange_->PortFailed());
}

// ---- closing ------------------------------------------------------------------------------------

bool TFormMRZC::FormCloseQuery() {
    // A run or an exchange holds the window (the main window is disabled then).
    if ((run_ && (run_->Running || run_->Restoring())) || (exchange_ && exchange_->Busy())) {
        if (ModuleHost.RefuseModuleChange) ModuleHost.RefuseModuleChange();
        return false;
    }
    // Text left in the status edit means that an update is still being waited for, even if neither
    // the run nor the exchange reports itself busy.
    if (!edHaracter->text().isEmpty()) {
        ShowError(kMrzsUpdatingText);
        if (ModuleHost.RefuseModuleChange) ModuleHost.RefuseModuleChange();
        return false;
    }
    if (!ModuleCloseQuery()) return false;
    // Must follow ModuleCloseQuery, since it depends on the user's answer there. The settings file
    // is written along with a saved object; closing without saving still succeeds and leaves the
    // file alone.
    if (CloseQuerySaved()) WriteSettingsFile();
    return true;
}

void TFormMRZC::FormClose() {
    // Set first, so a later close event is accepted without asking again or repeating the
    // teardown.
    closedMrzs_ = true;
    if (FormMRZC == this) FormMRZC = nullptr;
    if (DataModuleCom) DataModuleCom->ComPortMRZS.Close();
    NameObj[variant_ == kMrzsVariant05L ? kNameIndex05L : kNameIndex05M] = ObjectFileName();
    // The timers and link callbacks can still call into the run, so they are switched off before
    // it is destroyed.
    if (run_) {
        run_->tmTimePn.SetEnabled(false);
        run_->tmBlincBt.SetEnabled(false);
        run_->RemoveLinkHandlers();
    }
    // The run holds a reference to the exchange and therefore has to go first.
    run_.reset();
    exchange_.reset();
    if (ModuleHost.ShowModuleStatus) ModuleHost.ShowModuleStatus({});
    if (Run) Run->RemoveLinkHandlers();
    if (DataModuleCom) {
        // The data module outlives this window, so the callback and the contact configuration left
        // in it are cleared for the next module.
        DataModuleCom->OnBinaryOutputState = nullptr;
        DataModuleCom->ClearBinaryInputConfig();
        DataModuleCom->ClearBinaryOutputConfig();
    }
    SetHostCaption(this, ModuleHost.ProgramTitle);
    if (OnModuleClose) OnModuleClose();
}

void TFormMRZC::closeEvent(QCloseEvent* e) {
    // FormClose has already done the work, so this event just lets the widget close.
    if (closedMrzs_) {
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

bool TFormMRZC::eventFilter(QObject* watched, QEvent* event) {
    // Without a run object nothing is locked. Only user input is swallowed; the program can still
    // change pages itself, which lets the run show the page of its current step.
    const bool locked = run_ && !run_->PagesUnlocked;
    if (locked &&
        (watched == pageMain->tabBar() || watched == pageMain ||
         (pageTestNewSub && (watched == pageTestNewSub->tabBar() || watched == pageTestNewSub)))) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
                return true;  // no page change during a run
            default:
                break;
        }
    }
    return TFormOvercurrent::eventFilter(watched, event);
}

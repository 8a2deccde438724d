// The MRZS window's page "Сценарий": the list of objects the scenario tests, its files and the
// comment of each object; the settings file of the variant; the protocol of one list object.

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/MrzsScenarioFiles.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/testwin/PageRules.h"

namespace {

// Marks a button that asks for a file first: Dots("Загрузить") gives "Загрузить...".
QString Dots(const char* text) {
    return QString(text) + "...";
}

// Caption and mask are joined by "|". Loading and saving both take the filter from here, so the
// two dialogs of a variant offer the same kind of list file.
std::string ListFilter(int variant) {
    return variant == kMrzsVariant05L ? "Файл списка объектов МРЗС-05Л (*.lml)|*.lml"
                                      : "Файл списка объектов МРЗС-05М (*.lfm)|*.lfm";
}

}  // namespace

// Builds the page without a parent, so the caller has to place it in a window that owns it. The
// controls start empty; FillObjectListGrid gives them their content and enabled state.
QWidget* TFormMRZC::BuildScenarioPage() {
    auto* page = new QWidget;
    page->setObjectName("pageAutoTest");
    auto* h = new QHBoxLayout(page);

    gbListObj = new QGroupBox(kMrzsListGroupText, page);
    auto* lv = new QVBoxLayout(gbListObj);
    sgListObj = new QTableWidget(gbListObj);
    sgListObj->setObjectName("sgListObj");
    sgListObj->setColumnCount(2);
    sgListObj->setHorizontalHeaderLabels({"№", "Наименование файла данных"});
    sgListObj->verticalHeader()->hide();
    // The cells only mirror ObjectList. Text typed into a cell would not reach the list and would
    // be lost at the next FillObjectListGrid.
    sgListObj->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One whole row at a time: the handlers take currentRow() as the index of one object in
    // ObjectList.
    sgListObj->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgListObj->setSelectionMode(QAbstractItemView::SingleSelection);
    sgListObj->setColumnWidth(0, 40);
    sgListObj->horizontalHeader()->setStretchLastSection(true);
    sgListObj->setMinimumWidth(420);
    lv->addWidget(sgListObj, 1);
    auto* buttons = new QHBoxLayout;
    btAddObj = new QPushButton(Dots("Добавить"), gbListObj);
    btDelObj = new QPushButton("Удалить", gbListObj);
    btLoadListObj = new QPushButton(Dots("Загрузить"), gbListObj);
    btSaveListObj = new QPushButton(Dots("Записать"), gbListObj);
    btAddObj->setObjectName("btAddObj");
    btDelObj->setObjectName("btDelObj");
    btLoadListObj->setObjectName("btLoadListObj");
    btSaveListObj->setObjectName("btSaveListObj");
    for (QPushButton* b : {btAddObj, btDelObj, btLoadListObj, btSaveListObj}) buttons->addWidget(b);
    lv->addLayout(buttons);
    edFullNameObj = new QLineEdit(gbListObj);
    edFullNameObj->setObjectName("edFullNameObj");
    edFullNameObj->setReadOnly(true);
    lv->addWidget(edFullNameObj);
    btStartScenario = new QPushButton("Проверка по списку", gbListObj);
    btStartScenario->setObjectName("btStartScenario");
    lv->addWidget(btStartScenario);
    h->addWidget(gbListObj, 1);

    auto* comment = new QGroupBox("Комментарий", page);
    auto* cv = new QVBoxLayout(comment);
    mmComent = new QPlainTextEdit(comment);
    mmComent->setObjectName("mmComent");
    // The style hint lets Qt pick another fixed-width font where this family is not installed, so
    // text aligned with spaces keeps its columns.
    QFont mono("DejaVu Sans Mono");
    mono.setStyleHint(QFont::Monospace);
    mmComent->setFont(mono);
    cv->addWidget(mmComent, 1);
    btSaveComent = new QPushButton("Сохранить", comment);
    btSaveComent->setObjectName("btSaveComent");
    cv->addWidget(btSaveComent, 0, Qt::AlignRight);
    h->addWidget(comment, 1);

    connect(btAddObj, &QPushButton::clicked, this, [this] { btAddObjClick(); });
    connect(btDelObj, &QPushButton::clicked, this, [this] { btDelObjClick(); });
    connect(btLoadListObj, &QPushButton::clicked, this, [this] { btLoadListObjClick(); });
    connect(btSaveListObj, &QPushButton::clicked, this, [this] { btSaveListObjClick(); });
    connect(btSaveComent, &QPushButton::clicked, this, [this] { btSaveComentClick(); });
    connect(btStartScenario, &QPushButton::clicked, this, [this] { btStartScenarioClick(); });
    // The signal also comes from keyboard moves and from setCurrentCell in code, so the path and
    // comment follow each of them. A row of -1, sent when no cell is current, is dropped by
    // sgListObjSelectCell.
    connect(sgListObj, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { sgListObjSelectCell(row); });
    return page;
}

// Rebuilds the table from ObjectList, row k showing object k under number k + 1. Call it after
// each change of the list, or the rows and the indexes taken from them no longer agree.
void TFormMRZC::FillObjectListGrid() {
    const bool empty = ObjectList.empty();
    mmComent->setEnabled(!empty);
    btSaveComent->setEnabled(!empty);
    btStartScenario->setEnabled(!empty && !(run_ && run_->Running));
    // Resizing the table and setting the current cell would emit currentCellChanged and read
    // comment files in the middle of the rebuild. The signals stay blocked until the method
    // returns, hence the direct call of sgListObjSelectCell at the end.
    const QSignalBlocker block(sgListObj);
    if (empty) {
        mmComent->clear();
        // An empty list still shows one blank row. A current row of 0 therefore does not prove
        // that an object exists, and the handlers test ObjectList as well.
        sgListObj->setRowCount(1);
        sgListObj->setItem(0, 0, new QTableWidgetItem(""));
        sgListObj->setItem(0, 1, new QTableWidgetItem(""));
        edFullNameObj->clear();
        return;
    }
    sgListObj->setRowCount(static_cast<int>(ObjectList.size()));
    for (size_t k = 0; k < ObjectList.size(); ++k) {
        sgListObj->setItem(int(k), 0, new QTableWidgetItem(QString::number(k + 1)));
        sgListObj->setItem(int(k), 1, new QTableWidgetItem(Q(ExtractFileName(ObjectList[k]))));
    }
    // The current row is kept while it is in range. With the second of three objects deleted, row
    // 1 stays current and now stands for the former third object; no current row (-1) becomes row
    // 0.
    int row = sgListObj->currentRow();
    if (row < 0 || row >= sgListObj->rowCount()) row = 0;
    sgListObj->setCurrentCell(row, 1);
    sgListObjSelectCell(row);
}

// Shows the full path and the comment of one object. The comment is read from the file on each
// call, so text typed into mmComent is replaced here unless btSaveComentClick has written it
// before.
void TFormMRZC::sgListObjSelectCell(int row) {
    if (ObjectList.empty() || row < 0 || size_t(row) >= ObjectList.size()) return;
    const std::string& file = ObjectList[size_t(row)];
    edFullNameObj->setText(Q(file));
    mmComent->clear();
    if (const auto lines = ReadMrzsComment(file)) {
        QStringList text;
        for (const std::string& line : *lines) text << Q(line);
        mmComent->setPlainText(text.join("\n"));
    }
}

// An empty name from the dialog ends quietly, a name without a file gives a message. The list is
// not searched for duplicates, so one file can be tested several times in a scenario.
void TFormMRZC::btAddObjClick() {
    TFileDialogRequest r;
    r.Title = "Добавить объект";
    r.Filter =
        variant_ == kMrzsVariant05L ? "МРЗС - 05Л (*.mrl)|*.mrl" : "МРЗС - 05М (*.mrz)|*.mrz";
    r.DefaultExt = variant_ == kMrzsVariant05L ? "mrl" : "mrz";
    const TFileDialogAnswer a = AskFileName(r);
    if (a.FileName.empty()) return;
    if (!FileExists(a.FileName)) {
        ShowError(kMrzsNoFileText);
        return;
    }
    ObjectList.push_back(a.FileName);
    FillObjectListGrid();
    // The fill has kept the old row, so the new object is made current here: with four objects now
    // in the list, row 3. Signals are live again, and a change of the cell shows the object's path
    // and comment.
    sgListObj->setCurrentCell(static_cast<int>(ObjectList.size()) - 1, 1);
}

// Takes the object out of the list; its file on disk is not touched.
void TFormMRZC::btDelObjClick() {
    const int row = sgListObj->currentRow();
    if (ObjectList.empty() || row < 0 || size_t(row) >= ObjectList.size()) return;
    ObjectList.erase(ObjectList.begin() + row);
    FillObjectListGrid();
}

// Writes the box to the file of the current row, splitting at the line ends that
// sgListObjSelectCell put in. An empty box gives one empty line, not an empty vector.
void TFormMRZC::btSaveComentClick() {
    const int row = sgListObj->currentRow();
    if (ObjectList.empty() || row < 0 || size_t(row) >= ObjectList.size()) return;
    std::vector<std::string> lines;
    for (const QString& line : mmComent->toPlainText().split('\n')) lines.push_back(S(line));
    WriteMrzsComment(ObjectList[size_t(row)], lines);
}

// Title of the list's group box, with the folder cut from the name; loading and saving build the
// title alike through it.
std::string MrzsListCaption(const std::string& file) {
    return std::string(kMrzsListGroupText) + CaptionName(ExtractFileName(file));
}

void TFormMRZC::btSaveListObjClick() {
    TFileDialogRequest r;
    r.Title = "Записать список объектов";
    r.Filter = ListFilter(variant_);
    r.DefaultExt = variant_ == kMrzsVariant05L ? "lml" : "lfm";
    r.Save = true;
    const TFileDialogAnswer a = AskFileName(r);
    // A list that could not be written (its message said why) keeps the name it had.
    if (a.FileName.empty() || !WriteMrzsObjectList(a.FileName, ObjectList)) return;
    ListFileName = a.FileName;
    gbListObj->setTitle(Q(MrzsListCaption(ListFileName)));
}

// The loaded list replaces the present one as a whole, nothing is merged. A cancelled dialog or a
// missing file leaves the list, its name and the title as they were.
void TFormMRZC::btLoadListObjClick() {
    TFileDialogRequest r;
    r.Title = "Загрузить список объектов";
    r.Filter = ListFilter(variant_);
    r.DefaultExt = variant_ == kMrzsVariant05L ? "LML" : "LFM";
    const TFileDialogAnswer a = AskFileName(r);
    if (a.FileName.empty() || !FileExists(a.FileName)) return;
    ListFileName = a.FileName;
    ObjectList = ReadMrzsObjectList(ListFileName);
    FillObjectListGrid();
    gbListObj->setTitle(Q(MrzsListCaption(ListFileName)));
}

// ---- the settings file
// ---------------------------------------------------------------------------

void TFormMRZC::ReadSettingsFile() {
    // The current values go in first, so whatever the reader does not set in s comes back
    // unchanged.
    TMrzsScenarioSettings s;
    s.ListFile = ListFileName;
    if (exchange_) {
        s.PortNumber = exchange_->RelayPortNumber;
        s.PortSpeed = exchange_->RelayPortBaud;
    }
    ReadMrzsSettingsFile(MrzsProgramFolder() + MrzsSettingsFileName(variant_), s);
    ListFileName = s.ListFile;
    // Without an exchange the port values just read have nowhere to go and are dropped.
    if (exchange_) {
        exchange_->RelayPortNumber = s.PortNumber;
        exchange_->RelayPortBaud = s.PortSpeed;
    }
    // The name must be taken from s before this read. The table is not refilled here; the new
    // objects appear on the page after FillObjectListGrid.
    ObjectList = ReadMrzsObjectList(ListFileName);
}

void TFormMRZC::WriteSettingsFile() {
    TMrzsScenarioSettings s;
    s.ListFile = ListFileName;
    // Without an exchange the file gets port 0 and the default speed in place of live values.
    s.PortNumber = exchange_ ? exchange_->RelayPortNumber : 0;
    s.PortSpeed = exchange_ ? exchange_->RelayPortBaud : RelayPortDefaultBaud;
    WriteMrzsSettingsFile(MrzsProgramFolder() + MrzsSettingsFileName(variant_), s);
    // The list goes out together with the settings under its current name, so objects added or
    // deleted without pressing "Записать" are written too.
    WriteMrzsObjectList(ListFileName, ObjectList);
}

// ---- the scenario
// ----------------------------------------------------------------------------------

void TFormMRZC::btStartScenarioClick() {
    if (!run_ || run_->Running || ObjectList.empty()) return;
    // The list's objects replace the open one: it is saved first when the user wants.
    if (!ModuleCloseQuery()) return;
    pageMain->setCurrentWidget(pageTestNew);
    // The run gets just the number of objects; LoadScenarioObject and AddObjectProtocol turn an
    // index back into a file of ObjectList. The button is disabled only if the run started, and
    // FillObjectListGrid can enable it again once Running is false.
    if (run_->StartScenario(static_cast<int>(ObjectList.size())))
        btStartScenario->setEnabled(false);
}

// Puts object number index of the list, counted from 0, into the window's single TObjMRZC and
// refreshes the pages. False means that the index is out of range, the file is missing or it could
// not be read.
bool TFormMRZC::LoadScenarioObject(int index) {
    if (index < 0 || size_t(index) >= ObjectList.size()) return false;
    const std::string& file = ObjectList[size_t(index)];
    if (!FileExists(file)) {
        ShowError(std::string(kMrzsNoFileText) + " " + file);
        return false;
    }
    TObjMRZC& o = *mrzs_;
    o.FileName = file;
    if (!o.LoadFromFile()) return false;  // the reader said why
    // What was left from the previous object is cleared before the pages are filled, so it is not
    // shown as belonging to this one.
    o.ClearStepResults();
    o.ClearResults(0);
    // The fault list has items 0 to 6. A stored 7 becomes 0 here, while the clamp in
    // FillDeviceSettings alone would show 6 and leave 7 in the object.
    if (o.FaultType > 6) o.FaultType = 0;
    o.TestCurrent = 0;
    o.PhaseVoltage = 0;
    o.BuildFaultDiagram();
    for (TContact& in : o.Config.BinaryIn) in.Enabled = true;
    ShowConfig();
    SetMainCaption();
    FillDeviceSettings();
    FillBinaryInputRows();
    // Comes after FillDeviceSettings, which normalizes the object's settings; the characteristic
    // is then built from the normalized values.
    RebuildMTZCharacteristic();
    return true;
}

// Adds the pages of the object now loaded; index serves to find the comment. With a bad index or
// no comment, AddReport gets a null pointer instead of an empty list.
void TFormMRZC::AddObjectProtocol(int index) {
    std::vector<std::string> comment;
    if (index >= 0 && size_t(index) < ObjectList.size())
        if (const auto lines = ReadMrzsComment(ObjectList[size_t(index)]))
            comment = MrzsProtocolComment(*lines);
    // Captures the local comment by reference, so the host has to call it before AddProtocolPages
    // returns; a stored copy would refer to a dead vector. The colours are switched for the report
    // and switched back right after it.
    const auto build = [&](TReportPages& pages) {
        ApplyMrzsColors(true);
        mrzs_->AddReport(comment.empty() ? nullptr : &comment, Preview.get(), pages);
        ApplyMrzsColors(false);
    };
    if (ModuleHost.AddProtocolPages) ModuleHost.AddProtocolPages(build);
}

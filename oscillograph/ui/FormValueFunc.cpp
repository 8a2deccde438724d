/*
 * Lets the user pick one channel of a record file, or no signal at all in mode 2. The constructor
 * shows the record already held for the configured format; btFileClick and OpenRecord replace it,
 * and both paths end in FillSignalList, which rebuilds the rows and selects the first. Grid rows
 * map to channels through mode_, and FillSignalList and ChosenIndex must agree on that mapping.
 * ShowMarker follows each change of row and enables Ok through CanAccept, which done asks again
 * before closing. head_ points to a header the dialog does not own, and config_ is a private copy
 * that ExecuteSignalChoiceDialog hands back in part.
 */
#include "oscillograph/ui/FormValueFunc.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/OpenRecordDialog.h"
#include "graphlib/record/FileHeadGraph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

constexpr int kMarkerColumnWidth = 16;  // px
constexpr int kNameColumnWidth = 260;   // px
constexpr int kRowHeight = 18;          // px

/// The marker of the current row: a triangle for a signal, a cross for "Сигнал отсутствует".
QIcon Marker(bool noSignal) {
    QPixmap p(12, 12);
    // A new QPixmap has undefined contents, so it must be filled before painting.
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    if (noSignal) {
        painter.setPen(QPen(QColor(160, 0, 0), 2));
        painter.drawLine(2, 2, 10, 10);
        painter.drawLine(10, 2, 2, 10);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 128));
        const QPointF tri[] = {{2, 1}, {11, 6}, {2, 11}};
        painter.drawPolygon(tri, 3);
    }
    return QIcon(p);
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Leaving out ItemIsEditable keeps the cell read-only while it can still be selected.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

// Any mode other than 2 is taken as 1, so that mode_ - 1 is 0 or 1 and can serve as the number of
// rows before the signals.
TFormValueFunc::TFormValueFunc(int mode, const TConfigGraph& config, QWidget* parent)
    : QDialog(parent), mode_(mode == 2 ? 2 : 1), config_(config) {
    setWindowTitle("Выбор сигнала");
    gbFile = new QGroupBox("Файл");
    edFile = new QLineEdit;
    edFile->setObjectName("edFile");
    edFile->setReadOnly(true);
    btFile = new QPushButton("···");
    btFile->setObjectName("btFile");
    btFile->setAutoDefault(false);
    btFile->setFixedWidth(32);
    auto* fileRow = new QHBoxLayout(gbFile);
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btFile);

    gbSignals = new QGroupBox("Сигналы");
    sgGraph = new QTableWidget(0, 2);
    sgGraph->setObjectName("sgGraph");
    sgGraph->setHorizontalHeaderLabels({"", "Наименование"});
    sgGraph->verticalHeader()->hide();
    sgGraph->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sgGraph->horizontalHeader()->setHighlightSections(false);
    // The style's own minimum section size may be wider than the marker column, which would then
    // not shrink to 16 px; so the minimum is lowered before the width is set.
    sgGraph->horizontalHeader()->setMinimumSectionSize(kMarkerColumnWidth);
    sgGraph->setColumnWidth(0, kMarkerColumnWidth);
    sgGraph->setColumnWidth(1, kNameColumnWidth);
    sgGraph->horizontalHeader()->setStretchLastSection(true);
    sgGraph->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    sgGraph->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgGraph->setSelectionMode(QAbstractItemView::SingleSelection);
    sgGraph->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgGraph->setIconSize(QSize(12, 12));
    auto* signalsBox = new QVBoxLayout(gbSignals);
    signalsBox->addWidget(sgGraph);

    btOk = new QPushButton("Ok");
    btOk->setObjectName("btOk");
    btOk->setDefault(true);
    btCancel = new QPushButton("Отменить");
    btCancel->setObjectName("btCancel");
    btCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbFile);
    layout->addWidget(gbSignals, 1);
    layout->addLayout(buttons);
    resize(360, 400);

    OpenRecordDialog = [this](std::string& name, const std::string& filter, int& index) {
        return ExecuteOpenRecordDialog(name, filter, index, this);
    };
    connect(btFile, &QPushButton::clicked, this, &TFormValueFunc::btFileClick);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Covers changes by mouse and keyboard alike; the arguments of the signal are not needed, as
    // ShowMarker reads the current row itself.
    connect(sgGraph, &QTableWidget::currentCellChanged, this, [this] { ShowMarker(); });

    // The dialog reopens on the record read last for the format.
    TFileHeadGraph* head = RecordFormatHead(config_.RecordFormat);
    // An empty FileName means that the header holds no record, so the list then starts without
    // one.
    if (head && !head->FileName.empty()) head_ = head;
    FillSignalList();
}

// Number of channels that can really be listed: 0 without a header, otherwise the smaller of the
// declared count and the stored entries, with a negative count taken as 0. A count of 5 with 3
// entries gives 3, so indexes below the result stay inside Channels.
int TFormValueFunc::ChannelRows() const {
    if (!head_) return 0;
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(head_->ChannelCount, 0)),
                                             head_->Channels.size()));
}

void TFormValueFunc::FillSignalList() {
    edFile->setText(head_ ? Q(head_->FileName) : QString());
    const int channels = ChannelRows();
    const int offset = mode_ - 1;  // "Сигнал отсутствует" before the signals in mode 2
    // Without channels one row remains: the no-signal row in mode 2, a blank one in mode 1. With 3
    // channels mode 1 has 3 rows and mode 2 has 4, where row 1 shows channel 0.
    sgGraph->setRowCount(channels == 0 ? 1 : channels + offset);
    for (int r = 0; r < sgGraph->rowCount(); ++r) {
        QString name;
        if (mode_ == 2 && r == 0)
            name = kNoSignalRowText;
        else if (r - offset < channels)
            name = Q(head_->Channels[static_cast<size_t>(r - offset)].Name);
        auto* marker = Cell({});
        marker->setBackground(Qt::white);
        sgGraph->setItem(r, 0, marker);
        sgGraph->setItem(r, 1, Cell(name));
    }
    SelectRow(0);
}

void TFormValueFunc::SelectRow(int r) {
    if (r < 0 || r >= sgGraph->rowCount()) return;
    sgGraph->setCurrentCell(r, 1);
    // Called directly as well, because setCurrentCell sends no signal when the cell is already
    // current, and a refilled list has new items without icons.
    ShowMarker();
}

void TFormValueFunc::ShowMarker() {
    const int current = sgGraph->currentRow();
    const bool loaded = ChannelRows() > 0;
    for (int r = 0; r < sgGraph->rowCount(); ++r) {
        QTableWidgetItem* item = sgGraph->item(r, 0);
        // The current cell can change while setRowCount is resizing the grid, when a row may not
        // have its items yet.
        if (!item) continue;
        const bool noSignal = mode_ == 2 && r == 0;
        // The blank row of an empty list in mode 1 gets no marker, since it stands for no choice.
        const bool show = r == current && (noSignal || loaded);
        item->setIcon(show ? Marker(noSignal) : QIcon());
    }
    btOk->setEnabled(CanAccept());
}

// In mode 1 row 0 gives 0; in mode 2 row 0 gives -1 and row 3 gives 2. The range check also turns
// a missing current row and the blank row into -1.
int TFormValueFunc::ChosenIndex() const {
    const int row = sgGraph->currentRow();  // the grid's row r is the form's row r + 1
    const int index = row + 1 - mode_;
    return index >= 0 && index < ChannelRows() ? index : -1;
}

bool TFormValueFunc::CanAccept() const {
    // Must come before the index test, because ChosenIndex returns -1 for this valid choice too.
    if (mode_ == 2 && sgGraph->currentRow() == 0) return true;
    return ChosenIndex() >= 0;
}

void TFormValueFunc::btFileClick() {
    // Filter entries count from 1 and record formats from 0, hence the + 1; a format outside the
    // list falls back to the first entry.
    int index = config_.AllFormats ? kAllFormatsFilterIndex : config_.RecordFormat + 1;
    if (index < 1 || index > kAllFormatsFilterIndex) index = 1;
    std::string name;
    // The hook may change index to the filter the user picked, and that value goes on to
    // OpenRecord.
    if (OpenRecordDialog(name, RecordOpenFilter(), index) != mrOk) return;
    if (name.empty() || !FileExists(name)) return;
    OpenRecord(name, index);
}

void TFormValueFunc::OpenRecord(const std::string& path, int filterIndex) {
    // The record dialogs' choice of the format by the filter or the extension: the header held
    // so far is emptied first, also when the new file cannot be read.
    TSignalSelection selection(head_, true);
    selection.OpenRecord(path, filterIndex, config_);
    // The file may belong to another format and so to another header; head_ has to be taken again
    // before the list is filled from it.
    head_ = selection.Head();
    FillSignalList();
}

// QDialog::accept ends here, so an Ok without a valid choice leaves the dialog open whichever way
// it was triggered; Cancel passes through.
void TFormValueFunc::done(int result) {
    if (result == QDialog::Accepted && !CanAccept()) return;
    QDialog::done(result);
}

int ExecuteSignalChoiceDialog(int& Index, int Mode, TConfigGraph& Config, QWidget* parent) {
    TFormValueFunc form(Mode, Config, parent ? parent : QApplication::activeWindow());
    const int result = form.exec() == QDialog::Accepted ? mrOk : mrCancel;
    Index = -1;
    // Ok without a header is possible in mode 2, when no signal was chosen and no record loaded:
    // the result is still mrOk, with Index -1 and Config untouched.
    if (result != mrOk || !form.Head()) return result;
    Index = form.ChosenIndex();
    Config.RecordFormat = form.Config().RecordFormat;
    Config.AllFormats = form.Config().AllFormats;
    return result;
}

/*
 * Lets the user pick one channel of a record, using the channels' own Selected flags as the only
 * store of the choice. The constructor sets the flags from index, GridClick moves the mark, and
 * ShowMarks redraws icons and highlight from them. Chosen() reads the flags back, both for the
 * check on Ok and for the result. Because head_ is a reference to the caller's record, the flags
 * change in it immediately, whatever button ends the dialog.
 */
#include "oscillograph/ui/FormGodData.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/record/FileHeadGraph.h"
#include "platform/MessageService.h"

namespace {

// Draws a small navy triangle pointing right, on a transparent ground so the row's highlight shows
// through.
QIcon Mark() {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 128));
    const QPointF tri[] = {{2, 1}, {11, 6}, {2, 11}};
    painter.drawPolygon(tri, 3);
    return QIcon(p);
}

}  // namespace

TFormGodData::TFormGodData(TFileHeadGraph& head, int index, QWidget* parent)
    : QDialog(parent), head_(head) {
    // The loop also clears flags left from earlier selections. An index of -1 or past the end
    // equals no i, so nothing is marked.
    for (size_t i = 0; i < head_.Channels.size(); ++i)
        head_.Channels[i].Selected = static_cast<int>(i) == index ? 1 : 0;
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Выбор сигнала");
    auto* group = DialogKit::Named(new QGroupBox("Сигналы"), "gbSignals");
    sgGraph = DialogKit::Named(new QTableWidget(0, 2), "sgGraph");
    sgGraph->setHorizontalHeaderLabels({"", "Наименование"});
    sgGraph->verticalHeader()->hide();
    sgGraph->verticalHeader()->setDefaultSectionSize(18);
    sgGraph->setColumnWidth(0, 16);
    sgGraph->horizontalHeader()->setStretchLastSection(true);
    sgGraph->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgGraph->setSelectionMode(QAbstractItemView::SingleSelection);
    sgGraph->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgGraph->setIconSize(QSize(12, 12));
    const int rows = static_cast<int>(head_.Channels.size());
    // With no channels one bare row remains, and it has no items; ShowMarks and GridClick are
    // bounded by the channel count and so never treat it as a channel.
    sgGraph->setRowCount(std::max(1, rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(
                c == 1 ? QString::fromStdString(head_.Channels[static_cast<size_t>(r)].Name)
                       : QString());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            sgGraph->setItem(r, c, item);
        }
    }
    connect(sgGraph, &QTableWidget::cellClicked, this, &TFormGodData::GridClick);
    (new QVBoxLayout(group))->addWidget(sgGraph);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(DialogKit::OkCancelButtons(this));
    setMinimumSize(320, 360);
    // Needs the rows and their items in place, since it sets icons on existing items only.
    ShowMarks();
    DialogKit::CentreDialog(this, true);
}

void TFormGodData::ShowMarks() {
    for (int r = 0; r < static_cast<int>(head_.Channels.size()); ++r)
        if (QTableWidgetItem* item = sgGraph->item(r, 0))
            item->setIcon(head_.Channels[static_cast<size_t>(r)].Selected ? Mark() : QIcon());
    // The highlighted row is the marked one, so that what Ok takes is what the list shows.
    const int chosen = Chosen();
    // Selecting a row from code does not emit cellClicked, so this does not lead back into
    // GridClick.
    if (chosen >= 0)
        sgGraph->selectRow(chosen);
    else
        sgGraph->clearSelection();
}

void TFormGodData::GridClick(int row, int column) {
    if (column < 0 || row < 0 || row >= static_cast<int>(head_.Channels.size())) return;
    // All flags are cleared before one is set, which keeps at most one channel marked. Clicking
    // the marked row again leaves it marked.
    for (TData& ch : head_.Channels) ch.Selected = 0;
    head_.Channels[static_cast<size_t>(row)].Selected = 1;
    ShowMarks();
}

void TFormGodData::done(int result) {
    // Only Ok is checked; with an empty record Cancel is the one way out.
    if (result == QDialog::Accepted && Chosen() < 0) {
        ShowError(kNoSelectedSignalsText);
        return;
    }
    QDialog::done(result);
}

int TFormGodData::Chosen() const {
    for (size_t i = 0; i < head_.Channels.size(); ++i)
        if (head_.Channels[i].Selected) return static_cast<int>(i);
    return -1;
}

int ExecuteHodographChannelDialog(TFileHeadGraph& head, int& index, QWidget* parent) {
    TFormGodData form(head, index, parent);
    const int result = form.exec() == QDialog::Accepted ? mrOk : mrCancel;
    // A cancelled choice overwrites the caller's index with -1, so a caller that wants to keep the
    // old channel must work on its own variable.
    index = result == mrOk ? form.Chosen() : -1;
    return result;
}

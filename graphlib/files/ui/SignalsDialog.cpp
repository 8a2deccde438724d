/*
 * Shows the channels of a record header in a grid and gathers the user's changes to them. Marks
 * and colours go through selection_ as soon as a cell is pressed, and the delegate paints them
 * straight from the channels, so such a change needs just a repaint. Window, scale and time shift
 * live as cell text until done parses them into values_. A newly opened record replaces the
 * channels, and FillGrid must then rebuild the rows. ExecuteSignalsDialog passes the modal result
 * and values_ to Finish, whose return value is the result of the dialog.
 */
#include "graphlib/files/ui/SignalsDialog.h"

#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "graphlib/files/ui/OpenRecordDialog.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"

namespace {

constexpr int kClientWidth = 713;
constexpr int kClientHeight = 530;
constexpr int kFontPixels = 11;  // the 8-point dialog font at 96 pixels per inch
constexpr int kRowHeight = 16;
// Least widths in the order of the grid columns, 436 pixels together; the constructor widens a
// column whose caption needs more.
constexpr int kColumnWidths[6] = {16, 16, 147, 73, 75, 109};
constexpr TColor kFrameColour = 0x000000FF;  // red: a scale or shift that is not neutral
constexpr TColor kSilver = 0x00C0C0C0;       // outline of a white colour cell

template <class W>
W* Named(W* widget, const char* name) {
    // The object name is what findChild looks for: TFormDataCreate finds "gbFile" this way to hide
    // the group, so a changed name would leave it visible.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// The check-mark picture of the first column.
QPixmap CheckMarkPixmap() {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPoint tick[] = {{2, 6}, {5, 9}, {10, 3}};
    p.drawPolyline(tick, 3);
    return pixmap;
}

/// True when the cell text reads as exactly `neutral`.
bool IsNeutral(const QString& text, double neutral) {
    double v = 0;
    // Text that does not read as a number counts as not neutral, so a mistyped value is framed as
    // well.
    return TryStrToFloat(text.toStdString(), v) && v == neutral;
}

/// Paints the mark, colour and framed value cells of the channel grid.
class SignalGridDelegate : public QStyledItemDelegate {
public:
    // The selection is held by reference, so painting follows the record it holds at that moment.
    // The tick is drawn once here and reused for the rows.
    SignalGridDelegate(TSignalSelection& selection, QObject* parent)
        : QStyledItemDelegate(parent), selection_(selection), check_(CheckMarkPixmap()) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.row();
        // Guards the index into Channels in case the grid has more rows than the record has
        // channels.
        if (row >= selection_.RowCount()) return QStyledItemDelegate::paint(painter, option, index);
        const TData& ch = selection_.Head()->Channels[static_cast<size_t>(row)];
        const QRect r = option.rect;
        switch (index.column()) {
            case scMark:
                // The base class is not called for this column, so the mark cell stays white even
                // when it is the selected cell.
                painter->fillRect(r, Qt::white);
                if (ch.Selected)
                    painter->drawPixmap(r.x() + (r.width() - check_.width()) / 2,
                                        r.y() + (r.height() - check_.height()) / 2, check_);
                return;
            case scColour: {
                QStyledItemDelegate::paint(painter, option, index);
                // drawRect with a one-pixel pen reaches one pixel past the rectangle on the right
                // and bottom. Taking 3 off there and 2 at the left and top leaves an even margin:
                // in a cell 16 wide the outline covers pixels 2 to 13.
                const QRect box = r.adjusted(2, 2, -3, -3);
                painter->fillRect(box, ToQColor(ch.Colour));
                // A white box would vanish on the white cell, so it gets a silver outline.
                painter->setPen(ToQColor(ch.Colour == clWhite ? kSilver : ch.Colour));
                painter->drawRect(box);
                return;
            }
            case scScale:
            case scTimeShift: {
                QStyledItemDelegate::paint(painter, option, index);
                const double neutral = index.column() == scScale ? 1.0 : 0.0;
                // The test reads the cell text and not the channel, so the frame follows an edit
                // before it is stored. A scale of 1 and a shift of 0 go unframed.
                if (!IsNeutral(index.data().toString(), neutral)) {
                    painter->setPen(ToQColor(kFrameColour));
                    // One pixel less on the right and bottom keeps the frame inside its cell.
                    painter->drawRect(r.adjusted(0, 0, -1, -1));
                }
                return;
            }
            default:
                QStyledItemDelegate::paint(painter, option, index);
        }
    }

private:
    TSignalSelection& selection_;
    QPixmap check_;
};

QTableWidgetItem* Cell(const std::string& text, bool editable) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    // New items are editable by default, so the flags are replaced as a whole rather than added
    // to.
    item->setFlags(flags);
    return item;
}

}  // namespace

TFormData::TFormData(TFileHeadGraph* head, bool choose, QWidget* parent)
    : QDialog(parent), selection_(head, choose) {
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
    setWindowTitle(QString::fromStdString(selection_.Caption()));

    gbFile = Named(new QGroupBox("Файл"), "gbFile");
    edFile = Named(new QLineEdit, "edFile");
    edFile->setReadOnly(true);
    btFile = Named(new QPushButton("···"), "btFile");
    btFile->setAutoDefault(false);
    btFile->setFixedWidth(32);
    auto* fileRow = new QHBoxLayout(gbFile);
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btFile);

    gbSignals = Named(new QGroupBox("Сигналы"), "gbSignals");
    sgGraph = Named(new QTableWidget(0, 6), "sgGraph");
    sgGraph->setHorizontalHeaderLabels(
        {"", "", "Наименование", "№ подокна", "Масштаб", "Коррекция времени"});
    sgGraph->verticalHeader()->hide();
    // The style's own lower limit can be above 16 pixels, so it is lowered before the row height
    // is set.
    sgGraph->verticalHeader()->setMinimumSectionSize(kRowHeight);
    sgGraph->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sgGraph->horizontalHeader()->setFixedHeight(kRowHeight + 2);
    sgGraph->horizontalHeader()->setHighlightSections(false);
    sgGraph->horizontalHeader()->setMinimumSectionSize(kColumnWidths[0]);
    int gridWidth = 0;
    for (int c = 0; c < 6; ++c) {
        // A header caption wider than its column in the font at hand widens the column.
        const QString caption = sgGraph->horizontalHeaderItem(c)->text();
        // The 14 pixels are room around the caption: in the last column a caption of 100 pixels
        // needs 114 and widens it, while one of 90 needs 104 and leaves it at 109.
        const int width = std::max(kColumnWidths[c], fontMetrics().horizontalAdvance(caption) + 14);
        sgGraph->setColumnWidth(c, width);
        gridWidth += width;
    }
    sgGraph->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgGraph->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgGraph->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgGraph->setSelectionMode(QAbstractItemView::SingleSelection);
    // The triggers work on cells with the editable flag, which FillGrid gives to window, scale and
    // time shift.
    sgGraph->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    sgGraph->setItemDelegate(new SignalGridDelegate(selection_, sgGraph));
    // The columns, the permanent vertical bar and the frame on both sides add up to the exact
    // width. With the horizontal bar off, a narrower grid would cut off the last column.
    // TFormDataCreate reads this width back as minimumWidth when it widens the grid.
    sgGraph->setFixedWidth(gridWidth + sgGraph->verticalScrollBar()->sizeHint().width() +
                           2 * sgGraph->frameWidth());

    btSelectAll = Named(new QPushButton("Выбрать все"), "btSelectAll");
    btUnSelectAll = Named(new QPushButton("Отменить все"), "btUnSelectAll");
    // As with Cancel below, this keeps Enter for Ok even while one of these buttons has the focus.
    for (QPushButton* b : {btSelectAll, btUnSelectAll}) b->setAutoDefault(false);
    auto* signalButtons = new QVBoxLayout;
    signalButtons->addWidget(btSelectAll);
    signalButtons->addWidget(btUnSelectAll);
    signalButtons->addStretch(1);
    auto* signalsRow = new QHBoxLayout(gbSignals);
    signalsRow->addWidget(sgGraph);
    signalsRow->addLayout(signalButtons);
    signalsRow->addStretch(1);

    btOk = Named(new QPushButton("Ok"), "btOk");
    btOk->setDefault(true);
    btCancel = Named(new QPushButton("Отменить"), "btCancel");
    btCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbFile);
    layout->addWidget(gbSignals, 1);
    layout->addLayout(buttons);

    PickColor = [this](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), this);
        // A cancelled colour dialog returns an invalid colour; nullopt tells sgGraphMouseDown to
        // leave the channel as it was.
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    OpenRecordDialog = [this](std::string& name, const std::string& filter, int& index) {
        return ExecuteOpenRecordDialog(name, filter, index, this);
    };

    connect(btFile, &QPushButton::clicked, this, &TFormData::btFileClick);
    connect(btSelectAll, &QPushButton::clicked, this, &TFormData::btSelectAllClick);
    connect(btUnSelectAll, &QPushButton::clicked, this, &TFormData::btUnSelectAllClick);
    connect(sgGraph, &QTableWidget::cellPressed, this, &TFormData::sgGraphMouseDown);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    btFile->setEnabled(selection_.Choose());
    // Runs after the widgets and the delegate are in place, since it writes to the file field and
    // the grid.
    FillGrid();
    setFixedSize(kClientWidth, kClientHeight);
}

void TFormData::FillGrid() {
    edFile->setText(QString::fromStdString(selection_.FileName()));
    const int rows = selection_.RowCount();
    sgGraph->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const TData& ch = selection_.Head()->Channels[static_cast<size_t>(r)];
        // The number columns get text made from the channel, and done later parses that text, so a
        // value goes through its displayed form even if nobody edits it.
        const TSignalCells cells = SignalCellsOf(ch);
        // setItem deletes the item it replaces, so edits in the old rows are dropped. The mark and
        // colour cells stay empty because the delegate draws them.
        sgGraph->setItem(r, scMark, Cell("", false));
        sgGraph->setItem(r, scColour, Cell("", false));
        sgGraph->setItem(r, scName, Cell(ch.Name, false));
        sgGraph->setItem(r, scWindow, Cell(cells.Window, true));
        sgGraph->setItem(r, scScale, Cell(cells.Scale, true));
        sgGraph->setItem(r, scTimeShift, Cell(cells.TimeShift, true));
    }
    sgGraph->viewport()->update();
}

std::vector<TSignalCells> TFormData::CellTexts() const {
    std::vector<TSignalCells> cells;
    for (int r = 0; r < sgGraph->rowCount(); ++r) {
        const auto text = [&](int c) {
            const QTableWidgetItem* item = sgGraph->item(r, c);
            // A missing cell gives empty text instead of being skipped, so entry n of the result
            // belongs to grid row n.
            return item ? item->text().toStdString() : std::string();
        };
        cells.push_back({text(scWindow), text(scScale), text(scTimeShift)});
    }
    return cells;
}

void TFormData::btFileClick() {
    // Filter entries count from 1 and record formats from 0, so format 2 preselects entry 3. A
    // configured value outside the list falls back to entry 1 on the next line.
    int index = ConfigGraph.AllFormats ? kAllFormatsFilterIndex : ConfigGraph.RecordFormat + 1;
    if (index < 1 || index > kAllFormatsFilterIndex) index = 1;
    std::string name;
    if (OpenRecordDialog(name, RecordOpenFilter(), index) != mrOk) return;
    // Ok with nothing chosen returns an empty name; the record held so far then stays.
    if (name.empty() || !FileExists(name)) return;
    // index now holds the filter entry that was selected when the dialog closed, not the one
    // preselected above.
    selection_.OpenRecord(name, index, ConfigGraph);
    // Also after a file that was not read: the header held so far has been emptied.
    FillGrid();
}

void TFormData::btSelectAllClick() {
    selection_.SelectAll(true);
    // The marks are read from the channels while painting, so no cell has to be rewritten.
    sgGraph->viewport()->update();
}

void TFormData::btUnSelectAllClick() {
    selection_.SelectAll(false);
    sgGraph->viewport()->update();
}

void TFormData::sgGraphMouseDown(int row, int column) {
    if (row < 0 || row >= selection_.RowCount()) return;
    if (column == scMark || column == scName) {
        // The name is where the eye is: a press on it marks the channel as the mark cell does.
        selection_.ToggleSelected(row);
        column = scMark;
    } else if (column == scColour) {
        const TColor old = selection_.Head()->Channels[static_cast<size_t>(row)].Colour;
        if (const auto chosen = PickColor(old)) selection_.SetColour(row, *chosen);
    } else {
        // A press in the other columns is left to the grid, which handles selection and editing
        // there.
        return;
    }
    if (QTableWidgetItem* item = sgGraph->item(row, column))
        sgGraph->viewport()->update(sgGraph->visualItemRect(item));
}

void TFormData::done(int result) {
    if (result == QDialog::Accepted) {
        // An open cell editor hands its text to the grid first.
        sgGraph->setCurrentIndex(QModelIndex());
        // Emptied before the checks, so that values from an earlier attempt cannot remain if this
        // one stops or needs none.
        values_.clear();
        if (selection_.Choose() && !selection_.NeedsValues()) {
            // Choosing opens a record: without a record or a signal there is nothing to open.
            ShowError(kNoSelectedSignalsText);
            return;
        }
        // If no values are needed and nothing is being chosen, the dialog closes with values_
        // empty; ExecuteEditSignalsDialog therefore compares its size with the channel count
        // before using it.
        if (selection_.NeedsValues()) {
            TCellError bad;
            auto values = ParseSignalCells(CellTexts(), &bad);
            if (!values) {
                ShowError(std::string(kInvalidValueText));
                // bad names the cell that failed to parse. Making it current and returning keeps
                // the dialog open at the place to correct.
                sgGraph->setCurrentCell(bad.Row, bad.Column);
                sgGraph->setFocus();
                return;
            }
            values_ = std::move(*values);
        }
    }
    QDialog::done(result);
}

int ExecuteSignalsDialog(TFileHeadGraph* head, bool choose, QWidget* parent) {
    TFormData form(head, choose, parent ? parent : QApplication::activeWindow());
    const int modal = form.exec() == QDialog::Accepted ? mrOk : mrCancel;
    // Finish runs after Cancel too and gets the modal result to tell the cases apart. The form is
    // still alive here, so its selection and values can be used.
    return form.Selection().Finish(modal, form.Values());
}

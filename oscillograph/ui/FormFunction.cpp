/*
 * Edits a list of synthesised signals in a grid whose row r stands for functions_[r]. The data
 * lives in two places until Ok: marks, colours and formulas change in functions_ at once, while
 * name, window, scale and time correction stay as cell text. done() parses those texts and moves
 * them into functions_, refusing the whole set if one is bad. ExecuteSynthesisDialog then moves
 * the list into the caller's head. Code that adds or removes a signal must change both the list
 * and the grid, or the rows stop matching.
 */
#include "oscillograph/ui/FormFunction.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ValidatedEdit.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/files/SignalSelection.h"
#include "oscillograph/ui/FormBuildFunction.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"

namespace {

using DialogKit::Named;
using DialogKit::Q;

// Widths in grid column order, from the mark to the formula; the constructor treats them as
// minimums.
constexpr int kColumnWidths[7] = {16, 16, 117, 72, 75, 110, 264};
constexpr int kRowHeight = 18;
constexpr TColor kFrameColour = 0x000000FF;  // red
constexpr TColor kSilver = 0x00C0C0C0;

// Compares numbers, not spelling: "1" and "1.00" both match 1. Text that does not parse gives
// false, so the delegate frames it as well.
bool ReadsAs(const QString& text, double neutral) {
    double v = 0;
    return TryStrToFloat(text.toStdString(), v) && v == neutral;
}

/// Paints the mark and colour cells and frames in red a scale other than 1, a time correction
/// other than 0 (or not a number) and the formula of a signal whose evaluation failed.
class FunctionGridDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference, not a copy, so the vector must outlive the delegate and changes to it
    // show at the next paint.
    FunctionGridDelegate(const std::vector<TFunctionData>& functions, QObject* parent)
        : QStyledItemDelegate(parent), functions_(functions) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const size_t row = static_cast<size_t>(index.row());
        // The grid keeps one blank row when the list is empty, so row 0 may have no signal behind
        // it; such a row is painted plainly.
        if (row >= functions_.size()) return QStyledItemDelegate::paint(painter, option, index);
        const TFunctionData& f = functions_[row];
        const QRect r = option.rect;
        bool framed = false;
        switch (index.column()) {
            case scMark:
                // The default painting is skipped here, so the mark cell stays white even in a
                // selected row.
                painter->fillRect(r, Qt::white);
                if (f.Selected) {
                    painter->setPen(QPen(Qt::black, 2));
                    const QPoint c = r.center();
                    const QPoint tick[] = {c + QPoint(-4, 0), c + QPoint(-1, 3), c + QPoint(4, -3)};
                    painter->drawPolyline(tick, 3);
                }
                return;
            case scColour: {
                // The default painting goes first, so the selection shows around the colour box,
                // which is inset by a few pixels.
                QStyledItemDelegate::paint(painter, option, index);
                const QRect box = r.adjusted(2, 2, -3, -3);
                painter->fillRect(box, ToQColor(f.Colour));
                // A white box would vanish on a white cell, so its outline is silver; other
                // colours outline themselves.
                painter->setPen(ToQColor(f.Colour == clWhite ? kSilver : f.Colour));
                painter->drawRect(box);
                return;
            }
            case scScale:
                // The cell's text is tested rather than f.Scale, because a typed value reaches f
                // only in done(). The frame therefore follows the typing: "2" is framed, "1" is
                // not.
                framed = !ReadsAs(index.data().toString(), 1.0);
                break;
            case scTimeShift:
                framed = !ReadsAs(index.data().toString(), 0.0);
                break;
            case fcFormula:
                framed = f.Error != 0;
                break;
            default:
                break;
        }
        QStyledItemDelegate::paint(painter, option, index);
        if (framed) {
            painter->setPen(ToQColor(kFrameColour));
            // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and
            // height, so both are reduced to keep the frame inside the cell.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    const std::vector<TFunctionData>& functions_;
};

// The returned item has no owner until setItem gives it to the table. Cells that are not editable
// can still be selected and clicked, which the mark and colour columns rely on.
QTableWidgetItem* Cell(const std::string& text, bool editable) {
    auto* item = new QTableWidgetItem(Q(text));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

}  // namespace

TFormFunction::TFormFunction(const TFileHeadFun& head, QWidget* parent)
    : QDialog(parent), functions_(head.Functions) {
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Синтез сигналов");
    auto* gbSignals = Named(new QGroupBox("Сигналы"), "gbSignals");
    sgFunc = Named(new QTableWidget(1, 7), "sgFunc");
    sgFunc->setHorizontalHeaderLabels(
        {"", "", "Наименование", "№ подокна", "Масштаб", "Коррекция времени", "Формула синтеза"});
    sgFunc->verticalHeader()->hide();
    sgFunc->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Without this the style's own minimum could make the two 16-pixel columns wider.
    sgFunc->horizontalHeader()->setMinimumSectionSize(16);
    // The design widths, or the width of a header caption that needs more in this font.
    const QFontMetrics metrics(sgFunc->horizontalHeader()->font());
    // An empty caption needs 0 + 16 = 16 pixels, exactly the design width of the first two
    // columns, so only captioned columns can grow.
    for (int c = 0; c < 7; ++c)
        sgFunc->setColumnWidth(
            c, std::max(kColumnWidths[c],
                        metrics.horizontalAdvance(sgFunc->horizontalHeaderItem(c)->text()) + 16));
    sgFunc->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFunc->setSelectionMode(QAbstractItemView::SingleSelection);
    sgFunc->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // The delegate refers to functions_, the member copy, and not to head.Functions, which the
    // edits do not touch.
    sgFunc->setItemDelegate(new FunctionGridDelegate(functions_, sgFunc));
    sgFunc->setMinimumSize(720, 200);
    connect(sgFunc, &QTableWidget::cellClicked, this, &TFormFunction::GridClick);
    (new QVBoxLayout(gbSignals))->addWidget(sgFunc);

    btAdd = Named(new QPushButton("Добавить..."), "btAdd");
    btEdit = Named(new QPushButton("Изменить..."), "btEdit");
    btDelete = Named(new QPushButton("Удалить"), "btDelete");
    connect(btAdd, &QPushButton::clicked, this, &TFormFunction::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TFormFunction::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TFormFunction::btDeleteClick);
    auto* buttons = DialogKit::OkCancelButtons(this);
    // Each button is inserted at position 0 and pushes the earlier ones right, so this reversed
    // list gives add, edit, delete from the left. autoDefault is off so that Enter does not open
    // the builder or delete a signal.
    for (QPushButton* b : {btDelete, btEdit, btAdd}) {
        b->setAutoDefault(false);
        buttons->insertWidget(0, b);
    }
    BuilderDialog = [this](TFunctionData& signal) {
        return ExecuteFormulaBuilderDialog(signal, this);
    };
    PickColor = [this](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), this);
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbSignals, 1);
    layout->addLayout(buttons);
    FillGrid();
    DialogKit::CentreDialog(this, false);
}

// The three numeric texts come from SignalCellsOf, which takes a TData, so a temporary channel
// carries the values over. All seven items are created here; done() and btEditClick read items
// without a null check and depend on that.
void TFormFunction::FillRow(int row) {
    const TFunctionData& f = functions_[static_cast<size_t>(row)];
    TData channel;
    channel.Window = f.Window;
    channel.Scale = f.Scale;
    channel.TimeShift = f.TimeShift;
    const TSignalCells cells = SignalCellsOf(channel);
    sgFunc->setItem(row, scMark, Cell({}, false));
    sgFunc->setItem(row, scColour, Cell({}, false));
    sgFunc->setItem(row, scName, Cell(f.Name, true));
    sgFunc->setItem(row, scWindow, Cell(cells.Window, true));
    sgFunc->setItem(row, scScale, Cell(cells.Scale, true));
    sgFunc->setItem(row, scTimeShift, Cell(cells.TimeShift, true));
    sgFunc->setItem(row, fcFormula, Cell(f.Formula, false));
}

// Rewrites every row from functions_, which would discard cell text not yet taken by done(). It is
// therefore called only at construction and when the last signal has been deleted.
void TFormFunction::FillGrid() {
    sgFunc->clearContents();
    sgFunc->setRowCount(std::max<int>(1, static_cast<int>(functions_.size())));
    for (int r = 0; r < static_cast<int>(functions_.size()); ++r) FillRow(r);
    if (functions_.empty())
        for (int c = 0; c < 7; ++c) sgFunc->setItem(0, c, Cell({}, false));
}

// Gives -1 when no cell is current and also for the blank row of an empty list, so callers need a
// single test.
int TFormFunction::CurrentSignal() const {
    const int row = sgFunc->currentRow();
    return row >= 0 && row < static_cast<int>(functions_.size()) ? row : -1;
}

void TFormFunction::GridClick(int row, int column) {
    if (row < 0 || row >= static_cast<int>(functions_.size())) return;
    TFunctionData& f = functions_[static_cast<size_t>(row)];
    if (column == scMark) {
        f.Selected = !f.Selected;
    } else if (column == scColour) {
        // An unset PickColor counts as a cancelled choice, and the colour stays as it was.
        const auto c = PickColor ? PickColor(f.Colour) : std::nullopt;
        if (!c) return;
        f.Colour = *c;
    } else {
        return;
    }
    // No item changed, only the data the delegate reads, so the table would not repaint by itself.
    sgFunc->viewport()->update();
}

void TFormFunction::btAddClick() {
    // The new signal stays local until the builder accepts it; a cancelled builder leaves both
    // list and grid alone.
    TFunctionData f;
    if (BuilderDialog(f) != mrOk) return;
    f.Selected = true;
    // The n-th signal of the list takes the n-th channel colour (the 17th the first again).
    f.Colour = ConfigGraph.ChannelColors[functions_.size() % ConfigGraph.ChannelColors.size()];
    functions_.push_back(std::move(f));
    const int row = static_cast<int>(functions_.size()) - 1;
    // The first signal reuses the blank row. With two signals already listed, the new one has
    // index 2 and a row is inserted there. Other rows are not refilled, so text typed in them
    // survives.
    if (row > 0) sgFunc->insertRow(row);
    FillRow(row);
    sgFunc->setCurrentCell(row, scName);
}

void TFormFunction::btEditClick() {
    const int row = CurrentSignal();
    if (row < 0) return;
    // The builder works on the list's own element, so after Ok only the formula cell needs new
    // text. The other cells keep what was typed.
    if (BuilderDialog(functions_[static_cast<size_t>(row)]) != mrOk) return;
    sgFunc->item(row, fcFormula)->setText(Q(functions_[static_cast<size_t>(row)].Formula));
    sgFunc->viewport()->update();
}

void TFormFunction::btDeleteClick() {
    const int row = CurrentSignal();
    if (row < 0) return;
    functions_.erase(functions_.begin() + row);
    // Removing the only row would leave an empty grid, so FillGrid restores the blank one.
    // Otherwise just this row goes and the remaining rows move up in step with the vector.
    if (functions_.empty())
        FillGrid();
    else
        sgFunc->removeRow(row);
}

void TFormFunction::done(int result) {
    // Cancel, Esc and closing the window arrive here too and must pass without a check, or a bad
    // cell would trap the user.
    if (result != QDialog::Accepted) return QDialog::done(result);
    std::vector<TSignalCells> cells;
    // Texts are pushed in row order, so values[r] belongs to functions_[r]. The loop runs over the
    // signals and not the grid's rows, which skips the blank row.
    for (int r = 0; r < static_cast<int>(functions_.size()); ++r)
        cells.push_back({sgFunc->item(r, scWindow)->text().toStdString(),
                         sgFunc->item(r, scScale)->text().toStdString(),
                         sgFunc->item(r, scTimeShift)->text().toStdString()});
    TCellError bad;
    const auto values = ParseSignalCells(cells, &bad);
    // All rows are parsed before the first signal is touched, so a refusal in the last row leaves
    // functions_ as it was and the dialog open.
    if (!values) {
        ShowError(std::string(kInvalidValueText));
        sgFunc->setCurrentCell(bad.Row, bad.Column);
        return;
    }
    for (size_t r = 0; r < functions_.size(); ++r) {
        TFunctionData& f = functions_[r];
        f.Evaluate();
        f.Name = sgFunc->item(static_cast<int>(r), scName)->text().toStdString();
        f.Window = (*values)[r].Window;
        f.Scale = (*values)[r].Scale;
        f.TimeShift = (*values)[r].TimeShift;
    }
    QDialog::done(result);
}

int ExecuteSynthesisDialog(TFileHeadFun& Head, QWidget* parent) {
    TFormFunction form(Head, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // The form is about to be destroyed, so its list can be moved rather than copied.
    Head.Functions = std::move(form.Functions());
    return mrOk;
}

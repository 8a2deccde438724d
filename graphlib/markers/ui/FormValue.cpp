/*
 * Keeps at most one floating window that lists a time and, per row, a colour swatch, a name and a
 * number. ShowValueForm replaces any window still open and stores the new one in a file-level
 * pointer, through which UpdateValueForm passes values and CloseValueForm frees it. Rows, names
 * and colours are fixed at construction; an update changes only the texts and may widen the value
 * column. The window takes neither focus nor mouse input, so a drag in progress beneath it goes on
 * undisturbed.
 */
#include "graphlib/markers/ui/FormValue.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "platform/qt/QtCanvas.h"

using namespace DialogKit;

namespace {

// The value width is a minimum: the constructor may start wider and SetValues may widen it
// further.
constexpr int kSwatchWidth = 16, kNameWidth = 66, kValueWidth = 69;  // [px]
constexpr int kRowHeight = 16;
constexpr int kCellPadding = 8;  // [px] around a cell's text
constexpr int kMargin = 4;       // [px] around the window's content
constexpr TColor kSilver = 0x00C0C0C0;

// The window has no Qt parent to free it, so this pointer owns it: CloseValueForm deletes it and
// clears the pointer.
TFormValue* form = nullptr;

/// The colour swatches of the first column.
class SwatchDelegate : public QStyledItemDelegate {
public:
    // The colours are held by reference, not copied, so the vector must stay alive for as long as
    // cells are painted. The form passes its own colours_.
    SwatchDelegate(const MasColor& colours, QObject* parent)
        : QStyledItemDelegate(parent), colours_(colours) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The normal cell is painted first so that its background does not cover the swatch.
        QStyledItemDelegate::paint(p, option, index);
        const size_t row = static_cast<size_t>(index.row());
        if (index.column() != 0 || row >= colours_.size()) return;
        const TColor c = colours_[row];
        // In a 16 by 16 cell this leaves an 11 by 11 fill. drawRect with a thin pen reaches one
        // pixel further right and down, so the outlined swatch is 12 by 12 with 2 pixels free on
        // each side.
        const QRect box = option.rect.adjusted(2, 2, -3, -3);
        p->fillRect(box, ToQColor(c));
        // A white swatch gets a silver outline, or it would vanish on a white background. The
        // colour is resolved before the comparison, so one that merely resolves to white is caught
        // too.
        p->setPen(ToQColor(ResolveColor(c) == clWhite ? kSilver : c));
        p->drawRect(box);
    }

private:
    const MasColor& colours_;
};

// The factor is compared exactly; one that is neither 1 nor 1000 leaves the brackets empty.
QString TimeCaption(double factor) {
    const char* unit = factor == 1 ? "с" : factor == 1000 ? "мс" : "";
    return QString::fromUtf8("Время") + " (" + QString::fromUtf8(unit) + "):";
}

}  // namespace

TFormValue::TFormValue(int count, const MasTexts& legend, double timeFactor)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint),
      timeFactor_(timeFactor) {
    setObjectName("FormValue");
    // Showing the window must not take the activation from the one being worked in; the flags
    // above keep later clicks from doing so.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    ApplyDialogFont(this);
    setWindowTitle(QString::fromUtf8("Мгновенные значения"));

    lbTime = Named(new QLabel(TimeCaption(timeFactor)), "lbTime");
    edTime = Named(new QLineEdit, "edTime");
    edTime->setReadOnly(true);
    edTime->setFocusPolicy(Qt::NoFocus);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(lbTime);
    timeRow->addWidget(edTime, 1);

    // A negative count becomes an empty table, and the loop and the height below use the corrected
    // number.
    count = std::max(count, 0);
    sgGraph = Named(new QTableWidget(count, 3), "sgGraph");
    sgGraph->setHorizontalHeaderLabels(
        {"", QString::fromUtf8("Название"), QString::fromUtf8("Значение")});
    sgGraph->verticalHeader()->hide();
    sgGraph->verticalHeader()->setMinimumSectionSize(kRowHeight);
    sgGraph->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sgGraph->horizontalHeader()->setFixedHeight(kRowHeight + 2);
    sgGraph->horizontalHeader()->setMinimumSectionSize(kSwatchWidth);
    sgGraph->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgGraph->setColumnWidth(0, kSwatchWidth);
    sgGraph->setColumnWidth(1, kNameWidth);
    sgGraph->setColumnWidth(2, kValueWidth);
    sgGraph->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgGraph->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgGraph->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgGraph->setSelectionMode(QAbstractItemView::NoSelection);
    sgGraph->setFocusPolicy(Qt::NoFocus);
    for (int k = 0; k < count; ++k) {
        // A row past the end of the legend gets a default entry, so colours_ has one colour for
        // each row.
        const TTexts line = k < static_cast<int>(legend.size()) ? legend[k] : TTexts{};
        colours_.push_back(line.Colour);
        sgGraph->setItem(k, 0, new QTableWidgetItem);
        sgGraph->setItem(k, 1, new QTableWidgetItem(Q(line.Text)));
        // The empty item is needed: SetValues writes through item(k, 2) without testing it for
        // null.
        sgGraph->setItem(k, 2, new QTableWidgetItem);
    }
    // The view does not take ownership of a delegate; its parent, the table, frees it.
    sgGraph->setItemDelegate(new SwatchDelegate(colours_, sgGraph));
    // The grid grows with the rows. The window is as wide as its caption needs, so that the
    // title bar shows it whole; the value column takes the width the caption adds.
    const int frames = 2 * sgGraph->frameWidth();
    const int captionGrid = TitleBarWidth(*this) - 2 * kMargin;
    // With a title bar needing 250 and frames of 2, the column gets 250 - 8 - 16 - 66 - 2 = 158.
    // With 120 the result is 28, and the minimum of 69 applies.
    const int valueWidth = std::max(kValueWidth, captionGrid - kSwatchWidth - kNameWidth - frames);
    sgGraph->setColumnWidth(2, valueWidth);
    // Scroll bars are off, so the fixed size has to hold everything: five rows with frames of 2
    // need 18 + 80 + 2 = 100 pixels of height.
    sgGraph->setFixedSize(kSwatchWidth + kNameWidth + valueWidth + frames,
                          kRowHeight + 2 + count * kRowHeight + frames);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(4);
    layout->addLayout(timeRow);
    layout->addWidget(sgGraph);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The time is scaled to the caption's unit: 0.02 with a factor of 1000 shows 20.0000. Values
// beyond the last row are ignored, and rows without a value keep their former text.
void TFormValue::SetValues(const MasReal& values, double time) {
    edTime->setText(Q(FormatFixed(time * timeFactor_, 4)));
    int widest = 0;
    for (int k = 0; k < static_cast<int>(values.size()) && k < sgGraph->rowCount(); ++k) {
        // A gap of the record has no value to show.
        const double v = values[static_cast<size_t>(k)];
        const QString text = std::isnan(v) ? QString() : Q(FormatFixed(v, 4));
        sgGraph->item(k, 2)->setText(text);
        widest = std::max(widest, sgGraph->fontMetrics().horizontalAdvance(text));
    }
    // The value column grows (never shrinks while the tool is dragged) until every value of
    // a record in primary units fits it.
    const int needed = widest + kCellPadding;
    // A widest text of 80 pixels needs 88, so a column of 69 grows to 88. The table's fixed width
    // must grow with it, or the column would be cut off; the layout then resizes the window.
    if (needed > sgGraph->columnWidth(2)) {
        sgGraph->setColumnWidth(2, needed);
        sgGraph->setFixedWidth(kSwatchWidth + kNameWidth + needed + 2 * sgGraph->frameWidth());
    }
}

void ShowValueForm(int left, int top, int count, const MasTexts& legend, double timeFactor) {
    CloseValueForm();
    form = new TFormValue(count, legend, timeFactor);
    form->move(left, top);
    form->show();
    // At the right edge of a display that fills the screen the form would reach past the
    // screen's edge (it is wider than the room the display leaves it): it is moved in.
    if (const QScreen* screen = form->screen()) {
        const QRect room = screen->availableGeometry();
        const QRect frame = form->frameGeometry();
        // The shift is zero or negative: a frame ending at 1950 in a room ending at 1919 moves
        // left by 31. The frame is measured after show, when the title bar can be counted.
        // Limiting the result to the room's left and top keeps the window's start visible if it is
        // larger than the room.
        const int dx = std::min(0, room.right() - frame.right());
        const int dy = std::min(0, room.bottom() - frame.bottom());
        if (dx != 0 || dy != 0)
            form->move(std::max(left + dx, room.left()), std::max(top + dy, room.top()));
    }
}

// Values that arrive while no window is open are dropped.
void UpdateValueForm(const MasReal& values, double time) {
    if (form) form->SetValues(values, time);
}

// May be called repeatedly; clearing the pointer makes the next call do nothing.
void CloseValueForm() {
    if (!form) return;
    form->hide();
    delete form;
    form = nullptr;
}

TFormValue* ValueForm() {
    return form;
}

#include "graphlib/files/ui/FormDataCreate.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QMouseEvent>
#include <QTableWidget>

#include "platform/MessageService.h"

namespace {

constexpr int kClientWidth = 579, kClientHeight = 368;  // [px]
constexpr int kLastColumnWidth = 110;                   // [px]

void MakeReadOnly(QTableWidgetItem* item) {
    if (item) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}

}  // namespace

TFormDataCreate::TFormDataCreate(TFileHeadGraph* head, int32_t lock, QWidget* parent)
    : TFormData(head, false, parent), lock_(lock) {
    setWindowTitle(QString::fromUtf8("Редактирование сигналов"));
    if (auto* file = findChild<QGroupBox*>("gbFile")) file->hide();
    QTableWidget* grid = Grid();
    // The last column is 110 pixels, or as wide as its caption needs in the font at hand.
    const int width = std::max(kLastColumnWidth, grid->columnWidth(scTimeShift));
    const int grow = width - grid->columnWidth(scTimeShift);
    grid->setColumnWidth(scTimeShift, width);
    grid->setFixedWidth(grid->minimumWidth() + grow);
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (lock & slScale) MakeReadOnly(grid->item(r, scScale));
        if (lock & slTimeShift) MakeReadOnly(grid->item(r, scTimeShift));
    }
    // A press in the colour column is ignored while the colours are locked.
    grid->viewport()->installEventFilter(this);
    // 579 pixels wide, or as wide as the grid and its buttons need in the font at hand.
    setFixedSize(std::max(kClientWidth, layout()->minimumSize().width()), kClientHeight);
}

bool TFormDataCreate::eventFilter(QObject* watched, QEvent* event) {
    if ((lock_ & slColours) && watched == Grid()->viewport() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick)) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (Grid()->columnAt(e->position().toPoint().x()) == scColour) return true;
    }
    return TFormData::eventFilter(watched, event);
}

int ExecuteEditSignalsDialog(TFileHeadGraph* Head, int32_t Lock, QWidget* parent) {
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    if (!Head) {
        TFormDataCreate form(nullptr, Lock, owner);
        return form.exec() == QDialog::Accepted ? mrOk : mrCancel;
    }
    std::vector<uint8_t> selected;
    std::vector<TColor> colours;
    for (const TData& ch : Head->Channels) {
        selected.push_back(ch.Selected);
        colours.push_back(ch.Colour);
    }
    TFormDataCreate form(Head, Lock, owner);
    const bool ok = form.exec() == QDialog::Accepted;
    const std::vector<TSignalValues>& values = form.Values();
    if (ok && Head->CountSelected() > 0 && values.size() == Head->Channels.size()) {
        for (size_t i = 0; i < values.size(); ++i) {
            TData& ch = Head->Channels[i];
            ch.Window = values[i].Window;
            // A locked column keeps its exact value (the grid shows it rounded).
            if (!(Lock & slScale)) ch.Scale = values[i].Scale;
            if (!(Lock & slTimeShift)) ch.TimeShift = values[i].TimeShift;
        }
        return mrOk;
    }
    if (ok) ShowError(kNoSelectedSignalsText);
    for (size_t i = 0; i < Head->Channels.size() && i < selected.size(); ++i) {
        Head->Channels[i].Selected = selected[i];
        Head->Channels[i].Colour = colours[i];
    }
    return mrCancel;
}

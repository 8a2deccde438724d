/*
 * Builds the popup menu shared by the previews and carries out its commands on whichever preview
 * `Preview` refers to at that moment. The constructor creates and connects the actions, and just
 * before the menu opens pmPreviewPopup copies that preview's state into the check marks and
 * enabled flags. Each command fetches the pointer again and does nothing when it is null;
 * otherwise it changes the mouse mode, range or autoscale. The range and autoscale commands also
 * repaint.
 */
#include "testsys/testwin/ui/DataModPreview.h"

#include <QAction>
#include <QActionGroup>

TDataModPreview* DataModPreview = nullptr;

namespace {

// Cursor numbers of the program's cursor set.
constexpr int kCursorZoomRect = 1, kCursorZoomStep = 2, kCursorPoint = 3, kCursorMove = 4;

}  // namespace

TDataModPreview::TDataModPreview() : pmPreview(std::make_unique<QMenu>()) {
    // A QActionGroup is exclusive by default, so checking one mode unchecks the other three. It is
    // a child of the menu and is destroyed with it.
    modes_ = new QActionGroup(pmPreview.get());
    for (QAction** item : {&miPoint, &miZoomRect, &miZoomStep, &miMove}) {
        *item = pmPreview->addAction(QString());
        (*item)->setCheckable(true);
        modes_->addAction(*item);
    }
    pmPreview->addSeparator();
    miZoomRange = pmPreview->addAction(QString());
    miZoomPred = pmPreview->addAction(QString());
    pmPreview->addSeparator();
    miAutoZoom = pmPreview->addAction(QString());
    miAutoZoom->setCheckable(true);
    QObject::connect(pmPreview.get(), &QMenu::aboutToShow, [this] { pmPreviewPopup(); });
    QObject::connect(miPoint, &QAction::triggered, [this] { miPointClick(); });
    QObject::connect(miZoomRect, &QAction::triggered, [this] { miZoomRectClick(); });
    QObject::connect(miZoomStep, &QAction::triggered, [this] { miZoomStepClick(); });
    QObject::connect(miMove, &QAction::triggered, [this] { miMoveClick(); });
    QObject::connect(miZoomRange, &QAction::triggered, [this] { miZoomRangeClick(); });
    QObject::connect(miZoomPred, &QAction::triggered, [this] { miZoomPredClick(); });
    QObject::connect(miAutoZoom, &QAction::triggered, [this] { miAutoZoomClick(); });
    DataModPreview = this;
    DataModuleCreate();
}

TDataModPreview::~TDataModPreview() {
    if (DataModPreview == this) DataModPreview = nullptr;
}

void TDataModPreview::DataModuleCreate() {
    miPoint->setText("Выбор точки тестирования");
    miZoomRect->setText("Масштаб по рамке");
    miZoomStep->setText("Динамичное масштабирование");
    miMove->setText("Перемещение");
    miZoomRange->setText("Масштаб по координатах...");
    miZoomPred->setText("Предыдущий масштаб");
    miAutoZoom->setText("Автомасштаб");
}

void TDataModPreview::pmPreviewPopup() {
    TGraphPreview* p = Preview.get();
    // Without a preview (none set, or freed since) the menu has nothing to act on.
    for (QAction* a : pmPreview->actions()) a->setEnabled(p != nullptr);
    if (!p) return;
    const bool manual = !p->AutoScale;
    miAutoZoom->setChecked(p->AutoScale);
    // Point choice stays available under autoscale, since it is the mode that miAutoZoomClick
    // falls back to.
    for (QAction* a : {miZoomRect, miZoomStep, miMove, miZoomPred}) a->setEnabled(manual);
    miZoomRange->setEnabled(manual && RangeDialog != nullptr);
    // The position in this array is compared with MouseMode, so the order must follow the numeric
    // values 0 to 3 of the modes.
    QAction* const modeItems[] = {miPoint, miZoomRect, miZoomStep, miMove};
    for (int mode = 0; mode < 4; ++mode) modeItems[mode]->setChecked(p->MouseMode == mode);
}

void TDataModPreview::SetMode(TPreviewMouseMode mode, int cursor) {
    TGraphPreview* p = Preview.get();
    if (!p) return;
    p->MouseMode = mode;
    if (p->PaintBox) p->PaintBox->SetBoxCursor(cursor);
}

void TDataModPreview::miPointClick() {
    SetMode(pmmPoint, kCursorPoint);
}
void TDataModPreview::miZoomRectClick() {
    SetMode(pmmZoomRect, kCursorZoomRect);
}
void TDataModPreview::miZoomStepClick() {
    SetMode(pmmZoomStep, kCursorZoomStep);
}
void TDataModPreview::miMoveClick() {
    SetMode(pmmMove, kCursorMove);
}

void TDataModPreview::miZoomRangeClick() {
    TGraphPreview* p = Preview.get();
    if (!p || !RangeDialog) return;
    const TRangeDialogTexts texts{p->XMinCaption, p->XMaxCaption, p->YMinCaption,
                                  p->YMaxCaption, p->XUnit,       p->YUnit};
    // The dialog edits a copy, so any result other than 1 leaves the preview's range and its
    // previous range untouched.
    TDrawBounds range = p->Range;
    if (RangeDialog(texts, false, range) != 1) return;
    // The preview may have been freed while the dialog was open, so the pointer fetched before the
    // call must not be used any more.
    p = Preview.get();  // the dialog ran the event loop
    if (!p) return;
    p->PrevRange = p->Range;
    p->Range = range;
    p->Paint();
}

void TDataModPreview::miZoomPredClick() {
    TGraphPreview* p = Preview.get();
    if (!p) return;
    // PrevRange keeps its value here: with Range A and PrevRange B the first click shows B, and a
    // second click sets B again.
    p->Range = p->PrevRange;
    p->Paint();
}

void TDataModPreview::miAutoZoomClick() {
    TGraphPreview* p = Preview.get();
    if (!p) return;
    p->AutoScale = !p->AutoScale;
    if (p->AutoScale) {
        // The zoom and move modes are disabled in the menu during autoscale, so the preview must
        // not stay in one of them. Turning autoscale off leaves the mode as it is.
        p->MouseMode = pmmPoint;
        if (p->PaintBox) p->PaintBox->SetBoxCursor(kCursorPoint);
    }
    p->Paint();
}

#include "testsys/testwin/ui/DataModPreview.h"

#include <QAction>
#include <QActionGroup>

TDataModPreview* DataModPreview = nullptr;

TDataModPreview::TDataModPreview() : pmPreview(std::make_unique<QMenu>()) {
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

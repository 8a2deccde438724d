#include "testsys/regimes/ui/HarmonicPreviewBox.h"

#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "testsys/regimes/ListHarmonic.h"
#include "testsys/shell/settings/Settings.h"

THarmonicPreviewBox::THarmonicPreviewBox(QWidget* parent) : QWidget(parent) {}

void THarmonicPreviewBox::SetSignal(const TListHarmonic* signal) {
    signal_ = signal;
    update();
}

void THarmonicPreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The panel around the picture takes the display background; the picture does not clear.
    painter.fillRect(rect(), ToQColor(Settings.StoredConfigGraph.BackgroundColor));
    if (!signal_) return;
    QtCanvas canvas(painter);
    signal_->DrawPreview(canvas, width(), height());
}

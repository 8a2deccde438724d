/*
 * Shows a single curve in a framed panel coloured from the stored display settings. The
 * constructor sets up a paint box, a preview object bound to it and one series; the dialogs fill
 * that series and then ask for a repaint.
 */
#include "testsys/modules/relays/ui/FormCharacteristicPreview.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>

#include "platform/qt/QtCanvas.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

constexpr int kBoxWidth = 260, kBoxHeight = 190;  // [px]

}  // namespace

TCharacteristicPreview::TCharacteristicPreview(int axisKind, TColor color, QWidget* parent)
    : QFrame(parent) {
    setObjectName("pnPreview");
    setFrameShape(QFrame::StyledPanel);
    const TConfigGraph& display = Settings.StoredConfigGraph;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(display.BackgroundColor));
    p.setColor(QPalette::WindowText, ToQColor(display.TextColor));
    // The text colour is set along with the background so that the axis captions stay readable on
    // it.
    setPalette(p);
    setAutoFillBackground(true);

    box_ = new GraphPreviewWidget(this);
    box_->setObjectName("pbPreview");
    box_->setMinimumSize(kBoxWidth, kBoxHeight);
    preview_ =
        std::make_unique<TGraphPreview>(box_, TPreviewReadout{}, TPreviewReadout{}, TDrawBounds{});
    // A value outside the range falls back to log-log instead of reaching the preview.
    preview_->AxisKind = axisKind >= pakLogLog && axisKind <= pakLinLin ? axisKind : pakLogLog;
    preview_->MouseMode = pmmNone;
    preview_->XUnit = "о.е";
    preview_->YUnit = "сек";
    auto series = std::make_unique<TDataGraph>();
    series->Color = color;
    // Must be done here: Series() takes the front element without checking for an empty list.
    preview_->Series.push_back(std::move(series));

    auto* time = new QLabel(QString::fromUtf8("t, сек"), this);
    auto* current = new QLabel(QString::fromUtf8("I, о.е"), this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(time, 0, 0, Qt::AlignLeft);
    layout->addWidget(box_, 1, 0);
    layout->addWidget(current, 2, 0, Qt::AlignRight);
    layout->setRowStretch(1, 1);
}

TCharacteristicPreview::~TCharacteristicPreview() {
    preview_.reset();  // unbinds the paint box before it goes
}

void TCharacteristicPreview::Repaint() {
    // Filling the series draws nothing by itself, so callers need this afterwards.
    preview_->Paint();
}

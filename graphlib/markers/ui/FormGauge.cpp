#include "graphlib/markers/ui/FormGauge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphlib/core/ui/DialogKit.h"
#include "platform/EventLoop.h"

using namespace DialogKit;

namespace {

constexpr int kCloseDelay = 1000;  // [ms] the full bar stays this long
TFormGauge* gauge = nullptr;
bool aborted = false;

/// Lets the window go: hidden now, freed once its events are done.
void Release(TFormGauge* window) {
    if (gauge == window) gauge = nullptr;
    window->hide();
    window->deleteLater();
}

}  // namespace

TFormGauge::TFormGauge(QWidget* parent) : QDialog(parent) {
    ApplyDialogFont(this);
    setWindowTitle(QString::fromUtf8("Зачекайте. Йде зчитування флеш пам'яті..."));
    gauge_ = Named(new QProgressBar, "Gauge");
    gauge_->setTextVisible(false);
    QPalette pal = gauge_->palette();
    pal.setColor(QPalette::Highlight, Qt::blue);
    gauge_->setPalette(pal);
    gauge_->setMinimumWidth(360);
    btCancel_ = Named(new QPushButton(QString::fromUtf8("Отменить")), "btCancel");
    btCancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gauge_);
    layout->addLayout(buttons);
    setModal(false);
    connect(btCancel_, &QPushButton::clicked, this, &TFormGauge::reject);
}

void TFormGauge::SetMax(int max) {
    gauge_->setMaximum(max);
}

void TFormGauge::SetPosition(int position) {
    gauge_->setValue(position);
}

void TFormGauge::reject() {
    aborted = true;
    Release(this);
}

void TFormGauge::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();  // closing the window cancels the download as its button does
}

void ShowFlashGauge() {
    if (gauge) return;
    aborted = false;
    TFormGauge* window = new TFormGauge(QApplication::activeWindow());
    gauge = window;
    // Freed with the window it belongs to: no reference to it stays behind.
    QObject::connect(window, &QObject::destroyed, [window] {
        if (gauge == window) gauge = nullptr;
    });
    CentreDialog(gauge, true);
    gauge->show();
}

void CloseFlashGauge() {
    if (!gauge) return;
    gauge->SetPosition(gauge->Gauge()->maximum());
    Delay(kCloseDelay);
    // The wait may have let another close run, or the user cancel.
    if (!gauge) return;
    TFormGauge* window = gauge;
    gauge = nullptr;
    window->hide();
    delete window;
}

TFormGauge* FlashGauge() {
    return gauge;
}

bool FlashGaugeAborted() {
    return aborted;
}

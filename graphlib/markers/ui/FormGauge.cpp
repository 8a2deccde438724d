#include "graphlib/markers/ui/FormGauge.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>

#include "graphlib/core/ui/DialogKit.h"
#include "platform/EventLoop.h"

using namespace DialogKit;

namespace {

constexpr int kCloseDelay = 1000;  // [ms] the full bar stays this long
TFormGauge* gauge = nullptr;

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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gauge_);
    setModal(false);
}

void TFormGauge::SetMax(int max) {
    gauge_->setMaximum(max);
}

void TFormGauge::SetPosition(int position) {
    gauge_->setValue(position);
}

void ShowFlashGauge() {
    if (gauge) return;
    gauge = new TFormGauge(QApplication::activeWindow());
    CentreDialog(gauge, true);
    gauge->show();
}

void CloseFlashGauge() {
    if (!gauge) return;
    gauge->SetPosition(gauge->Gauge()->maximum());
    Delay(kCloseDelay);
    // The wait may have let another close run.
    if (!gauge) return;
    gauge->hide();
    delete gauge;
    gauge = nullptr;
}

TFormGauge* FlashGauge() {
    return gauge;
}

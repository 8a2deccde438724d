/*
 * Shows a small always-on-top progress window during a download and lets the user cancel it.
 * ShowDownloadProgress creates the window and points DownloadProgressGauge at a file-level gauge
 * object; that object's two callbacks move the bar through FormMessage. Closing passes through
 * closeEvent, which clears both pointers at once, while the window itself is freed later, so the
 * callbacks check FormMessage before they touch the bar.
 */
#include "testsys/testwin/ui/FormMessage.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "graphlib/core/ui/DialogKit.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/shell/link/DataModuleCom.h"

TFormMessage* FormMessage = nullptr;

namespace {

/// The gauge the download routines step. It outlives every window: a download holds it while
/// the window may close (Cancel) and be freed between two frames.
TDownloadProgress windowGauge{[](int max) {
                                  if (FormMessage) {
                                      // A maximum of 0 would give the range 0 to 0, which
                                      // QProgressBar draws as an endless busy bar, so an empty
                                      // download counts as 1 step.
                                      FormMessage->gauge->setMaximum(std::max(max, 1));
                                      FormMessage->gauge->setValue(0);
                                  }
                              },
                              [] {
                                  if (FormMessage)
                                      FormMessage->gauge->setValue(FormMessage->gauge->value() + 1);
                              }};

}  // namespace

TFormMessage::TFormMessage()
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kDownloadProgressCaption);

    // Wide enough for the caption to be read whole in the title bar; the gauge and the button
    // stay centred.
    const int width = std::max(336, DialogKit::TitleBarWidth(*this));
    pnGauge = new QFrame(this);
    pnGauge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnGauge->setGeometry((width - 320) / 2, 8, 320, 18);
    gauge = new QProgressBar(pnGauge);
    gauge->setGeometry(1, 1, 318, 16);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->setTextVisible(false);
    gauge->setStyleSheet(
        "QProgressBar { border: none; background: white; }"
        "QProgressBar::chunk { background: #0000ff; }");

    btCancel = new QPushButton("Отменить", this);
    btCancel->setGeometry((width - 90) / 2, 34, 90, 25);
    connect(btCancel, &QPushButton::clicked, this, &TFormMessage::btCancelClick);

    // The client ends 3 pixels below the button.
    setFixedWidth(width);
    // The button's bottom() is 34 + 25 - 1 = 58, so the client height comes to 62.
    resize(width, btCancel->geometry().bottom() + 1 + 3);
    setMinimumHeight(height());
}

TFormMessage::~TFormMessage() {
    // Deletion after close is deferred, so a newer window may already stand in FormMessage; only
    // the window still registered there clears it.
    if (FormMessage == this) FormMessage = nullptr;
}

void TFormMessage::btCancelClick() {
    // Closing alone only takes the window away; this flag carries the cancel to the link.
    if (DataModuleCom) DataModuleCom->DownloadAborted = true;
    close();
}

void TFormMessage::closeEvent(QCloseEvent* event) {
    if (FormMessage == this) {
        FormMessage = nullptr;
        DownloadProgressGauge = nullptr;
    }
    event->accept();
}

void ShowDownloadProgress() {
    if (FormMessage) return;
    FormMessage = new TFormMessage;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        FormMessage->move(desktop.center() - FormMessage->rect().center());
    }
    DownloadProgressGauge = &windowGauge;
    FormMessage->show();
}

void CloseDownloadProgress() {
    if (FormMessage) FormMessage->close();
}

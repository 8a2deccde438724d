/*
 * Shows that long work is going on and lets the user stop it. The work calls Tell from its own
 * loop: the first call sets the busy pointer, and later ones open the window, move the bar and
 * handle events at intervals. A click on Cancel is normally delivered inside such a call, sets a
 * flag, and reaches the work as that call's return value. Between calls nothing here repaints the
 * windows or notices a cancel.
 */
#include "graphlib/core/ui/WorkProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "graphlib/core/ui/DialogKit.h"
#include "platform/EventLoop.h"

using namespace DialogKit;

namespace {
constexpr int kGaugeSteps = 1000;
}

TProgressWindow::TProgressWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    ApplyDialogFont(this);
    caption_ = Named(new QLabel, "lbCaption");
    gauge_ = Named(new QProgressBar, "Gauge");
    gauge_->setTextVisible(false);
    gauge_->setMinimumWidth(360);
    btCancel_ = Named(new QPushButton(Q("Отменить")), "btCancel");
    // Otherwise Enter could press the button and cancel the work by accident.
    btCancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btCancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 3);  // the window ends 3 pixels below the button
    layout->addWidget(caption_);
    layout->addWidget(gauge_);
    layout->addLayout(buttons);
    // The window keeps to its layout's size, so it adapts to the caption and to a hidden Cancel
    // button, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btCancel_, &QPushButton::clicked, this, &TProgressWindow::reject);
}

void TProgressWindow::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    caption_->setText(caption);
}

void TProgressWindow::reject() {
    // QDialog::reject is not called, because it would hide the window while the work still runs.
    if (OnCancel) OnCancel();
}

void TProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

TWorkProgress::TWorkProgress(QWidget* parent, std::string caption, bool cancellable)
    : parent_(parent), caption_(std::move(caption)), cancellable_(cancellable) {}

TWorkProgress::~TWorkProgress() {
    CloseWindow();
}

bool TWorkProgress::Tell(double done) {
    const int64_t now = AppLoop().NowMs();
    // busy_ also serves as the mark that the work has begun; it stays set until the object is
    // destroyed.
    if (!busy_) {
        // The first moment of the work: its sign, and the windows repainted at once.
        busy_.emplace();
        started_ = now;
        HandleEvents(now);
        return !cancelled_;
    }
    // With the first Tell at 1000 ms, a call at 1500 ms with 0.4 done opens the window and sets
    // the bar to 400 of 1000. A call at 1499 ms does not, nor does one that reports the work
    // complete.
    if (!window_ && !cancelled_ && now - started_ >= kWindowAfterMs && done < 1) ShowWindow();
    if (window_)
        window_->Gauge()->setValue(
            static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kGaugeSteps)));
    if (now - handled_ >= kEventsEveryMs) HandleEvents(now);
    return !cancelled_;
}

void TWorkProgress::Finish() {
    if (!busy_) return;
    // With the window gone first, the events below are handled without user input, which stays
    // queued.
    CloseWindow();
    HandleEvents(AppLoop().NowMs());
}

void TWorkProgress::CloseWindow() {
    if (!window_) return;
    // The pointer of an enclosing busy scope, or of the rest of the work, is the plain busy one.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    // Deleting the window turns the guarded pointer null, so a second call, as from the destructor
    // after Finish, returns at once.
    delete window_.data();
}

void TWorkProgress::ShowWindow() {
    // A parent destroyed in the meantime reads as null here, and the active window takes its
    // place.
    QWidget* over = parent_ ? parent_->window() : QApplication::activeWindow();
    auto* w = new TProgressWindow(
        over, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  (cancellable_ ? Qt::WindowCloseButtonHint : Qt::WindowType(0)));
    w->setObjectName("WorkProgress");
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->SetCaption(Q(caption_));
    w->Gauge()->setRange(0, kGaugeSteps);
    w->CancelButton()->setVisible(cancellable_);
    if (cancellable_)
        w->OnCancel = [this] {
            // This runs inside the button's own signal, so it only sets the flag and greys the
            // button; the window is deleted later, by CloseWindow.
            cancelled_ = true;
            if (window_) window_->CancelButton()->setEnabled(false);
        };
    w->setWindowModality(Qt::ApplicationModal);
    CentreDialog(w, true);
    window_ = w;
    w->show();
    // The pointer says the program works and still takes Cancel.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}

void TWorkProgress::HandleEvents(int64_t now) {
    // Noted before the events run, so a Tell reached from one of them does not handle events again
    // at once.
    handled_ = now;
    // User input only once the modal window keeps it from every other window.
    QCoreApplication::processEvents(window_ ? QEventLoop::AllEvents
                                            : QEventLoop::ExcludeUserInputEvents);
}

/*
 * Keeps at most one current download progress window, held in a file-level pointer next to the
 * cancel flag. The two IFlashProgress classes pass a download's 64-bit maximum and position on to
 * this window or to the flash gauge, and updates do nothing while their window is absent.
 */
#include "oscillograph/ui/FormProgress.h"

#include <QApplication>
#include <QProgressBar>

#include <algorithm>
#include <climits>

#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/markers/ui/FormGauge.h"
#include "platform/qt/QtText.h"

using namespace DialogKit;

namespace {

TFormProgress* progressWindow = nullptr;
bool aborted = false;

// The bars take int, so larger values stick at the end: 3000000000 becomes 2147483647, and -5
// becomes 0.
int Clamped(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX));
}

}  // namespace

TFormProgress::TFormProgress(QWidget* parent)
    : TProgressWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("FormProgress");
    setModal(false);
}

void TFormProgress::reject() {
    aborted = true;
    // Dropped before the deferred deletion, so the next ShowFlashProgress opens a new window
    // instead of finding this one.
    if (progressWindow == this) progressWindow = nullptr;
    hide();
    deleteLater();
}

void ShowFlashProgress(const std::string& caption) {
    if (progressWindow) return;
    // Reached only when a new window opens; a call while one is open leaves the flag alone.
    aborted = false;
    TFormProgress* w = new TFormProgress(QApplication::activeWindow());
    progressWindow = w;
    // Freed with the window it belongs to: no reference to it stays behind.
    QObject::connect(w, &QObject::destroyed, [w] {
        // The comparison protects a newer window opened before the old one was deleted.
        if (progressWindow == w) progressWindow = nullptr;
    });
    progressWindow->SetCaption(Q(caption));
    CentreDialog(progressWindow, false);
    progressWindow->show();
}

void CloseFlashProgress() {
    if (!progressWindow) return;
    TFormProgress* w = progressWindow;
    progressWindow = nullptr;
    w->hide();
    w->deleteLater();
}

TFormProgress* FlashProgress() {
    return progressWindow;
}

bool FlashAborted() {
    return aborted;
}

// --- The downloads' view
// ---------------------------------------------------------------------------

void TFlashProgressWindow::SetCaption(const std::string& caption) {
    if (progressWindow) progressWindow->SetCaption(Q(caption));
}

void TFlashProgressWindow::SetMax(int64_t max) {
    if (progressWindow) progressWindow->Gauge()->setMaximum(Clamped(max));
}

void TFlashProgressWindow::SetPosition(int64_t position) {
    // Kept unclamped, and even without a window, for Position().
    position_ = position;
    if (progressWindow) progressWindow->Gauge()->setValue(Clamped(position));
}

void TFlashGaugeWindow::Show(const std::string&) {
    position_ = 0;
    ShowFlashGauge();
}

void TFlashGaugeWindow::SetMax(int64_t max) {
    if (TFormGauge* g = FlashGauge()) g->SetMax(Clamped(max));
}

void TFlashGaugeWindow::SetPosition(int64_t position) {
    position_ = position;
    if (TFormGauge* g = FlashGauge()) g->SetPosition(Clamped(position));
}

bool TFlashGaugeWindow::Aborted() const {
    return FlashGaugeAborted();
}

void TFlashGaugeWindow::Close() {
    CloseFlashGauge();
}

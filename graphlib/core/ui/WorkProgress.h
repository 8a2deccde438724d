#pragma once
// Work the user waits on (an export, the read of a large record) and its sign on screen.
//
// TProgressWindow is the look of a progress window: a caption (also its title), a bar and the
// Cancel button "Отменить" (the recorder downloads' window is one too).
//
// TWorkProgress is the sign of one piece of work whose model function tells the share it has
// done through a std::function<bool(double done)> (Progress()) and stops when told false:
// - from the first Tell on, the busy pointer stands over the program's windows, and the
//   program's events are handled between the work's steps (at most every kEventsEveryMs), so
//   that the windows are repainted: a dialog that has just closed leaves no picture of itself
//   behind. Until the progress window stands, user input waits (it is not lost);
// - once the work has gone on kWindowAfterMs, the progress window comes up over the window
//   given, modal: no other window of the program takes input while it stands. Work that can
//   stop shows "Отменить" there (closing the window is the same), and Tell returns false from
//   then on.
// Nothing shows before the first Tell, so that a question the work asks first stands under the
// normal pointer; everything goes with the object (after Finish where the work made something to
// be seen). The clock is the program's loop's (AppLoop).

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/BusyCursor.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit TProgressWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QLabel* Caption() const { return caption_; }
    QProgressBar* Gauge() const { return gauge_; }
    QPushButton* CancelButton() const { return btCancel_; }
    void SetCaption(const QString& caption);

    /// Called by "Отменить", Esc and the closing of the window, which stays until its owner
    /// closes it; without it they do nothing.
    std::function<void()> OnCancel;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* caption_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QPushButton* btCancel_ = nullptr;
};

class TWorkProgress {
public:
    static constexpr int64_t kWindowAfterMs = 500;
    static constexpr int64_t kEventsEveryMs = 40;

    /// The sign of work under `caption`, its window over `parent`; `cancellable`: the window
    /// offers "Отменить".
    TWorkProgress(QWidget* parent, std::string caption, bool cancellable);
    ~TWorkProgress();
    TWorkProgress(const TWorkProgress&) = delete;
    TWorkProgress& operator=(const TWorkProgress&) = delete;

    /// The share done (0..1); false once the user cancelled.
    bool Tell(double done);
    /// The work is done: the progress window closes and the events pending now are handled
    /// under the busy pointer still, so that what the work made (the window of a record read)
    /// is painted before the pointer is normal again.
    void Finish();
    /// Tell for the model's work; valid while this object lives.
    std::function<bool(double done)> Progress() {
        return [this](double done) { return Tell(done); };
    }
    bool Cancelled() const { return cancelled_; }
    /// The progress window while it stands, else nullptr.
    TProgressWindow* Window() const { return window_; }

private:
    void ShowWindow();
    void CloseWindow();
    void HandleEvents(int64_t now);

    QPointer<QWidget> parent_;
    std::string caption_;
    bool cancellable_ = false;
    std::optional<BusyCursor> busy_;
    int64_t started_ = 0;
    int64_t handled_ = 0;  // when events were handled last
    bool cancelled_ = false;
    QPointer<TProgressWindow> window_;
};

#pragma once
// The progress window of the ZIRIZI downloads: a tool window that stays on top in the middle of
// the desktop, with its caption (also written above the bar), a bar and the Cancel button
// "Отменить". ShowFlashProgress opens it (not modal) and clears FlashAborted; Cancel, and
// closing the window, set FlashAborted and close it; CloseFlashProgress closes an open one.
//
// TFlashProgressWindow and TFlashGaugeWindow hand this window and the tap-changer download's
// gauge (graphlib's TFormGauge) to the downloads as their IFlashProgress.

#include <string>

#include "graphlib/core/ui/WorkProgress.h"
#include "oscillograph/flash/FlashProgress.h"

class TFormProgress : public TProgressWindow {
    Q_OBJECT
public:
    explicit TFormProgress(QWidget* parent = nullptr);

    QPushButton* btCancel() const { return CancelButton(); }

protected:
    void reject() override;
};

/// Opens the window with `caption` and clears FlashAborted; nothing when one is open.
void ShowFlashProgress(const std::string& caption);
/// Closes the open window; nothing when none is.
void CloseFlashProgress();
/// The open window, or nullptr.
TFormProgress* FlashProgress();
/// The user cancelled since the window was last opened.
bool FlashAborted();

/// The progress window as a download's progress.
class TFlashProgressWindow : public IFlashProgress {
public:
    void Show(const std::string& caption) override {
        if (!FlashProgress()) position_ = 0;
        ShowFlashProgress(caption);
    }
    void SetCaption(const std::string& caption) override;
    void SetMax(int64_t max) override;
    void SetPosition(int64_t position) override;
    int64_t Position() const override { return position_; }
    bool Aborted() const override { return FlashAborted(); }
    void Close() override { CloseFlashProgress(); }

private:
    int64_t position_ = 0;
};

/// The flash gauge of the tap-changer download as its progress; Close fills the bar and waits
/// a second (CloseFlashGauge).
class TFlashGaugeWindow : public IFlashProgress {
public:
    void Show(const std::string& caption) override;
    void SetCaption(const std::string&) override {}
    void SetMax(int64_t max) override;
    void SetPosition(int64_t position) override;
    int64_t Position() const override { return position_; }
    bool Aborted() const override;
    void Close() override;

private:
    int64_t position_ = 0;
};

#pragma once
// The progress window of a recorder flash download. ShowFlashGauge opens it (not modal) and
// keeps it in a program-wide reference; the download sets the bar's maximum and position
// through FlashGauge(); CloseFlashGauge fills the bar, waits a second and closes it. Its Cancel
// button ("Отменить") closes it at once and leaves FlashGaugeAborted set until the next
// ShowFlashGauge, so that the download can stop.

#include <QDialog>

class QProgressBar;
class QPushButton;

class TFormGauge : public QDialog {
    Q_OBJECT
public:
    explicit TFormGauge(QWidget* parent = nullptr);

    QProgressBar* Gauge() const { return gauge_; }
    QPushButton* CancelButton() const { return btCancel_; }
    void SetMax(int max);
    void SetPosition(int position);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* gauge_ = nullptr;
    QPushButton* btCancel_ = nullptr;
};

/// Creates and shows the progress window (one at a time) and clears FlashGaugeAborted.
void ShowFlashGauge();
/// When a progress window is open: the bar to its maximum, 1000 ms, then hidden and freed.
/// Nothing otherwise.
void CloseFlashGauge();
/// The open progress window, or nullptr.
TFormGauge* FlashGauge();
/// The user cancelled the window last opened.
bool FlashGaugeAborted();

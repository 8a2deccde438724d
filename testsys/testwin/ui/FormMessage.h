#pragma once
// The download progress window: a gauge and a Cancel button shown while a waveform or a
// composite regime is downloaded into the test set. At most one exists; it frees itself when
// it is closed, by any means.

#include <QWidget>

class QCloseEvent;
class QFrame;
class QProgressBar;
class QPushButton;

inline constexpr const char* kDownloadProgressCaption =
    "Подождите. Загрузка данных в устройство...";

class TFormMessage : public QWidget {
    Q_OBJECT
public:
    /// A stay-on-top tool window without system buttons, its gauge at 0; owned by no window.
    TFormMessage();
    ~TFormMessage() override;

    QFrame* pnGauge = nullptr;        ///< lowered panel, 320 x 18
    QProgressBar* gauge = nullptr;    ///< blue, the frames sent
    QPushButton* btCancel = nullptr;  ///< "Отменить"

    /// Sets the link's download-abort flag and closes the window.
    void btCancelClick();

protected:
    /// FormClose: the window frees itself and the program-wide reference is cleared.
    void closeEvent(QCloseEvent* event) override;
};

/// The open progress window; null while none is open.
extern TFormMessage* FormMessage;

/// Creates the window (when none is open), fits it, centres it on the desktop and shows it,
/// not modal; its gauge becomes the download routines' gauge (DownloadProgressGauge).
void ShowDownloadProgress();
/// Closes the open window, if any.
void CloseDownloadProgress();

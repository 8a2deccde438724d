#pragma once
// The progress window of a download as the download sees it: a caption, a bar and a Cancel
// button. The windows implement it (TFormProgress for the ZIRIZI downloads, the flash gauge for
// the tap-changer download); tests record it.
//
// The download processes the program's events after every page (FlashKeepAlive), so that the
// window repaints and Cancel is seen; Cancel closes the window and sets Aborted.

#include <cstdint>
#include <string>

class IFlashProgress {
public:
    virtual ~IFlashProgress() = default;

    /// Opens the window with a caption and clears Aborted; nothing when one is open.
    virtual void Show(const std::string& caption) = 0;
    /// A new caption for the open window.
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetMax(int64_t max) = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t Position() const = 0;
    /// The user cancelled since the window was opened.
    virtual bool Aborted() const = 0;
    /// Closes an open window.
    virtual void Close() = 0;

    void Step(int64_t by = 1) { SetPosition(Position() + by); }
};

/// Lets the program handle its pending events (window repaints, the Cancel button).
void FlashKeepAlive();

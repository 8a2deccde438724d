#pragma once
// A download's progress window for the tests: it keeps what the download showed and cancels
// when asked to.

#include <algorithm>
#include <string>
#include <vector>

#include "oscillograph/flash/FlashProgress.h"

class TRecordingProgress : public IFlashProgress {
public:
    void Show(const std::string& caption) override {
        if (open) return;
        open = true;
        aborted = false;
        position = 0;
        Captions.push_back(caption);
    }
    void SetCaption(const std::string& caption) override { Captions.push_back(caption); }
    void SetMax(int64_t max) override { Maxima.push_back(max); }
    void SetPosition(int64_t p) override {
        position = p;
        Highest = std::max(Highest, p);
        if (open && CancelAt >= 0 && Captions.back() == CancelCaption && p >= CancelAt) {
            aborted = true;  // Cancel closes the window
            open = false;
        }
    }
    int64_t Position() const override { return position; }
    bool Aborted() const override { return aborted; }
    void Close() override {
        if (open) ++Closed;
        open = false;
    }

    /// Cancels once the position reaches CancelAt under the caption CancelCaption.
    std::string CancelCaption;
    int64_t CancelAt = -1;

    std::vector<std::string> Captions;
    std::vector<int64_t> Maxima;
    int64_t Highest = 0;
    int Closed = 0;
    bool open = false;

private:
    bool aborted = false;
    int64_t position = 0;
};

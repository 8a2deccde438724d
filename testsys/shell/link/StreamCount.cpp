#include "testsys/shell/link/StreamCount.h"

void TStreamCount::OwnStreamBegun() {
    ownUntold_ = streams_ < 0;
    if (streams_ >= 0) streams_ = (streams_ + 1) & 0xFF;
    own_ = streams_;
}

bool TStreamCount::Stray(uint8_t count, bool receiving, bool ownDownloadRuns) {
    // The newest count: one a status sent before the program's own download began is older.
    if (streams_ < 0 || static_cast<int8_t>(count - streams_) > 0) streams_ = count;
    if (!receiving) return false;
    // Begun with no count known (the port opened a moment before): the first stream a status
    // shows while the download runs is its.
    if (ownUntold_ && ownDownloadRuns) {
        ownUntold_ = false;
        own_ = count;
        return false;
    }
    return own_ != count;
}

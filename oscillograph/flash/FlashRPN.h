#pragma once
// The download of the on-load tap-changer recorder: pages 0 to 1920 of its flash (256 words
// each, RpnLink.h) written in order as little-endian words into an .EPK file of 983 552 bytes.
//
// The file is written whole once every page has been read, replacing an earlier file of that
// name only then: a recorder that never reports ready, a port that goes away, a cancel or a
// failed write leave no file (and an earlier one as it was). The download processes the
// program's events after every page, so that its window can be cancelled.

#include <string>

#include "oscillograph/flash/FlashProgress.h"
#include "oscillograph/flash/RpnLink.h"
#include "platform/ParallelPort.h"

class TFlashRPN {
public:
    static constexpr int kLastPage = 1920;

    TFlashRPN(ParallelPort& port, IFlashProgress& gauge, std::string fileName);

    /// True when all 1921 pages were read and the file written.
    bool Download();

    std::string FileName;
    /// Why Download failed, when it knows (empty after a cancel).
    std::string Error;
    bool Aborted() const { return gauge_.Aborted(); }

private:
    ParallelPort& port_;
    IFlashProgress& gauge_;
    TRpnLink link_;
};

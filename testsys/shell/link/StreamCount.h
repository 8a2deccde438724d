#pragma once
// The test set's count of download streams begun (05, 06, 07), as the program knows it, and
// which of them is the program's own: a status that shows a stream being received that is not
// the program's own means that line noise made the test set take something for a download
// command.
//
// The test set counts every stream it begins, the program's own and those noise began. The
// program's own is the one after the newest count it knows: known by count, it stays known
// after a download so short that no status showed it, and a stream that noise begins after
// it has a count of its own.

#include <cstdint>

class TStreamCount {
public:
    /// No count is known any more: the port opened afresh (a test set switched off and on
    /// counts from 0 again), the link lost.
    void Forget() { streams_ = -1; }
    /// The program began a download stream of its own.
    void OwnStreamBegun();
    /// The test set was switched off and on: it counts from 0 again, and the stream a status
    /// shows while the program's own download runs (`ownDownloadRuns`) is that download's.
    void TestSetRestarted(bool ownDownloadRuns) {
        streams_ = own_ = -1;
        ownUntold_ = ownDownloadRuns;
    }
    /// The program's own stream is over: a stream a status shows from now on is none of its.
    void ForgetOwnStream() {
        own_ = -1;
        ownUntold_ = false;
    }
    /// A status report's count of streams, and whether it shows a stream being received;
    /// `ownDownloadRuns` while the program's own download procedure runs (not a bring-back).
    /// True when the stream it shows is not the program's own.
    bool Stray(uint8_t count, bool receiving, bool ownDownloadRuns);

    /// The newest count known; -1 none.
    int Known() const { return streams_; }
    /// The count of the program's own last stream; -1 none.
    int Own() const { return own_; }

private:
    // The newest count the program knows (the statuses' or its own download's); -1 unknown.
    int streams_ = -1;
    // The count of the program's own last download stream (-1 none), and whether it is still
    // to be told by the first status showing a stream (its download began with no count known).
    int own_ = -1;
    bool ownUntold_ = false;
};

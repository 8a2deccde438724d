#pragma once
// Trip records of a run: every switching of a binary input or output of the test set, with its
// time, kept in sixteen lists (eight inputs, then eight outputs).

#include <array>
#include <cstdint>
#include <vector>

class Canvas;

/// One switching of a binary input or output during a run.
struct TTrip {
    int32_t State = 0;   // state after the switching: 1 closed / active, 0 open
    double Time = 0;     // s from the run start
    double RelTime = 0;  // inputs only: s from the input's reference (= Time for the run start)
};

using TTripList = std::vector<TTrip>;

/// The trips of one run: `TripsIn[i]` for binary input i+1, `TripsOut[i]` for binary output
/// i+1, each in the order the trips were recorded.
class TTripContact {
public:
    static constexpr int kContactCount = 8;
    static constexpr int kListCount = 2 * kContactCount;

    std::array<TTripList, kContactCount> TripsIn;
    std::array<TTripList, kContactCount> TripsOut;

    /// List k of the sixteen: 0..7 the inputs, 8..15 the outputs.
    TTripList& List(int k) { return k < kContactCount ? TripsIn[k] : TripsOut[k - kContactCount]; }
    const TTripList& List(int k) const {
        return k < kContactCount ? TripsIn[k] : TripsOut[k - kContactCount];
    }

    /// Empties all sixteen lists.
    void ClearTrips();

    /// Removes pulses too short for the relay of binary output OutputIndex+1 (OutputIndex
    /// 0..7; any other index changes nothing). Walking the list pairwise, a pair whose gap is
    /// below the limit is removed: the limit is OnLimit when the first trip of the pair
    /// closes the contact (state 1), else OffLimit; both limits in ms.
    void RemoveShortPulses(int OutputIndex, double OffLimit, double OnLimit);
};

/// Draws the relay-contact symbol with the canvas's pen at (X, Y): state 0 open, 1 closed;
/// any other state draws nothing. The symbol spans X+4..X+40, Y+3..Y+15.
void DrawContactSymbol(int X, int Y, int State, Canvas& canvas);

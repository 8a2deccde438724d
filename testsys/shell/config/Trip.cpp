#include "testsys/shell/config/Trip.h"

#include "platform/Canvas.h"

void TTripContact::ClearTrips() {
    for (auto& l : TripsIn) l.clear();
    for (auto& l : TripsOut) l.clear();
}

void TTripContact::RemoveShortPulses(int OutputIndex, double OffLimit, double OnLimit) {
    if (OutputIndex < 0 || OutputIndex >= kContactCount) return;
    TTripList& l = TripsOut[OutputIndex];
    // One pass: a pair that is too short is dropped and the walk goes on with the trip after
    // it; otherwise the first trip stays and the second becomes the start of the next pair.
    // Kept trips never come back into question, so this equals removing the pairs one by one.
    size_t kept = 0;
    size_t i = 0;
    while (i + 1 < l.size()) {
        const TTrip& a = l[i];
        const TTrip& b = l[i + 1];
        const double limit = a.State == 1 ? OnLimit : OffLimit;
        if (b.Time - a.Time < limit / 1000) {
            i += 2;
        } else {
            l[kept++] = l[i++];
        }
    }
    while (i < l.size()) l[kept++] = l[i++];
    l.resize(kept);
}

void DrawContactSymbol(int X, int Y, int State, Canvas& canvas) {
    if (State != 0 && State != 1) return;
    // Fixed terminal on the left, the moving blade: up when open, down when closed.
    canvas.MoveTo(X + 4, Y + 8);
    canvas.LineTo(X + 14, Y + 8);
    canvas.LineTo(X + 29, State == 0 ? Y + 3 : Y + 13);
    canvas.MoveTo(X + 28, Y + 8);
    canvas.LineTo(X + 40, Y + 8);
    if (State == 1) {
        canvas.MoveTo(X + 27, Y + 8);
        canvas.LineTo(X + 27, Y + 15);
    }
}

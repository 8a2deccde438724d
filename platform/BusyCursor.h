#pragma once
// The hourglass cursor around long computations. Scopes nest; the cursor shows while at least
// one scope is open. The windows install a handler that changes the screen cursor.

#include <functional>

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    /// Called with true when the first scope opens and false when the last one closes.
    static void SetHandler(std::function<void(bool busy)> handler);
    /// The number of scopes open now.
    static int Depth();
};

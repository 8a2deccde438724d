#pragma once
// The verdict images of the relay modules' point grids.

#include <QPixmap>

/// Image 0 a failed point (a red cross), 1 a passed one (a green tick), 2 an undetermined one.
QPixmap ResultMarkPixmap(int image);

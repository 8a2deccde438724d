#pragma once
// The base of the regime parts and of most test objects: the file the object belongs to and
// the trips of its last run.

#include <string>

#include "testsys/shell/config/Trip.h"

/// A file name plus the owned trip lists of the object's last run.
class TGeneral {
public:
    TGeneral() = default;
    virtual ~TGeneral() = default;
    TGeneral(const TGeneral&) = default;
    TGeneral& operator=(const TGeneral&) = default;

    std::string FileName;  // the file the object was loaded from or saved to; empty when new
    TTripContact Trips;
};

#pragma once
// The common part of the test objects of the independent-source and distance modules: the
// object's file and the folder where the object's libraries and data files live.

#include <string>

/// Base of the test objects (no virtual operations).
class TObjGlobal {
public:
    std::string FileName;  // full path of the object file; empty for a new object

    /// The object folder with a trailing separator: the folder of FileName, or for an object
    /// without a file the program folder's "Temp" folder, created when it does not exist.
    std::string GetWorkDir() const;
};

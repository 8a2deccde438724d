#pragma once
// A program started by this one, ended through its own handle.
//
// The handle is kept for as long as the child lives; a child that has ended by itself is
// forgotten, so ending "the previous copy" can never hit an unrelated process that happens to
// reuse its number.

#include <string>
#include <vector>

class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    /// Starts `program` with `args`. Returns false when it could not be started; errorCode is
    /// then the system's error number (or -1 when unknown).
    virtual bool Start(const std::string& program, const std::vector<std::string>& args,
                       int& errorCode) = 0;
    /// Whether the child started last is still running.
    virtual bool Running() const = 0;
    /// Ends the child started last, when it still runs (asks it first, then kills it).
    virtual void Terminate() = 0;
};

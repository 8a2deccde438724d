#pragma once
// A file command that shows its read or write error to the user and goes on: the library files
// of the test objects are read and written this way, next to their object file.

#include <utility>

#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

/// Runs `read`; a ReadError or FileOpenError it throws is shown as an error message. False when
/// it threw.
template <class Read>
bool ReadShowingErrors(Read&& read) {
    try {
        std::forward<Read>(read)();
        return true;
    } catch (const ReadError& e) {
        ShowError(e.what());
    } catch (const FileOpenError& e) {
        ShowError(e.what());
    }
    return false;
}

/// Runs `write`; a WriteError it throws is shown as an error message with its reason. False
/// when it threw.
template <class Write>
bool WriteShowingErrors(Write&& write) {
    try {
        std::forward<Write>(write)();
        return true;
    } catch (const WriteError& e) {
        ShowError(WithWriteFailure(e.what(), e));
    }
    return false;
}

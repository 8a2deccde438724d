#pragma once
// The reason of a read error in the program's words: what is wrong with the file, one sentence
// that the read error messages show on a line of their own ("Файл короче, чем его содержимое.").

#include <string>

#include "platform/ByteStream.h"

/// A ReadError that says what is wrong with the file.
class ExplainedReadError : public ReadError {
public:
    ExplainedReadError(const std::string& what, std::string reason);
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

/// The reason of a file that ends before what it holds.
inline constexpr const char* kFileShorterText = "Файл короче, чем его содержимое.";

/// What `e` says is wrong with the file; empty when its reader said nothing the user can read.
std::string ReadErrorReason(const ReadError& e);
/// A message with the reason of a read error as a second line (when `error` has one).
std::string WithReadErrorReason(const std::string& message, const ReadError& error);

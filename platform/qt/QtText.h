#pragma once
// Texts between the model (UTF-8 std::string) and Qt's QString.

#include <QString>

#include <string>

/// A UTF-8 text of the model or a literal as a QString.
inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
inline QString Q(const char* text) {
    return QString::fromUtf8(text);
}
/// A caption followed by ":".
inline QString Colon(const char* text) {
    return QString::fromUtf8(text) + ":";
}
/// A QString back into the model's UTF-8.
inline std::string S(const QString& s) {
    return s.toStdString();
}

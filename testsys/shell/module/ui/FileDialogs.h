#pragma once
// File dialogs of the test system's windows, asked through one request so that the windows'
// tests can answer them.

#include <QString>

#include <functional>
#include <string>

class QWidget;

/// What a file dialog asks. The filter is written as pairs "description|pattern|...".
struct TFileDialogRequest {
    std::string Title;
    std::string Filter;
    std::string DefaultExt;  // without the dot; added to a name typed without extension
    bool Save = false;
    std::string InitialName;
};

/// The answer: the chosen file (empty when cancelled) and the filter it was chosen under
/// (0-based pair index).
struct TFileDialogAnswer {
    std::string FileName;
    int FilterIndex = 0;
};

using TAskFileName = std::function<TFileDialogAnswer(const TFileDialogRequest&)>;

/// The filter pairs as the toolkit's name filters ("text (pattern)").
QStringList NameFilters(const std::string& filter);

/// Shows the toolkit's file dialog for the request.
TFileDialogAnswer ExecuteFileDialog(const TFileDialogRequest& request, QWidget* parent);

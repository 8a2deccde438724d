#pragma once
// The sign of a record display's read from its file and of its own graph file's load and save
// (TWorkProgress, graphlib/core/ui): the captions of their progress windows, and the scope in
// which the display's reads tell it.

#include <string>

class TPoleGraph;
class TWorkProgress;

/// "Чтение записи: " and the record's file name.
std::string RecordReadCaption(const std::string& fileName);
/// "Загрузка: " and the name of an own graph file loaded.
std::string GraphFileLoadCaption(const std::string& path);
/// "Сохранение: " and the name of an own graph file saved.
std::string GraphFileSaveCaption(const std::string& path);

/// While it lives, the display's reads (LoadData) tell `work` their progress; `work` is told
/// the first moment of the work at once.
class TReadProgressScope {
public:
    TReadProgressScope(TPoleGraph& display, TWorkProgress& work);
    ~TReadProgressScope();
    TReadProgressScope(const TReadProgressScope&) = delete;
    TReadProgressScope& operator=(const TReadProgressScope&) = delete;

private:
    TPoleGraph& display_;
};

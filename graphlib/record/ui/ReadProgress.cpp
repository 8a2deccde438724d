/*
 * Builds the captions of the progress windows and, for as long as a scope object lives, lends the
 * display a piece of work's progress callback.
 */
#include "graphlib/record/ui/ReadProgress.h"

#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/FileIO.h"

std::string RecordReadCaption(const std::string& fileName) {
    return "Чтение записи: " + fileName;
}

std::string GraphFileLoadCaption(const std::string& path) {
    return "Загрузка: " + ExtractFileName(path);
}

std::string GraphFileSaveCaption(const std::string& path) {
    return "Сохранение: " + ExtractFileName(path);
}

TReadProgressScope::TReadProgressScope(TPoleGraph& display, TWorkProgress& work)
    : display_(display) {
    work.Tell(0);
    display_.Progress = work.Progress();
}

TReadProgressScope::~TReadProgressScope() {
    // The callback is emptied, not restored, so scopes on one display must not nest.
    display_.Progress = nullptr;
}

#include "tests/help/HelpPictures.h"

#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/qt/WidgetGrab.h"

std::string SaveHelpPicture(QWidget& widget, const std::string& program, const std::string& name) {
    const char* docs = std::getenv("HELP_PICTURES_DIR");
    const std::filesystem::path folder =
        docs && *docs ? std::filesystem::path(docs) / program / "images"
                      : std::filesystem::path(TestOutputDir()) / "help" / program;
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    if (!widget.grab().save(QString::fromStdString(path)))
        throw std::runtime_error("cannot write " + path);
    return path;
}

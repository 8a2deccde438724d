/*
 * Grabs widgets into picture files and works out which part of a main window to grab. Both forms
 * of SaveHelpPicture take their folder from PicturePath and write through Save, which throws if
 * the grab is empty or the file cannot be written. ToolBarStrip gives a rectangle in the window's
 * coordinates, fit for the form that takes a part.
 */
#include "tests/help/HelpPictures.h"

#include <QAction>
#include <QPixmap>
#include <QRect>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tests/support/qt/WidgetGrab.h"

namespace {

std::string PicturePath(const std::string& program, const std::string& name) {
    // A variable that is set but empty counts as not set.
    const char* docs = std::getenv("HELP_PICTURES_DIR");
    const std::filesystem::path folder =
        docs && *docs ? std::filesystem::path(docs) / program / "images"
                      : std::filesystem::path(TestOutputDir()) / "help" / program;
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

std::string Save(const QPixmap& picture, const std::string& path) {
    if (picture.isNull() || !picture.save(QString::fromStdString(path)))
        throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace

std::string SaveHelpPicture(QWidget& widget, const std::string& program, const std::string& name) {
    return Save(widget.grab(), PicturePath(program, name));
}

std::string SaveHelpPicture(QWidget& widget, const std::string& program, const std::string& name,
                            const QRect& part) {
    return Save(widget.grab(part), PicturePath(program, name));
}

QRect ToolBarStrip(QWidget& window, QToolBar& bar) {
    std::vector<int> lefts;  // of the buttons shown
    int right = 0;
    for (QAction* a : bar.actions())
        if (QWidget* button = bar.widgetForAction(a); button && button->isVisible()) {
            lefts.push_back(button->mapTo(&window, QPoint(0, 0)).x());
            right = std::max(right, button->mapTo(&window, button->rect().bottomRight()).x());
        }
    const QRect barRect(bar.mapTo(&window, QPoint(0, 0)), bar.size());
    // No wider than a grab that prints legibly across a portrait page: a longer bar is shown
    // from the first button that leaves its end in.
    constexpr int kLegibleWidth = 820;
    // Leaves 8 pixels after the last button, but stays within the window.
    right = std::min(window.width(), right + 8);
    int left = 0;
    if (right > kLegibleWidth) {
        std::sort(lefts.begin(), lefts.end());
        // With the right edge at 1008 the strip may start at 188 or later: of buttons at 90, 180
        // and 270 it starts at 270 and is 738 wide, so no button is cut through.
        left = *std::lower_bound(lefts.begin(), lefts.end(), right - kLegibleWidth);
    }
    // The top is 0 to take in the menu bar. A QRect's bottom() is its last row, hence the 1 added
    // for the height.
    return QRect(left, 0, right - left, barRect.bottom() + 1);
}

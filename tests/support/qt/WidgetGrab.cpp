/*
 * Saves widgets and images as picture files, in a format Qt takes from the name's extension. Both
 * savers get their folder from TestOutputDir, so it exists before they write.
 */
#include "tests/support/qt/WidgetGrab.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <filesystem>

std::string TestOutputDir() {
#ifdef TEST_OUTPUT_DIR
    std::string dir = TEST_OUTPUT_DIR;
#else
    std::string dir = (std::filesystem::temp_directory_path() / "relaytest-output").string();
#endif
    // An existing folder is no error; a failed creation throws.
    std::filesystem::create_directories(dir);
    return dir + "/";
}

std::string GrabToPng(QWidget& widget, const std::string& name) {
    const std::string path = TestOutputDir() + name;
    widget.grab().save(QString::fromStdString(path));
    return path;
}

std::string SaveImage(const QImage& image, const std::string& name) {
    const std::string path = TestOutputDir() + name;
    image.save(QString::fromStdString(path));
    return path;
}

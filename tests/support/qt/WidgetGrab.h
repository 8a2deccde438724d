#pragma once
// Saves pictures of windows and bitmaps for looking at them.

#include <string>

class QWidget;
class QImage;

/// The folder where tests put their pictures (created when missing), with a trailing '/'.
std::string TestOutputDir();

/// Grabs a widget to TestOutputDir() + name (a .png name); returns the full path.
std::string GrabToPng(QWidget& widget, const std::string& name);
std::string SaveImage(const QImage& image, const std::string& name);

#pragma once
// A host of fixed size for record displays whose paint area is a bitmap, and the offscreen
// application it needs: the benchmarks repaint displays through the QPainter canvas as the
// record window does.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <string>

#include "graphlib/record/PoleGraph.h"
#include "platform/qt/QtCanvas.h"

/// The application the painting needs (offscreen unless a platform is set).
inline QGuiApplication& BenchApp() {
    static int argc = 1;
    static char name[] = "benchmarks";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return app;
}

class BitmapHost : public IPoleGraphHost {
public:
    BitmapHost(int width, int height)
        : image(width, height, QImage::Format_RGB32), measure(8, 8, QImage::Format_RGB32) {
        BenchApp();
        measurePainter = std::make_unique<QPainter>(&measure);
        measureCanvas = std::make_unique<QtCanvas>(*measurePainter);
    }
    ~BitmapHost() override { measurePainter->end(); }
    void Attach(TPoleGraph*) override {}
    void Detach(TPoleGraph*) override {}
    TSize ClientSize() const override { return {image.width(), image.height()}; }
    void SetPaintBoxSize(int, int) override {}
    void ShowTimePanel(bool) override {}
    void SetTimeScrollRange(double, double, double, double, double, double) override {}
    void Invalidate() override {}
    Canvas& MeasureCanvas() override { return *measureCanvas; }
    TColor OwnerColor() const override { return clSilver; }
    std::string OwnerCaption() const override { return {}; }
    void SetBoxCursor(int) override {}
    void ShowMarkerTable(bool) override {}

    /// One repaint of the whole paint area.
    void Paint(TPoleGraph& pole) {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        pole.Paint(canvas);
    }

    QImage image;
    QImage measure;
    std::unique_ptr<QPainter> measurePainter;
    std::unique_ptr<QtCanvas> measureCanvas;
};

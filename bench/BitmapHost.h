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

#include "bench/BenchApp.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/qt/QtCanvas.h"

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

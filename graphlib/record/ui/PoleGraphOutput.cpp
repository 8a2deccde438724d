/*
 * Draws a record display through a QPainter onto a printer page, an SVG document or a bitmap. Each
 * of these outputs first opens an OutputScope, lays the display out for the target size and then
 * draws it on a QtCanvas. When the scope ends, the pen width goes back to 1 and a hosted display
 * is arranged for the screen again. The clipboard copy runs the SVG and bitmap outputs one after
 * the other, so it goes through that cycle twice.
 */
#include "graphlib/record/ui/PoleGraphOutput.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/qt/QtCanvas.h"

namespace {

constexpr int kUnitsPerInch = 96;

/// OutputPenWidth for the duration of one output, and the screen layout back afterwards.
class OutputScope {
public:
    OutputScope(TPoleGraph& pole, int32_t kind) : pole_(pole) { OutputPenWidth = kind; }
    // Sets a fixed 1, not the value found on entry, so scopes must not be nested. A display
    // without a Host has no screen layout to restore.
    ~OutputScope() {
        OutputPenWidth = 1;
        if (pole_.Host) pole_.Arrange();
    }

private:
    TPoleGraph& pole_;
};

void DrawPicture(TPoleGraph& pole, QPainter& painter, int width, int height) {
    QtCanvas canvas(painter);
    pole.ArrangeForSize(canvas, width, height);
    pole.DrawToMetafile(canvas);
}

}  // namespace

bool PrintPoleGraphPage(TPoleGraph& pole, QPrinter& printer, QPainter& painter) {
    OutputScope scope(pole, 3);
    // At 600 dpi the scale is 600 / 96 = 6.25, so paper 4960 dots wide is laid out as 793 units.
    const double scale = static_cast<double>(printer.resolution()) / kUnitsPerInch;
    SystemValue.PrinterPixelsX = kUnitsPerInch;
    SystemValue.PrinterPixelsY = kUnitsPerInch;
    pole.PrinterDotsPerInch = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    painter.save();
    // Millimetres count from the sheet's corner.
    painter.translate(paper.left() - page.left(), paper.top() - page.top());
    // Scaling comes after the translation because the paper and page offsets are in device pixels.
    painter.scale(scale, scale);
    QtCanvas canvas(painter);
    pole.ArrangeForPrinter(canvas, static_cast<int>(paper.width() / scale),
                           static_cast<int>(paper.height() / scale));
    pole.PrintWindows(canvas, [&] { return printer.printerState() == QPrinter::Aborted; });
    pole.PrinterDotsPerInch = 0;
    painter.restore();
    // The result is read before the scope's destructor arranges the display for the screen.
    return pole.LayoutValid == 1;
}

bool PrintPoleGraph(TPoleGraph& pole, QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    PrintPoleGraphPage(pole, printer, painter);
    painter.end();
    return true;
}

QByteArray PoleGraphToSvg(TPoleGraph& pole, int width, int height) {
    OutputScope scope(pole, 2);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setResolution(kUnitsPerInch);
    svg.setTitle(QString::fromStdString(pole.Name));
    QPainter painter(&svg);
    DrawPicture(pole, painter, width, height);
    // QSvgGenerator writes the document when painting ends, so the buffer must not be read
    // earlier.
    painter.end();
    return buffer.data();
}

QImage PoleGraphToImage(TPoleGraph& pole, int width, int height) {
    OutputScope scope(pole, 2);
    // An image with a zero side would be null and could not be painted on, hence at least one
    // pixel each way.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawPicture(pole, painter, width, height);
    painter.end();
    return image;
}

void CopyPoleGraphToClipboard(TPoleGraph& pole, int width, int height) {
    auto* data = new QMimeData;
    data->setData("image/svg+xml", PoleGraphToSvg(pole, width, height));
    data->setImageData(PoleGraphToImage(pole, width, height));
    // The clipboard takes ownership of the mime data.
    QApplication::clipboard()->setMimeData(data);
}

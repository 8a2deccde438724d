/*
 * Sends prepared sheets to a bitmap, a printer or a PDF file, drawing them through
 * DrawPreparedPage at the scale of the device. PDF export is a print run through PrintReport into
 * a temporary file, which takes the target's name only when the run has succeeded. The text
 * metrics are a separate hook that measures with Qt fonts.
 */
#include "testsys/shell/report/ui/ReportOutput.h"

#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstdio>

#include "platform/FileIO.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/shell/report/ReportRender.h"

void InstallReportTextMetrics() {
    ReportTextExtent = [](const Font& font, const std::string& utf8) -> TSize {
        QFont f(QString::fromStdString(font.name));
        // Qt accepts only a pixel size above zero, hence the lower limit of 1.
        f.setPixelSize(std::max(1, font.PixelHeight()));
        f.setBold(font.bold);
        f.setItalic(font.italic);
        const QFontMetrics fm(f);
        return {fm.horizontalAdvance(QString::fromStdString(utf8)), fm.height()};
    };
}

QImage RenderReportPage(const TPreparedReport& report, int page, double pxPerMm) {
    // Adding 0.5 rounds to the nearest pixel: 210 mm at 3.78 is 793.8 and gives 794. The minimum
    // of 1 keeps the image paintable.
    const int w = std::max(1, static_cast<int>(report.PageWidth * pxPerMm + 0.5));
    const int h = std::max(1, static_cast<int>(report.PageHeight * pxPerMm + 0.5));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Pages count from 0 here; a number outside the report gives a blank white sheet of the full
    // size.
    if (page < 0 || page >= static_cast<int>(report.Pages.size())) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, pxPerMm < 8);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QtCanvas canvas(painter, &image);
    DrawPreparedPage(report.Pages[static_cast<size_t>(page)], canvas, pxPerMm);
    return image;
}

bool PrintReport(const TPreparedReport& report, QPrinter& printer, int from, int to) {
    const int count = static_cast<int>(report.Pages.size());
    // With five sheets, 0 to 0 prints 1 to 5, and 3 to 9 prints 3 to 5.
    if (from <= 0) from = 1;
    if (to <= 0 || to > count) to = count;
    // Puts the origin at the corner of the paper instead of the printable area, so millimetres on
    // the sheet are millimetres on paper. Layout has to be set before the painter begins.
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(report.PageWidth, report.PageHeight), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double pxPerMm = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        // Beginning the painter has already opened the first page, so a new one is needed only
        // between sheets.
        if (i > from) printer.newPage();
        QtCanvas canvas(painter);
        DrawPreparedPage(report.Pages[static_cast<size_t>(i - 1)], canvas, pxPerMm);
    }
    return painter.end();
}

bool ExportReportPdf(const TPreparedReport& report, const QString& path) {
    // Written beside the target first, under a name of its own, so that a failure leaves an
    // older file intact.
    const std::string tempName = MakeTemporaryBeside(QFile::encodeName(path).toStdString());
    if (tempName.empty()) return false;
    const QString temp = QFile::decodeName(tempName.c_str());
    {
        // The inner block destroys the printer before the rename, so it no longer holds the file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        printer.setCreator("DUZU Test System");
        if (!PrintReport(report, printer) || !QFile::exists(temp)) {
            QFile::remove(temp);
            return false;
        }
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

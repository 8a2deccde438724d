#pragma once
// The protocol preview window: the prepared sheets of a composite protocol with page
// navigation, zoom, printing, saving as an archive or exporting to PDF; as the protocol archive
// window it also opens archives.

#include <QPrinter>
#include <QWidget>

#include <functional>
#include <optional>

#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/report/ReportLayout.h"

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolBar;

class TReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit TReportPreview(QWidget* parent = nullptr);
    ~TReportPreview() override;

    enum class Zoom { WholePage, PageWidth, Percent };

    QToolBar* tbPreview;
    QAction *acWholePage, *acPageWidth, *acZoom100;
    QAction *acFirst, *acPrior, *acNext, *acLast, *acGoto;
    QAction *acPrinterSetup, *acPrint, *acSave, *acOpen;
    QPushButton* btExit;
    QScrollArea* scroll;
    QLabel* sheet;       // the sheet as a picture
    QLabel* stPanel[2];  // 0 build progress, 1 "Стр. n из m"

    /// Shows a prepared protocol from sheet 1 at 100 %.
    void SetReport(TPreparedReport report);
    const TPreparedReport& Report() const { return report_; }
    int PageNumber() const { return page_; }
    int PageCount() const { return static_cast<int>(report_.Pages.size()); }
    void ShowPage(int number);
    void SetZoom(Zoom zoom, double percent = 100);
    double PixelsPerMm() const { return pxPerMm_; }

    /// The archive window: the open command shown, printing only once a file is loaded.
    void SetArchiveMode();
    bool ArchiveMode() const { return archive_; }

    /// Build progress in status panel 0, in steps of at least 5 %.
    void ShowProgress(int percent);

    void GotoPage();
    void Print();
    void PrinterSetup();
    void Save();
    void Open();

    /// The dialogs (tests answer them).
    TAskFileName AskFileName;
    std::function<std::optional<QString>(const QString& prompt, const QString& caption,
                                         const QString& value)>
        AskText;
    std::function<bool(QPrinter& printer)> AskPrinter;
    std::function<bool(QPrinter& printer)> AskPageSetup;
    /// Called after the protocol was saved as an archive (not after an export).
    std::function<void()> OnArchiveSaved;

    QPrinter& Printer() { return printer_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    /// 900 × 1000 pixels where the screen has room, else the screen's free area, the title bar
    /// included, with its top-left corner inside it.
    void FitIntoScreen();
    void UpdatePage();
    void UpdateActions();

    TPreparedReport report_;
    QPrinter printer_{QPrinter::HighResolution};
    int page_ = 0;
    Zoom zoom_ = Zoom::Percent;
    double percent_ = 100;
    double pxPerMm_ = 96 / 25.4;
    bool archive_ = false;
    int lastProgress_ = -100;
};

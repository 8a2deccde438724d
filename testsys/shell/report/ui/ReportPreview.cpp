/*
 * Shows a prepared protocol one sheet at a time and lets the user page, zoom, print, save and, in
 * archive mode, open a stored one. Toolbar and keys change the page or the zoom and then pass
 * through UpdatePage, which works out the scale, renders the current sheet and refreshes the
 * actions. Pages count from 1, and 0 stands for no report. The file, text and printer dialogs are
 * called through function members that are checked for being set before use.
 */
#include "testsys/shell/report/ui/ReportPreview.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ui/ReportOutput.h"

namespace {

// 96 pixels per inch over 25.4 mm per inch, about 3.78 pixels per millimetre; at 100 % a sheet 210
// mm wide takes 794 pixels.
constexpr double kScreenPxPerMm = 96 / 25.4;
// Save joins the two filters with the archive first, and relies on that order when it reads filter
// index 0 as an archive.
const char* const kArchiveFilter = "QuickReport файл  (*.QRP)|*.QRP";
const char* const kPdfFilter = "Файл PDF (*.pdf)|*.pdf";

}  // namespace

TReportPreview::TReportPreview(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setWindowTitle("Протокол проверки");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbPreview = new QToolBar(this);
    QStyle* s = style();
    // Buttons appear in the order of these calls. The hint doubles as the action's text, tooltip
    // and status tip.
    const auto action = [&](QStyle::StandardPixmap icon, const QString& hint, auto slot) {
        QAction* a = tbPreview->addAction(s->standardIcon(icon), hint);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    acWholePage = action(QStyle::SP_TitleBarNormalButton, "Страница целиком",
                         [this] { SetZoom(Zoom::WholePage); });
    acZoom100 =
        action(QStyle::SP_TitleBarMaxButton, "100 %", [this] { SetZoom(Zoom::Percent, 100); });
    acPageWidth = action(QStyle::SP_ToolBarHorizontalExtensionButton, "Масштаб по ширине",
                         [this] { SetZoom(Zoom::PageWidth); });
    tbPreview->addSeparator();
    // The paging actions may ask for a page past either end, since ShowPage clamps the number.
    acFirst = action(QStyle::SP_MediaSkipBackward, "Первая страница", [this] { ShowPage(1); });
    acPrior = action(QStyle::SP_MediaSeekBackward, "Предыдущая страница",
                     [this] { ShowPage(page_ - 1); });
    acNext =
        action(QStyle::SP_MediaSeekForward, "Следующая страница", [this] { ShowPage(page_ + 1); });
    acLast = action(QStyle::SP_MediaSkipForward, "Последняя страница",
                    [this] { ShowPage(PageCount()); });
    acGoto = action(QStyle::SP_ArrowRight, "Переход к странице...", [this] { GotoPage(); });
    tbPreview->addSeparator();
    acPrinterSetup = action(QStyle::SP_FileDialogDetailedView, "Конфигурация печати",
                            [this] { PrinterSetup(); });
    acPrint = action(QStyle::SP_DialogApplyButton, "Печать протокола", [this] { Print(); });
    acSave = action(QStyle::SP_DialogSaveButton, "Сохранить протокол", [this] { Save(); });
    acOpen = action(QStyle::SP_DialogOpenButton, "Загрузить протокол", [this] { Open(); });
    // Opening belongs to archive mode; SetArchiveMode shows the button.
    acOpen->setVisible(false);
    tbPreview->addSeparator();
    btExit = new QPushButton("&Выход", tbPreview);
    // The button and the scroll area take no focus, so that paging keys and Escape reach
    // keyPressEvent of the window instead of being used up by a child.
    btExit->setFocusPolicy(Qt::NoFocus);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    tbPreview->addWidget(btExit);
    layout->addWidget(tbPreview);

    scroll = new QScrollArea(this);
    scroll->setBackgroundRole(QPalette::Dark);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made without a parent because the scroll area takes ownership in setWidget.
    sheet = new QLabel;
    sheet->setAlignment(Qt::AlignCenter);
    scroll->setWidget(sheet);
    layout->addWidget(scroll, 1);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(2, 1, 2, 1);
    // The first panel shows the progress percentage, the second the page number; the index also
    // serves as the stretch factor, so only the second one grows.
    for (int i = 0; i < 2; ++i) {
        stPanel[i] = new QLabel(this);
        stPanel[i]->setFrameShape(QFrame::Panel);
        stPanel[i]->setFrameShadow(QFrame::Sunken);
        stPanel[i]->setMinimumWidth(i == 0 ? 80 : 140);
        status->addWidget(stPanel[i], i);
    }
    status->addStretch(1);
    layout->addLayout(status);

    // The default dialogs. They capture this window as their parent, so a copy of one must not be
    // called after the window is gone.
    AskFileName = [this](const TFileDialogRequest& r) { return ExecuteFileDialog(r, this); };
    AskText = [this](const QString& prompt, const QString& caption,
                     const QString& value) -> std::optional<QString> {
        // Keeps Cancel apart from an empty answer: the first gives no value, the second an empty
        // string.
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
        if (!ok) return std::nullopt;
        return text;
    };
    AskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    AskPageSetup = [this](QPrinter& printer) {
        QPageSetupDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // The same printer object serves both page setup and printing, so settings chosen in one
    // dialog are there in the next. Page size, orientation and margins are set again by
    // PrintReport.
    printer_.setCopyCount(1);
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setPageOrientation(QPageLayout::Portrait);
    setFocusPolicy(Qt::StrongFocus);
    FitIntoScreen();
    UpdateActions();
}

TReportPreview::~TReportPreview() = default;

// Takes the preferred size, cut down to the free screen area less the frame, and places the window
// at the top centre. A free area of 1920 x 1040 gives 900 x 992 at 510 pixels from the left.
void TReportPreview::FitIntoScreen() {
    constexpr int kWidth = 900, kHeight = 1000;
    // The window manager's frame: a title bar above the client area, borders around it.
    constexpr int kTitleBar = 40, kBorder = 8;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) {
        resize(kWidth, kHeight);
        return;
    }
    const QRect free = s->availableGeometry();
    const int w = std::min(kWidth, free.width() - 2 * kBorder);
    const int h = std::min(kHeight, free.height() - kTitleBar - kBorder);
    resize(w, h);
    move(free.left() + (free.width() - w) / 2, free.top());
}

// Each new report starts on its first page at 100 %, whatever was shown before. An empty one sets
// page 0, which clears the sheet and disables printing and saving.
void TReportPreview::SetReport(TPreparedReport report) {
    report_ = std::move(report);
    page_ = report_.Pages.empty() ? 0 : 1;
    zoom_ = Zoom::Percent;
    percent_ = 100;
    UpdatePage();
}

// The empty report has to be left out first, because std::clamp requires that the lower bound, 1,
// is not above the upper one. On page 1, a request for page 0 stays at 1.
void TReportPreview::ShowPage(int number) {
    if (report_.Pages.empty()) return;
    page_ = std::clamp(number, 1, PageCount());
    UpdatePage();
}

// The percentage matters only with Zoom::Percent; the other two modes derive their scale from the
// view.
void TReportPreview::SetZoom(Zoom zoom, double percent) {
    zoom_ = zoom;
    percent_ = percent;
    UpdatePage();
}

void TReportPreview::UpdatePage() {
    const QSize view = scroll->viewport()->size();
    switch (zoom_) {
        case Zoom::WholePage:
            // The smaller ratio lets both sides fit. In a view of 808 x 1000, a sheet of 210 x 297
            // mm allows 3.81 across and 3.34 down, so 3.34 is used.
            pxPerMm_ = std::min((view.width() - 8) / report_.PageWidth,
                                (view.height() - 8) / report_.PageHeight);
            break;
        case Zoom::PageWidth:
            // Room for the vertical scroll bar is set aside in advance. Otherwise its appearance
            // beside a tall sheet would narrow the view and bring up a horizontal bar as well.
            pxPerMm_ = (view.width() - 8 - scroll->verticalScrollBar()->sizeHint().width()) /
                       report_.PageWidth;
            break;
        case Zoom::Percent:
            pxPerMm_ = kScreenPxPerMm * percent_ / 100.0;
            break;
    }
    // A very small view makes the fitted scale zero or negative: 8 pixels of width leave nothing
    // after the margin.
    pxPerMm_ = std::max(pxPerMm_, 0.5);
    if (page_ > 0) {
        // The renderer counts pages from 0. The label must be resized after each new pixmap, as
        // the scroll area does not do it.
        sheet->setPixmap(QPixmap::fromImage(RenderReportPage(report_, page_ - 1, pxPerMm_)));
        sheet->adjustSize();
        stPanel[1]->setText(QString("Стр. %1 из %2").arg(page_).arg(PageCount()));
    } else {
        sheet->clear();
        sheet->adjustSize();
        stPanel[1]->clear();
    }
    UpdateActions();
}

// Has to run after any change of page, report or archive mode; UpdatePage covers the first two. In
// archive mode page setup is off, while printing and saving stay available.
void TReportPreview::UpdateActions() {
    const bool any = page_ > 0;
    acFirst->setEnabled(any && page_ > 1);
    acPrior->setEnabled(any && page_ > 1);
    acNext->setEnabled(any && page_ < PageCount());
    acLast->setEnabled(any && page_ < PageCount());
    acGoto->setEnabled(PageCount() > 1);
    acPrint->setEnabled(any);
    acSave->setEnabled(any);
    acPrinterSetup->setEnabled(!archive_);
}

void TReportPreview::SetArchiveMode() {
    archive_ = true;
    acOpen->setVisible(true);
    setWindowTitle("Архив протоколов");
    UpdateActions();
}

void TReportPreview::ShowProgress(int percent) {
    // Skips steps below five points to spare the label: after 10, a 14 is ignored and a 15 is
    // shown. Values from 100 up are shown regardless, so the end is not lost.
    if (percent < lastProgress_ + 5 && percent < 100) return;
    lastProgress_ = percent;
    stPanel[0]->setText(QString("%1%").arg(percent));
}

void TReportPreview::GotoPage() {
    if (PageCount() < 2 || !AskText) return;
    const std::optional<QString> answer = AskText(
        QString("Возможный диапазон от 1 до %1").arg(PageCount()), "Переход к странице >>", "1");
    if (!answer) return;
    bool ok = false;
    const int n = answer->trimmed().toInt(&ok);
    // Cancel leaves the page alone, but an unusable answer leads to page 1: with five pages, both
    // "abc" and "9" do so.
    ShowPage(ok && n >= 1 && n <= PageCount() ? n : 1);
}

void TReportPreview::PrinterSetup() {
    if (AskPageSetup) AskPageSetup(printer_);
}

void TReportPreview::Print() {
    // The order matters: the printer dialog opens only when there is something to print, and
    // declining it ends the call without an error.
    if (report_.Pages.empty() || !AskPrinter || !AskPrinter(printer_)) return;
    // The dialog's page numbers count only when the user chose a range; otherwise 0 and 0 ask
    // PrintReport for the whole report.
    const bool range = printer_.printRange() == QPrinter::PageRange;
    if (!PrintReport(report_, printer_, range ? printer_.fromPage() : 0,
                     range ? printer_.toPage() : 0))
        ShowError("Ошибка печати протокола");
}

void TReportPreview::Save() {
    if (report_.Pages.empty() || !AskFileName) return;
    TFileDialogRequest request;
    request.Title = "Сохранить протокол";
    request.Filter = std::string(kArchiveFilter) + "|" + kPdfFilter;
    request.DefaultExt = kArchiveExt;
    request.Save = true;
    const TFileDialogAnswer answer = AskFileName(request);
    if (answer.FileName.empty()) return;
    if (answer.FilterIndex == 0) {
        // The callback, if set, runs only after an archive was written successfully; a PDF export
        // does not trigger it.
        if (SaveProtocolArchive(answer.FileName, report_) && OnArchiveSaved) OnArchiveSaved();
        return;
    }
    std::string path = answer.FileName;
    if (ExtractFileExt(path) != ".pdf") path = ChangeFileExt(path, ".pdf");
    // An export is no archive: the protocol cannot be opened again from it.
    if (!ExportReportPdf(report_, QString::fromStdString(path))) {
        // The export returns only true or false, so the reason for the message is found by probing
        // the path afterwards.
        const WriteError why("", ProbeWriteFailure(path));
        ShowError(FileWriteErrorText("Ошибка записи файла", path, why));
    }
}

void TReportPreview::Open() {
    if (!AskFileName) return;
    TFileDialogRequest request;
    request.Title = "Загрузить протокол";
    request.Filter = kArchiveFilter;
    request.DefaultExt = kArchiveExt;
    const TFileDialogAnswer answer = AskFileName(request);
    if (answer.FileName.empty()) return;
    // Read into a local object, so report_ is replaced only after a successful load.
    TPreparedReport loaded;
    switch (LoadProtocolArchive(answer.FileName, loaded)) {
        case OwnFileRead::Missing:
            ShowError("Файл не создан");
            return;
        case OwnFileRead::Read:
            SetReport(std::move(loaded));
            setWindowTitle(
                QString("Архів протоколів [%1]").arg(QString::fromStdString(answer.FileName)));
            return;
        default:
            return;  // the reader said what is wrong; the window stays as it was
    }
}

// Handled keys return at once and do not go on to the base class; the others do. Paging past the
// ends is harmless because ShowPage clamps.
void TReportPreview::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_PageUp:
            ShowPage(page_ - 1);
            return;
        case Qt::Key_PageDown:
            ShowPage(page_ + 1);
            return;
        case Qt::Key_Home:
            ShowPage(1);
            return;
        case Qt::Key_End:
            ShowPage(PageCount());
            return;
        default:
            QWidget::keyPressEvent(e);
    }
}

void TReportPreview::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only the fitted modes depend on the window's size. At a fixed percentage the sheet keeps its
    // scale, so rendering it again would change nothing.
    if (zoom_ != Zoom::Percent && page_ > 0) UpdatePage();
}

// The protocol preview: navigation, zoom, saving as an archive and exporting, printing to PDF,
// the archive window; the comment dialog.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/shell/report/CalibrationReport.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ReportConfig.h"
#include "testsys/shell/report/ui/CommentMemo.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/report/ui/ReportPreview.h"

namespace {

/// The value of one line of pdfinfo ("Pages", "Page size").
std::string PdfInfo(const std::string& pdf, const std::string& key) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    // The colon is part of the search, so "Pages" and "Page size" find their own lines. A key that
    // is not there gives an empty string, which fails the caller's comparison.
    const size_t at = info.find(key + ":");
    if (at == std::string::npos) return {};
    // Skips the spaces that pad the column, then takes the rest of the line: "Pages:   3" gives
    // "3".
    const size_t start = info.find_first_not_of(' ', at + key.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

/// Three sheets: configuration, calibration, configuration.
TPreparedReport SampleProtocol() {
    // Comes before FitCommentLines and the page builders, which have text to fit.
    InstallReportTextMetrics();
    TConfigGeneral config;
    config.NameStation = "ПС Южная";
    config.BinaryIn[0].Enabled = true;
    config.BinaryIn[0].Name = "Пуск";
    TReportPages pages;
    const std::vector<std::string> comment = FitCommentLines({"Проверка после ремонта"});
    // Only the first sheet gets the comment; the third is built from the same configuration with a
    // null comment.
    AddConfigReport(config, &comment, "(Независимый источник)", pages, true);
    TCalibration cal;
    SetDefaultCalibration(cal);
    // The printing test searches for this name on sheet 2, so the calibration page has to stay
    // second.
    cal.CalibratorName = "Иванов И.И.";
    AddCalibrationReport(nullptr, pages, cal);
    AddConfigReport(config, nullptr, "(Дистанционная защита)", pages, false);
    return PrepareProtocol(pages);
}

// Keeps the toolbar's order, so the comparison checks the sequence of the buttons as well as their
// hints. Separators, hidden actions and actions without a hint or a text are left out.
QStringList Hints(QToolBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->isVisible() && !a->toolTip().isEmpty() && a->text() != "")
            out << a->toolTip();
    return out;
}

}  // namespace

// One window goes through all the steps, and each expected sheet number depends on the step before
// it, so steps cannot be moved or removed on their own.
TEST(ReportPreview, NavigatesSheetsWithButtonsKeysAndTheGoToQuestion) {
    TReportPreview preview;
    preview.SetReport(SampleProtocol());
    preview.show();
    EXPECT_EQ(preview.windowTitle(), "Протокол проверки");
    EXPECT_TRUE(preview.windowFlags() & Qt::WindowStaysOnTopHint);
    // Inside the screen's free area, its status bar included, below a title bar of 40 pixels.
    const QRect free = preview.screen()->availableGeometry();
    // The lower edge is moved down by 40 pixels before the test, so the frame must leave that much
    // room even where the platform reports a frame without a title bar.
    EXPECT_TRUE(free.contains(preview.frameGeometry().adjusted(0, 0, 0, 40)));
    // The corner is mapped to screen coordinates because a widget's own rectangle starts at its
    // own origin and could not be compared with the screen area.
    EXPECT_TRUE(
        free.contains(preview.stPanel[1]->mapToGlobal(preview.stPanel[1]->rect().bottomRight())));
    EXPECT_EQ(preview.btExit->text(), "&Выход");
    EXPECT_EQ(Hints(preview.tbPreview),
              (QStringList{"Страница целиком", "100 %", "Масштаб по ширине", "Первая страница",
                           "Предыдущая страница", "Следующая страница", "Последняя страница",
                           "Переход к странице...", "Конфигурация печати", "Печать протокола",
                           "Сохранить протокол"}));
    ASSERT_EQ(preview.PageCount(), 3);
    EXPECT_EQ(preview.stPanel[1]->text(), "Стр. 1 из 3");
    EXPECT_FALSE(preview.acFirst->isEnabled());
    EXPECT_FALSE(preview.acPrior->isEnabled());
    EXPECT_TRUE(preview.acNext->isEnabled());
    GrabToPng(preview, "protocol_preview.png");

    preview.acNext->trigger();
    EXPECT_EQ(preview.stPanel[1]->text(), "Стр. 2 из 3");
    // Jumps from sheet 2 to the last one, where the forward actions must switch off, the mirror of
    // the check on sheet 1.
    QTest::keyClick(&preview, Qt::Key_End);
    EXPECT_EQ(preview.PageNumber(), 3);
    EXPECT_FALSE(preview.acNext->isEnabled());
    EXPECT_FALSE(preview.acLast->isEnabled());
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.PageNumber(), 2);
    QTest::keyClick(&preview, Qt::Key_Home);
    EXPECT_EQ(preview.PageNumber(), 1);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.PageNumber(), 2);

    QString prompt, caption;
    std::optional<QString> answer;
    // Replaces the question dialog. The answer is captured by reference, so the loop below changes
    // the reply without setting the hook again, and an empty optional means cancelled. The
    // suggested value is 1 even while sheet 2 is shown.
    preview.AskText = [&](const QString& p, const QString& c, const QString& v) {
        prompt = p;
        caption = c;
        EXPECT_EQ(v, "1");
        return answer;
    };
    // Numbers from 1 to 3 lead to that sheet. A number outside the range, such as 7 or 0, and text
    // that is no number lead to sheet 1.
    for (const auto& [typed, page] :
         std::vector<std::pair<QString, int>>{{"3", 3}, {"7", 1}, {"0", 1}, {"2", 2}, {"abc", 1}}) {
        // Starting from sheet 2 makes the fallback visible: ending on 1 after "7" is a real move,
        // not a window that stayed where it was.
        preview.ShowPage(2);
        answer = typed;
        preview.acGoto->trigger();
        EXPECT_EQ(preview.PageNumber(), page) << typed.toStdString();
    }
    EXPECT_EQ(prompt, "Возможный диапазон от 1 до 3");
    EXPECT_EQ(caption, "Переход к странице >>");
    answer.reset();
    preview.acGoto->trigger();  // cancelled: stays
    EXPECT_EQ(preview.PageNumber(), 1);

    preview.SetZoom(TReportPreview::Zoom::WholePage);
    EXPECT_LE(preview.sheet->pixmap().height(), preview.scroll->viewport()->height());
    preview.SetZoom(TReportPreview::Zoom::Percent, 100);
    // An A4 sheet is 210 mm wide. At 96 pixels per inch of 25.4 mm that is 793.7 pixels, and a
    // pixmap has whole pixels, hence the tolerance of 1.
    EXPECT_NEAR(preview.sheet->pixmap().width(), 210 * 96 / 25.4, 1);

    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());

    TPreparedReport one = SampleProtocol();
    // With a single sheet there is no other to go to, so the question is switched off. The window
    // was closed by Escape just before, and SetReport still updates its actions.
    one.Pages.resize(1);
    preview.SetReport(one);
    EXPECT_FALSE(preview.acGoto->isEnabled());
}

TEST(ReportPreview, SavesArchivesAndExportsPdfButOnlyTheArchiveCountsAsSaved) {
    TempDir dir;
    // Collects the messages of the whole test; the final check wants none from the save, the
    // export or the cancelled dialog.
    ScriptedMessages messages;
    TReportPreview preview;
    preview.SetReport(SampleProtocol());
    int saved = 0;
    preview.OnArchiveSaved = [&] { ++saved; };
    TFileDialogRequest asked;
    // The second value is the chosen filter counted from 0: 0 is the QRP archive, 1 is the PDF
    // export.
    TFileDialogAnswer answer{dir.File("protocol.QRP"), 0};
    preview.AskFileName = [&](const TFileDialogRequest& r) {
        asked = r;
        return answer;
    };
    preview.acSave->trigger();
    EXPECT_EQ(asked.Title, "Сохранить протокол");
    EXPECT_EQ(asked.Filter, "QuickReport файл  (*.QRP)|*.QRP|Файл PDF (*.pdf)|*.pdf");
    EXPECT_EQ(asked.DefaultExt, "QRP");
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(saved, 1);
    TPreparedReport back;
    // The archive is read back from disk and compared with the report the preview still holds, so
    // the check covers writing and reading together.
    ASSERT_EQ(LoadProtocolArchive(dir.File("protocol.QRP"), back), OwnFileRead::Read);
    EXPECT_TRUE(back == preview.Report());

    // The name has no extension here; with the PDF filter chosen the file becomes protocol.pdf.
    answer = {dir.File("protocol"), 1};
    preview.acSave->trigger();
    EXPECT_EQ(saved, 1);  // an export is not an archive
    ASSERT_TRUE(FileExists(dir.File("protocol.pdf")));
    // The final dash sends the text to standard output. Finding the Russian words there shows that
    // the export holds real text with usable letter codes, not just a picture of the sheets.
    const std::string text =
        CommandOutput("pdftotext -layout '" + dir.File("protocol.pdf") + "' -");
    EXPECT_NE(text.find("DUZU - протокол проверки"), std::string::npos) << text;
    EXPECT_NE(text.find("ПС Южная"), std::string::npos);
    EXPECT_NE(text.find("\"Калибровка\""), std::string::npos);
    EXPECT_NE(text.find("Проверка после ремонта"), std::string::npos);
    EXPECT_EQ(PdfInfo(dir.File("protocol.pdf"), "Pages"), "3");

    answer = {};  // cancelled
    preview.acSave->trigger();
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(ReportPreview, PrintsToPdfWithA4SheetsAndTheSheetsLookRight) {
    TempDir dir;
    TReportPreview preview;
    preview.SetReport(SampleProtocol());
    bool asked = false;
    // Takes the place of the printer dialog, and true means accepted. Turning the given printer to
    // a PDF file lets the ordinary print path run without a device and leaves a result that can be
    // measured.
    preview.AskPrinter = [&](QPrinter& printer) {
        asked = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir.File("printed.pdf")));
        return true;
    };
    preview.acPrint->trigger();
    ASSERT_TRUE(asked);
    const std::string pdf = dir.File("printed.pdf");
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "3");
    // A4 is 210 x 297 mm, which at 72 points per inch is 595.3 x 841.9, or 595 x 842 in whole
    // points.
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "595 x 842 pts (A4)");
    // First and last page are both 2, so only the calibration sheet is read and a text found on
    // another sheet cannot satisfy the checks.
    const std::string sheet2 = CommandOutput("pdftotext -f 2 -l 2 -layout '" + pdf + "' -");
    EXPECT_NE(sheet2.find("Проверяющий:"), std::string::npos) << sheet2;
    EXPECT_NE(sheet2.find("Иванов И.И."), std::string::npos);
    EXPECT_EQ(sheet2.find("DUZU - протокол проверки"), std::string::npos);  // sheet 1 only
    // This is a prefix: pdftoppm adds the sheet number and the extension itself, with one digit
    // for three sheets. The images go to the test output directory instead of the temporary one.
    const std::string png = TestOutputDir() + "protocol_print";
    CommandOutput("pdftoppm -r 60 -png '" + pdf + "' '" + png + "'");
    EXPECT_TRUE(FileExists(png + "-1.png"));
}

// Three files are opened in turn, a missing one, a good one and a cut one, and each step builds on
// what the window showed before.
TEST(ReportPreview, ArchiveWindowOpensArchivesAndSaysWhenAFileDoesNotExist) {
    TempDir dir;
    ScriptedMessages messages;
    ASSERT_TRUE(SaveProtocolArchive(dir.File("old.QRP"), SampleProtocol()));
    TReportPreview archive;
    archive.SetArchiveMode();
    EXPECT_EQ(archive.windowTitle(), "Архив протоколов");
    EXPECT_TRUE(archive.acOpen->isVisible());
    // Nothing is loaded yet, so there is nothing to print; the action comes on once an archive has
    // been read.
    EXPECT_FALSE(archive.acPrint->isEnabled());
    EXPECT_FALSE(archive.acPrinterSetup->isEnabled());
    TFileDialogRequest asked;
    // The hook captures this name by reference, so assigning a new one is enough to choose the
    // next file.
    std::string name = dir.File("none.QRP");
    archive.AskFileName = [&](const TFileDialogRequest& r) {
        asked = r;
        return TFileDialogAnswer{name, 0};
    };
    archive.acOpen->trigger();
    EXPECT_EQ(asked.Title, "Загрузить протокол");
    EXPECT_EQ(asked.Filter, "QuickReport файл  (*.QRP)|*.QRP");
    EXPECT_FALSE(asked.Save);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Файл не создан"}));
    EXPECT_EQ(archive.PageCount(), 0);

    name = dir.File("old.QRP");
    archive.acOpen->trigger();
    EXPECT_EQ(archive.PageCount(), 3);
    EXPECT_EQ(archive.PageNumber(), 1);
    EXPECT_EQ(archive.windowTitle(), QString::fromStdString("Архів протоколів [" + name + "]"));
    EXPECT_TRUE(archive.acPrint->isEnabled());
    // Unlike printing, the printer setup stays off in the archive window even with a protocol
    // loaded.
    EXPECT_FALSE(archive.acPrinterSetup->isEnabled());
    // 96 / 25.4 is about 3.78 pixels per mm, the scale of the 100 % zoom.
    EXPECT_NEAR(archive.PixelsPerMm(), 96 / 25.4, 1e-9);

    // A damaged file leaves what is shown.
    Bytes cut = *ReadWholeFile(name);
    // Only the end is missing, so the file still starts as a proper archive and the reader fails
    // on its length.
    cut.resize(cut.size() - 10);
    WriteFileAtomic(dir.File("cut.QRP"), cut);
    name = dir.File("cut.QRP");
    archive.acOpen->trigger();
    EXPECT_EQ(archive.PageCount(), 3);
    // The last message is taken because the list still holds the one about the missing file. The
    // text names the file without its directory, and its count of 12 may change with the sample
    // protocol or with the size of the cut.
    EXPECT_EQ(
        messages.All().back().text,
        "Ошибка чтения файла протокола <cut.QRP>!\nФайл короче, чем его содержимое: в нём нет "
        "места для 12 записей.");
}

TEST(CommentMemo, TakesTheMemoOnOkWithTextOnly) {
    const auto run = [](std::optional<std::vector<std::string>>& lines, const QString& typed,
                        bool ok) {
        // ExecuteCommentMemo does not return until the dialog closes, so the work inside the
        // dialog is queued first. The zero timer fires in the dialog's own event loop, when the
        // dialog is already the active modal widget.
        QTimer::singleShot(0, [typed, ok] {
            auto* dlg = qobject_cast<TFormComentMemo*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->gbComent->title(), "Комментарий");
            EXPECT_EQ(dlg->btOk->text(), "Ok");
            EXPECT_EQ(dlg->btCancel->text(), "Отменить");
            EXPECT_TRUE(dlg->btOk->isDefault());
            // An empty string is not null in Qt, so typing "" does replace the memo's text with
            // nothing.
            if (!typed.isNull()) dlg->mmComent->setPlainText(typed);
            (ok ? dlg->btOk : dlg->btCancel)->click();
        });
        return ExecuteCommentMemo("Протокол проверки", lines);
    };
    // The same variable goes through the next three runs, so each one starts from the lines the
    // previous one left.
    std::optional<std::vector<std::string>> lines;
    // The line break at the end does not produce a third, empty line.
    EXPECT_EQ(run(lines, "первая\nвторая\n", true), mrOk);
    EXPECT_EQ(lines, (std::vector<std::string>{"первая", "вторая"}));
    EXPECT_EQ(run(lines, "", true), mrOk);  // an empty memo leaves the lines
    EXPECT_EQ(lines, (std::vector<std::string>{"первая", "вторая"}));
    EXPECT_EQ(run(lines, "другое", false), mrCancel);
    EXPECT_EQ(lines, (std::vector<std::string>{"первая", "вторая"}));
    // Starts without a value, to tell "no comment" from a comment with no lines: an empty memo
    // must not create a list.
    std::optional<std::vector<std::string>> none;
    EXPECT_EQ(run(none, "", true), mrOk);
    EXPECT_FALSE(none.has_value());
    // Only blank lines (Enter pressed in the memo) are no comment either; blank lines around
    // the text are left out.
    EXPECT_EQ(run(none, "\n  \n", true), mrOk);
    EXPECT_FALSE(none.has_value());
    // The two blank lines in front and the line holding one space at the end go; the blank line
    // between the two texts stays as an empty string.
    EXPECT_EQ(run(none, "\n\nтекст\n\nещё\n \n", true), mrOk);
    EXPECT_EQ(none, (std::vector<std::string>{"текст", "", "ещё"}));
    // Lines given are shown first.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TFormComentMemo*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->mmComent->toPlainText(), "первая\nвторая");
        EXPECT_EQ(dlg->windowTitle(), "Протокол проверки");
        // Ends the modal loop; without a click the call below would keep waiting.
        dlg->btCancel->click();
    });
    ExecuteCommentMemo("Протокол проверки", lines);
}

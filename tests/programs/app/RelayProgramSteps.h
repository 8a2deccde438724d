#pragma once
// Steps the overcurrent and differential program tests share: an object file opened through
// the object menu, the protocol's two pages added from the window and printed, the object saved
// under a name, and the window closed and opened again through the module's command.

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTabWidget>

#include <string>

#include "tests/programs/app/DuzuProgramFixture.h"

/// The main window with a relay module's window of class W.
template <class W, TModuleKind Kind>
class RelayProgramTest : public DuzuProgramTest {
protected:
    W* Window() { return DuzuProgramTest::Window<W>(Kind); }

    /// The module opened by its command, then `file` opened through the object menu.
    void OpenObjectFile(QAction* command, const std::string& file) {
        command->trigger();
        ASSERT_NE(Window(), nullptr);
        fileAnswer = file;
        form->acOpenObj->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// The configuration page and the results page added from the window's pages, the module
    /// numbered `module` and the pages from `firstPage`, and the protocol printed to `pdf`.
    void AddConfigAndTestPages(W* w, int module, int firstPage, const std::string& pdf) {
        w->pageMain->setCurrentWidget(w->pageConfig);
        form->acAddReport->trigger();
        EXPECT_EQ(form->ReportModule, module);
        EXPECT_EQ(form->ReportPage, firstPage);
        w->pageMain->setCurrentWidget(w->pageTest);
        form->acAddReport->trigger();
        EXPECT_EQ(form->ReportPage, firstPage + 1);
        ASSERT_EQ(form->ReportPages.size(), 2u);
        PrintProtocol(pdf, 2);
    }

    /// "Save As" answered with `name`: the object takes `file` and the main window's caption
    /// names it after `title`.
    void SaveObjectAs(W* w, const std::string& name, const std::string& file,
                      const std::string& title) {
        fileAnswer = dir.File(name);
        form->acSaveAsObj->trigger();
        EXPECT_EQ(w->Object->FileName, dir.File(file));
        EXPECT_EQ(form->windowTitle().toStdString(),
                  "DUZU - " + title + " [" + dir.File(file) + "]");
    }

    /// The window closed without saving, its file remembered as entry `nameIndex` of the
    /// names, and the module's command run again.
    void CloseAndReopen(QAction* command, int nameIndex, const std::string& file) {
        messages.Answer(mrNo);
        ASSERT_TRUE(form->Module(Kind)->CloseModule());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form->Module(Kind), nullptr);
        EXPECT_EQ(NameObj[static_cast<size_t>(nameIndex)], dir.File(file));
        command->trigger();
    }

    /// "Save" of an imported object answered with `file`: it is written under that name, and
    /// the window closes without a question left.
    void SaveImportedAndClose(W* w, const std::string& file) {
        fileAnswer = dir.File(file);
        form->acSaveObj->trigger();
        EXPECT_EQ(w->Object->FileName, dir.File(file));
        EXPECT_TRUE(FileExists(dir.File(file)));
        messages.Answer(mrNo);
        ASSERT_TRUE(form->Module(Kind)->CloseModule());
    }
};

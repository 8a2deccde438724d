// The main window's protocol, object and calibration commands.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <memory>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/programs/app/DuzuProgramState.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnwritableFolders.h"
#include "testsys/app/MainForm.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ReportConfig.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/service/ui/CalibrationWindow.h"
#include "testsys/shell/settings/Settings.h"

namespace {

// Drives a real main window through its actions and checks the protocol, object-file and
// calibration commands by what they leave behind. Each test scripts the answers first, then
// triggers an action, and then looks at the window, the recorded dialog requests, the message
// texts and the files in a temporary folder. The comment and file dialogs are replaced by
// callbacks that read the fixture's fields at the moment they are called, so an answer can be
// changed between two triggers. Settings, Calibration, NameObj and ProtocolUnsaved are shared with
// the program, so they are set before the window is built.
class ProtocolCommands : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        Settings.AutoSave = true;         // named objects are saved without asking
        messages.SetDefaultAnswer(mrNo);  // unnamed ones are closed without saving
        SetDefaultCalibration(Calibration);
        ClearNames(NameObj);
        ProtocolUnsaved = false;
        // The window is built on the temporary folder, so the file has to be there before the
        // constructor runs.
        std::filesystem::copy_file(ExecutableFolder() + "small.chr", dir.File("small.chr"));
        form = std::make_unique<TFormMainDArorore>(dir.Path());
        form->AskComment = [this](const std::string& caption,
                                  std::optional<std::vector<std::string>>& lines) {
            commentCaption = caption;
            // An accepted dialog with no scripted comment leaves the caller's lines untouched,
            // which is how a test plays an empty memo.
            if (commentAnswer == mrOk && comment) lines = comment;
            return commentAnswer;
        };
        form->AskFileName = [this](const TFileDialogRequest& r) {
            // Each request is recorded, so the size of the list tells how often the window asked
            // for a file name.
            requests.push_back(r);
            return TFileDialogAnswer{fileAnswer, 0};
        };
        form->resize(1000, 700);
        form->show();
    }
    void TearDown() override {
        // A test may end with an unsaved protocol. The flag is dropped before the window goes.
        ProtocolUnsaved = false;
        messages.SetDefaultAnswer(mrNo);
        // The callbacks capture the fixture and use fields declared after the form. Those fields
        // are destroyed before it, so the window is released here, while they still exist.
        form.reset();
        // Events left over from the destruction run while the event loop and the scripted messages
        // still exist.
        QApplication::processEvents();
    }

    DuzuProgramState programState;  // first made, last put back
    TempDir dir;
    QtEventLoop loop;
    ScriptedMessages messages;
    std::unique_ptr<TFormMainDArorore> form;
    std::string commentCaption;
    int commentAnswer = mrOk;
    // Without a value, the dialog is accepted with an empty memo.
    std::optional<std::vector<std::string>> comment;
    std::vector<TFileDialogRequest> requests;
    // Empty stands for a cancelled file dialog.
    std::string fileAnswer;
};

}  // namespace

TEST_F(ProtocolCommands, AddingPagesFillsTheProtocolAndTheOpenPreviewFollows) {
    form->ModuleCommand(mkGeneral);
    // Set before the page is added, because the page takes its station text from the module's
    // configuration.
    form->Module(mkGeneral)->ModuleConfig()->NameStation = "ПС Южная";
    comment = std::vector<std::string>{std::string(70, 'k'), "abc"};
    form->acAddReport->trigger();
    EXPECT_EQ(commentCaption, "Протокол проверки");
    EXPECT_EQ(form->ReportModule, 1);
    EXPECT_EQ(form->ReportPage, 1);
    ASSERT_EQ(form->ReportPages.size(), 1u);
    EXPECT_TRUE(ProtocolUnsaved);
    EXPECT_TRUE(form->acViewReport->isEnabled());
    EXPECT_TRUE(form->acClearReport->isEnabled());
    // The cast is unchecked: it relies on this module's page being a TFormReportConfig. The size
    // assertion above guards the index.
    auto& page = static_cast<TFormReportConfig&>(*form->ReportPages[0]);
    EXPECT_EQ(page.rlbNameModul->Text, "(Независимый источник)");
    EXPECT_EQ(page.rlbStation->Text, FitToWidth("ПС Южная", 59));
    // Comment lines are brought to 68 characters: the 70 letters are cut by two, and "abc" gets 65
    // spaces, 3 + 65 = 68.
    EXPECT_EQ(page.rmComent->Lines,
              (std::vector<std::string>{std::string(68, 'k'), "abc" + std::string(65, ' ')}));

    form->acViewReport->trigger();
    TReportPreview* preview = form->ProtocolPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageCount(), 1);
    EXPECT_EQ(preview->stPanel[0]->text(), "100%");

    // An empty memo: the page has no comment band; the preview shows the grown protocol.
    comment.reset();
    // Moves the zoom away from 100 % so that the scale check below can show that a new page puts
    // it back.
    preview->SetZoom(TReportPreview::Zoom::WholePage);
    form->ModuleCommand(mkOvercurrent);
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportModule, 6);
    // The page number belongs to the kind of page and is no running count: this is the second page
    // added, yet the value is 13.
    EXPECT_EQ(form->ReportPage, 13);
    ASSERT_EQ(form->ReportPages.size(), 2u);
    EXPECT_FALSE(form->ReportPages[1]->rbandComent->Enabled);
    EXPECT_EQ(preview->PageCount(), 2);
    EXPECT_EQ(preview->PageNumber(), 1);
    // At 96 pixels to an inch of 25.4 mm, full size is about 3.78 pixels per mm.
    EXPECT_NEAR(preview->PixelsPerMm(), 96 / 25.4, 1e-9);  // 100 %
    form->acViewReport->trigger();                         // open: only brought to the front
    EXPECT_EQ(form->ProtocolPreview(), preview);

    // Cancel in the comment dialog adds nothing.
    ProtocolUnsaved = false;
    commentAnswer = mrCancel;
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportPages.size(), 2u);
    EXPECT_FALSE(ProtocolUnsaved);
}

TEST_F(ProtocolCommands, ClearAsksAndArchiveWindowOpensOnce) {
    form->ModuleCommand(mkDistance);
    form->acAddReport->trigger();
    form->acViewReport->trigger();
    // The answer is scripted before the trigger, because the question is asked and answered inside
    // it.
    messages.Answer(mrNo);
    form->acClearReport->trigger();
    EXPECT_EQ(messages.All().back().text, "Удаление протокола проверки. Продолжать?");
    EXPECT_EQ(form->ReportPages.size(), 1u);
    EXPECT_TRUE(ProtocolUnsaved);
    messages.Answer(mrYes);
    form->acClearReport->trigger();
    // Pending events run before the checks, since the preview that was open must be gone and its
    // pointer null.
    QApplication::processEvents();
    EXPECT_TRUE(form->ReportPages.empty());
    EXPECT_FALSE(ProtocolUnsaved);
    EXPECT_FALSE(form->acViewReport->isEnabled());
    EXPECT_FALSE(form->acClearReport->isEnabled());
    EXPECT_EQ(form->ProtocolPreview(), nullptr);

    form->acArhivReport->trigger();
    TReportPreview* archive = form->ArchivePreview();
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->windowTitle(), "Архив протоколов");
    EXPECT_TRUE(archive->acOpen->isVisible());
    // A second trigger must give the same window; comparing the pointers shows that no other one
    // was made.
    form->acArhivReport->trigger();
    EXPECT_EQ(form->ArchivePreview(), archive);
    // It stays open through a module switch.
    form->ModuleCommand(mkSynchro);
    EXPECT_EQ(form->ArchivePreview(), archive);
    EXPECT_TRUE(archive->isVisible());
}

TEST_F(ProtocolCommands, UnsavedProtocolAtExit) {
    form->ModuleCommand(mkGeneral);
    form->acAddReport->trigger();
    ASSERT_TRUE(ProtocolUnsaved);

    messages.Answer(mrCancel);
    // close() returns false when the window refuses the close event, so the result shows whether
    // the program stays.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(messages.All().back().text, "Протокол проверки не сохранен. Сохранить?");
    EXPECT_EQ(messages.All().back().buttons, mbYesNoCancel);

    // Yes, then the save dialog cancelled: the protocol would be lost, so the program stays.
    messages.Answer(mrYes);
    fileAnswer.clear();
    EXPECT_FALSE(form->close());
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Title, "Сохранить протокол");
    EXPECT_EQ(requests.back().Filter, "Quick Report file (*.QRP)|*.QRP");
    EXPECT_EQ(requests.back().DefaultExt, "QRP");
    EXPECT_TRUE(ProtocolUnsaved);
    EXPECT_TRUE(form->isVisible());

    // Yes and a file: the archive is written and the program closes.
    messages.Answer(mrYes);
    fileAnswer = dir.File("exit.QRP");
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(ProtocolUnsaved);
    TPreparedReport saved;
    // The archive is read back, so the test covers the contents of the file and not just the
    // cleared flag.
    ASSERT_EQ(LoadProtocolArchive(fileAnswer, saved), OwnFileRead::Read);
    EXPECT_EQ(saved.Pages.size(), 1u);
}

TEST_F(ProtocolCommands, ExitAnsweredNoSavesNothingAndAnExportDoesNotCountAsSaved) {
    form->ModuleCommand(mkGeneral);
    form->acAddReport->trigger();
    form->acViewReport->trigger();
    TReportPreview* preview = form->ProtocolPreview();
    // The preview has a file dialog callback of its own. Its saves therefore never reach the
    // fixture's list, which must still be empty at the end.
    preview->AskFileName = [&](const TFileDialogRequest&) {
        return TFileDialogAnswer{dir.File("export.pdf"), 1};
    };
    preview->acSave->trigger();
    ASSERT_TRUE(FileExists(dir.File("export.pdf")));
    EXPECT_TRUE(ProtocolUnsaved);
    preview->AskFileName = [&](const TFileDialogRequest&) {
        return TFileDialogAnswer{dir.File("p.QRP"), 0};
    };
    preview->acSave->trigger();
    EXPECT_FALSE(ProtocolUnsaved);

    // The archive save above cleared the flag; it is set again so that closing has something to
    // ask about.
    ProtocolUnsaved = true;
    messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(requests.empty());
}

TEST_F(ProtocolCommands, CalibrationWindowAddsTheCalibrationPage) {
    // No module is open, so there is nothing to report on until the calibration window appears.
    EXPECT_FALSE(form->acAddReport->isEnabled());
    form->acCalibrate->trigger();
    ASSERT_NE(FormCalibr, nullptr);
    EXPECT_TRUE(form->acAddReport->isEnabled());
    form->acAddReport->trigger();
    EXPECT_EQ(form->ReportModule, 8);
    EXPECT_EQ(form->ReportPage, 15);
    ASSERT_EQ(form->ReportPages.size(), 1u);
    EXPECT_EQ(form->ReportPages[0]->rlbNameRegim->Text, "\"Калибровка\"");
    FormCalibr->btCancel->click();
    // The global pointer is checked only after pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(FormCalibr, nullptr);
    EXPECT_FALSE(form->acAddReport->isEnabled());
}

TEST_F(ProtocolCommands, SaveAndSaveAsKeepTheNameTheUserKept) {
    form->ModuleCommand(mkGeneral);
    TModuleWindow* w = form->Module(mkGeneral);
    w->ModuleConfig()->NameDevice = "Реле";
    fileAnswer = dir.File("a.gnr");
    form->acSaveObj->trigger();  // no name yet: asks
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Filter, "Независимый источник (*.gnr)|*.gnr");
    EXPECT_EQ(requests[0].DefaultExt, "gnr");
    EXPECT_EQ(w->ObjectFileName(), dir.File("a.gnr"));
    EXPECT_EQ(form->windowTitle().toStdString(),
              "DUZU - Независимый источник [" + dir.File("a.gnr") + "]");
    ASSERT_TRUE(FileExists(dir.File("a.gnr")));

    form->acSaveObj->trigger();  // named: written at once
    EXPECT_EQ(requests.size(), 1u);

    // Save As onto an existing file, declined: the object keeps its name and nothing is written.
    WriteFileAtomic(dir.File("keep.gnr"), std::string("keep"));
    fileAnswer = dir.File("keep.gnr");
    messages.Answer(mrNo);
    form->acSaveAsObj->trigger();
    EXPECT_EQ(messages.All().back().text, "Файл с таким именем уже существует. Переписать?");
    EXPECT_EQ(w->ObjectFileName(), dir.File("a.gnr"));
    // A plain save after the refusal must still go to a.gnr. Had the refused name been kept, this
    // save would overwrite keep.gnr.
    form->acSaveObj->trigger();
    EXPECT_EQ(*ReadWholeFile(dir.File("keep.gnr")), Bytes({'k', 'e', 'e', 'p'}));
    messages.Answer(mrYes);
    form->acSaveAsObj->trigger();
    EXPECT_EQ(w->ObjectFileName(), dir.File("keep.gnr"));
    EXPECT_NE(*ReadWholeFile(dir.File("keep.gnr")), Bytes({'k', 'e', 'e', 'p'}));

    fileAnswer = "   ";  // a blank name does nothing
    form->acSaveAsObj->trigger();
    EXPECT_EQ(w->ObjectFileName(), dir.File("keep.gnr"));
}

TEST_F(ProtocolCommands, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    form->ModuleCommand(mkGeneral);
    TModuleWindow* w = form->Module(mkGeneral);
    std::filesystem::create_directory(dir.File("objects"));
    chmod(dir.Path().c_str(), 0755);  // the ordinary user below may look in
    const std::string path = dir.File("objects/a.gnr");
    fileAnswer = path;
    form->acSaveObj->trigger();
    // The contents after the first good save are the reference for both failures.
    const auto old = ReadWholeFile(path);
    ASSERT_TRUE(old.has_value());
    // The object now differs from its file, so a save that got through would change the bytes.
    // Without this edit the comparisons below would prove nothing.
    w->ModuleConfig()->NameDevice = "Другое реле";

    // A folder the user may not write into.
    ASSERT_EQ(chmod(dir.File("objects").c_str(), 0555), 0);
    {
        // Root is not stopped by mode bits, so the save runs under this guard, which lasts for
        // this block only.
        FilesAsOrdinaryUser user;
        form->acSaveObj->trigger();
    }
    EXPECT_EQ(messages.Texts().back(),
              "Ошибка записи данных в файл <a.gnr>!\nНет прав на запись в папку.");
    ASSERT_EQ(chmod(dir.File("objects").c_str(), 0755), 0);

    // A disk that takes no more bytes.
    {
        // The write fails because the object needs more than 64 bytes. The limit ends with the
        // block, so the last save can succeed.
        FileSizeLimit limit(64);
        form->acSaveObj->trigger();
    }
    EXPECT_EQ(messages.Texts().back(),
              "Ошибка записи данных в файл <a.gnr>!\nНедостаточно места на диске.");
    // Checked after both failures: the old bytes are intact and no temporary file remains.
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_FALSE(TemporaryLeftBeside(path));

    form->acSaveObj->trigger();  // writable again
    EXPECT_NE(ReadWholeFile(path), old);
}

TEST_F(ProtocolCommands, DistanceSaveAsRioAndOtherExtensions) {
    form->ModuleCommand(mkDistance);
    TModuleWindow* w = form->Module(mkDistance);
    fileAnswer = dir.File("x.rio");
    form->acSaveAsObj->trigger();
    EXPECT_EQ(requests.back().Filter,
              "Дистанционная защита (*.dys)|*.dys|Формат RIO (*.rio)|*.rio");
    EXPECT_EQ(requests.back().DefaultExt, "dys");
    // Saving under the RIO extension does not give the object a name; only its own format does.
    EXPECT_EQ(w->ObjectFileName(), "");
    fileAnswer = dir.File("x.txt");
    form->acSaveAsObj->trigger();
    EXPECT_EQ(w->ObjectFileName(), "");
    EXPECT_FALSE(FileExists(dir.File("x.txt")));
    // The extension is matched without regard to case, and the name is kept as typed.
    fileAnswer = dir.File("x.DYS");
    form->acSaveAsObj->trigger();
    EXPECT_EQ(w->ObjectFileName(), dir.File("x.DYS"));
}

TEST_F(ProtocolCommands, NewAndOpenReopenTheModuleAsTheModuleCommandDoes) {
    form->ModuleCommand(mkMRZC05L);
    // A mark to recognise the saved object by when it is opened again below.
    form->Module(mkMRZC05L)->ModuleConfig()->NameStation = "ПС 1";
    fileAnswer = dir.File("r.mrl");
    form->acSaveAsObj->trigger();
    EXPECT_EQ(requests.back().Filter, "МРЗС-05Л (*.mrl)|*.mrl");

    form->acNewObj->trigger();
    // The command reopens the module, so the window is fetched again and no earlier pointer is
    // used.
    TModuleWindow* fresh = form->Module(mkMRZC05L);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->ObjectFileName(), "");
    EXPECT_TRUE(form->miMRZC_05L->isChecked());
    EXPECT_TRUE(form->acSaveObj->isEnabled());
    // The new object has no name, but the table still holds the last file of this module.
    EXPECT_EQ(NameObj[12], dir.File("r.mrl"));

    form->acOpenObj->trigger();
    TModuleWindow* opened = form->Module(mkMRZC05L);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->ObjectFileName(), dir.File("r.mrl"));
    // The object in between was new, so this text can only have come from the file.
    EXPECT_EQ(opened->ModuleConfig()->NameStation, "ПС 1");
    EXPECT_TRUE(form->miMRZC_05L->isChecked());

    // The reopened window carries the close notification: closing it unticks and disables.
    opened->CloseModule();
    QApplication::processEvents();
    EXPECT_FALSE(form->miMRZC_05L->isChecked());
    EXPECT_FALSE(form->acSaveObj->isEnabled());
}

TEST_F(ProtocolCommands, OpenWithABlankNameOrAVetoKeepsTheWindow) {
    // With automatic saving off, a changed object raises the save question, which the test can
    // then cancel.
    Settings.AutoSave = false;
    form->ModuleCommand(mkOvercurrent);
    TModuleWindow* w = form->Module(mkOvercurrent);
    w->ModuleConfig()->NameFider = "изменено";
    fileAnswer = "  ";
    form->acOpenObj->trigger();
    EXPECT_EQ(requests.back().Filter, "Токовая защита (*.ovc)|*.ovc|Формат RIO (*.rio)|*.rio");
    EXPECT_EQ(form->Module(mkOvercurrent), w);
    // A blank name ends the command before the question about the changed object comes up.
    EXPECT_EQ(messages.Count(), 0u);

    fileAnswer = dir.File("o.ovc");
    messages.Answer(mrCancel);  // the module's save question
    form->acOpenObj->trigger();
    // The same pointer means the window was neither closed nor reopened.
    EXPECT_EQ(form->Module(mkOvercurrent), w);
    messages.Answer(mrCancel);
    form->acNewObj->trigger();
    EXPECT_EQ(form->Module(mkOvercurrent), w);
    EXPECT_TRUE(form->miOvercurrent->isChecked());

    // Distance: a RIO file without an importer keeps the window.
    messages.SetDefaultAnswer(mrNo);
    form->ModuleCommand(mkDistance);
    TModuleWindow* d = form->Module(mkDistance);
    fileAnswer = dir.File("dev.rio");
    form->acOpenObj->trigger();
    EXPECT_EQ(form->Module(mkDistance), d);
}

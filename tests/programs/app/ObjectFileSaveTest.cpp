// A save that fails, whatever the command (Save, Save As, the close question's save, the
// protocol's save at exit and in the protocol windows), leaves everything on the file it had:
// the object's file name, the captions, the next Save, the close question and the names file
// name only a file that was written.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "testsys/app/ModuleTable.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/settings/Settings.h"

namespace {

using FailedSave = DuzuProgramTest;

/// Smaller than any file the program writes: every write fails as on a full disk.
constexpr size_t kFullDisk = 64;
constexpr const char* kDiskFull = "\nНедостаточно места на диске.";

}  // namespace

TEST_F(FailedSave, EveryModulesObjectStaysOnTheFileItHad) {
    for (int k = 0; k < mkModuleCount; ++k) {
        const auto kind = static_cast<TModuleKind>(k);
        SCOPED_TRACE(ModuleInfo(kind).Name);
        TModuleWindow* w = OpenSavedAs(kind, "src" + std::to_string(k));
        ASSERT_NE(w, nullptr);
        const std::string ext = "." + w->ObjectFiles().DefaultExt;
        const std::string src = w->ObjectFileName();
        ASSERT_TRUE(FileExists(src));
        const QString caption = form->windowTitle();
        ASSERT_NE(caption.indexOf(QString::fromStdString(src)), -1) << caption.toStdString();

        const std::string full = dir.File("full" + std::to_string(k) + ext);
        const auto failedWrite = [&](QAction* command) {
            messages.Clear();
            fileAnswer = full;
            {
                FileSizeLimit limit(kFullDisk);
                command->trigger();
            }
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
            const std::string said = messages.Texts()[0];
            EXPECT_EQ(said.substr(said.size() - std::string(kDiskFull).size()), kDiskFull) << said;
            EXPECT_EQ(w->ObjectFileName(), src);
            EXPECT_EQ(form->windowTitle(), caption);
            EXPECT_FALSE(FileExists(full));
            EXPECT_FALSE(FileExists(w->WrittenFileName(full)));
        };
        failedWrite(form->acSaveAsObj);
        failedWrite(form->acSaveObj);

        // The next Save writes the file the object had, without asking for a name.
        std::filesystem::remove(src);
        const size_t asked = requests.size();
        messages.Clear();
        form->acSaveObj->trigger();
        EXPECT_EQ(requests.size(), asked);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_TRUE(FileExists(src));

        // The close question's save of a change fails too: the window stays on its file.
        w->ModuleConfig()->NameFider = "изменено";
        {
            FileSizeLimit limit(kFullDisk);
            EXPECT_FALSE(CloseModule(kind, mrYes));
        }
        ASSERT_EQ(form->Module(kind), w);
        EXPECT_EQ(w->ObjectFileName(), src);
        // Closed without saving, the names file keeps the file that was written.
        ASSERT_TRUE(CloseModule(kind, mrNo));
        EXPECT_EQ(NameObj[size_t(ModuleInfo(kind).NameIndex)], src);
    }
}

TEST_F(FailedSave, TheProtocolStaysUnsavedAndItsFilesAsTheyWere) {
    form->ModuleCommand(mkGeneral);
    form->acAddReport->trigger();
    ASSERT_TRUE(ProtocolUnsaved);
    WriteFileAtomic(dir.File("old.QRP"), std::string("old"));
    const Bytes old = *ReadWholeFile(dir.File("old.QRP"));

    // The exit's save: the program stays and asks again.
    messages.Clear();
    messages.Answer(mrYes);
    fileAnswer = dir.File("old.QRP");
    {
        FileSizeLimit limit(kFullDisk);
        EXPECT_FALSE(form->close());
    }
    ASSERT_EQ(messages.Count(), 2u);  // the question, then why the write failed
    EXPECT_EQ(messages.Texts()[1].substr(messages.Texts()[1].size() - std::strlen(kDiskFull)),
              kDiskFull);
    EXPECT_TRUE(ProtocolUnsaved);
    EXPECT_EQ(*ReadWholeFile(dir.File("old.QRP")), old);

    // The protocol window's save and the archive window's save.
    form->acViewReport->trigger();
    TReportPreview* preview = form->ProtocolPreview();
    ASSERT_NE(preview, nullptr);
    preview->AskFileName = [&](const TFileDialogRequest&) {
        return TFileDialogAnswer{dir.File("old.QRP"), 0};
    };
    {
        FileSizeLimit limit(kFullDisk);
        preview->acSave->trigger();
    }
    EXPECT_TRUE(ProtocolUnsaved);
    EXPECT_EQ(*ReadWholeFile(dir.File("old.QRP")), old);
    preview->AskFileName = [&](const TFileDialogRequest&) {
        return TFileDialogAnswer{dir.File("p.QRP"), 0};
    };
    preview->acSave->trigger();
    ASSERT_FALSE(ProtocolUnsaved);

    form->acArhivReport->trigger();
    TReportPreview* archive = form->ArchivePreview();
    ASSERT_NE(archive, nullptr);
    archive->AskFileName = [&](const TFileDialogRequest&) {
        return TFileDialogAnswer{dir.File("p.QRP"), 0};
    };
    archive->acOpen->trigger();
    const QString title = archive->windowTitle();
    archive->AskFileName = [&](const TFileDialogRequest&) {
        return TFileDialogAnswer{dir.File("old.QRP"), 0};
    };
    messages.Clear();
    {
        FileSizeLimit limit(kFullDisk);
        archive->acSave->trigger();
    }
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(*ReadWholeFile(dir.File("old.QRP")), old);
    EXPECT_EQ(archive->windowTitle(), title);
    EXPECT_FALSE(ProtocolUnsaved);
}

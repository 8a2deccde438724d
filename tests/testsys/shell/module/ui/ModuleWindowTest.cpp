// The saving every module window shares: Save, Save As and the close question never replace a
// file the user did not choose, and a "Yes" that did not save keeps the window open.

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// A module whose writer gives every name its own extension (as the differential and
/// synchronizer writers do) and which imports RIO files.
class FakeModule : public QWidget, public TModuleWindow {
public:
    // The file the module believes it is on; empty for a new object.
    std::string Name;
    bool RioAsksForName = false;
    // Names of successful writes only, with the extension the writer gave them.
    std::vector<std::string> Written;
    bool WriteFails = false;  // every write fails as on a full disk

    QWidget* ModuleWidget() override { return this; }
    TConfigGeneral* ModuleConfig() override { return nullptr; }
    TModuleFiles ObjectFiles() const override {
        TModuleFiles f = TModuleFiles::Plain("Модуль", "obj");
        f.RioAsksForName = RioAsksForName;
        return f;
    }
    std::string ObjectFileName() const override { return Name; }
    // Turns "b.rio" into "b.obj", so the file replaced can differ from the one the user named.
    // Overwrite questions have to be about this result.
    std::string WrittenFileName(const std::string& n) const override {
        return ChangeFileExt(n, ".obj");
    }
    // Takes the new name before it can fail, as a careless writer would. The shared saving code
    // therefore has to put the old name back, which AFailedWriteLeavesTheObjectOnItsFile checks.
    bool WriteObject(const std::string& n) override {
        Name = WrittenFileName(n);
        if (WriteFails) return false;
        Written.push_back(Name);
        // The content "new" lets a test tell a replaced file from one prepared with "old".
        WriteFileAtomic(Name, std::string("new"));
        return true;
    }
    void SetObjectFileName(const std::string& n) override { Name = n; }
    void SetMainCaption() override {}
    int ReportPageCode() const override { return 1; }
    void AddReport(TReportComment, TReportPages&) override {}
    void ConfigureGraphics(QWidget*) override {}
    bool CloseQuery() { return ModuleCloseQuery(); }
};

// Settings and ModuleHost are shared by the whole program, so every test starts by resetting them.
// The file dialog is replaced by a hook that returns `answer`, and questions are answered from
// `messages`.
class ModuleSaving : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        Settings.AutoSave = false;
        ModuleHost = {};
        ModuleHost.AskFileName = [this](const TFileDialogRequest& r) {
            // Recorded so that a test can check both what the dialog offered and that no dialog
            // was opened.
            requests.push_back(r);
            return TFileDialogAnswer{answer, 0};
        };
        ModuleHost.RefuseModuleChange = [this] { ++refused; };
    }
    // The hooks capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override { ModuleHost = {}; }
    // A file that cannot be read gives the same empty string as an empty one.
    std::string Content(const std::string& f) {
        const auto b = ReadWholeFile(f);
        return b ? std::string(b->begin(), b->end()) : std::string();
    }

    TempDir dir;
    ScriptedMessages messages;
    FakeModule module;
    std::vector<TFileDialogRequest> requests;
    // What the next file dialogs return; an empty or blank name counts as a cancelled dialog.
    std::string answer;
    int refused = 0;
};

}  // namespace

TEST_F(ModuleSaving, SaveOfAnImportAsksBeforeReplacingTheOwnFileBesideIt) {
    module.Name = dir.File("dev.rio");
    WriteFileAtomic(dir.File("dev.obj"), std::string("old"));
    // The import "dev.rio" would be written to "dev.obj", which exists and is not the object's
    // current file, so the question comes up. No must leave both the file and the name alone.
    messages.Answer(mrNo);
    EXPECT_FALSE(module.SaveObject());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kOverwriteText});
    EXPECT_EQ(Content(dir.File("dev.obj")), "old");
    EXPECT_EQ(module.Name, dir.File("dev.rio"));
    messages.Answer(mrYes);
    EXPECT_TRUE(module.SaveObject());
    EXPECT_EQ(Content(dir.File("dev.obj")), "new");
    EXPECT_EQ(module.Name, dir.File("dev.obj"));
    // The object's own file is written again without a question.
    messages.Clear();
    EXPECT_TRUE(module.SaveObject());
    // The name is now "dev.obj" itself, so the target is the object's own file. No dialog was
    // opened so far because RioAsksForName is false.
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_TRUE(requests.empty());

    // Where an import asks for a name, the dialog offers the own file and the same rule holds.
    module.RioAsksForName = true;
    module.Name = dir.File("dev.rio");
    answer = dir.File("dev.obj");
    // Choosing the offered name in the dialog is not consent to replace the file: "dev.obj" exists
    // from the save above and is asked about again.
    messages.Answer(mrNo);
    EXPECT_FALSE(module.SaveObject());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].InitialName, dir.File("dev.obj"));
    EXPECT_EQ(requests[0].Filter, "Модуль (*.obj)|*.obj");
    EXPECT_EQ(module.Name, dir.File("dev.rio"));
}

TEST_F(ModuleSaving, SaveAsAlwaysAsksBeforeReplacingAndNoKeepsTheName) {
    module.Name = dir.File("a.obj");
    WriteFileAtomic(dir.File("b.obj"), std::string("old"));
    answer = dir.File("b.obj");
    messages.Answer(mrNo);
    EXPECT_FALSE(module.SaveObjectAs());
    EXPECT_EQ(module.Name, dir.File("a.obj"));
    EXPECT_EQ(Content(dir.File("b.obj")), "old");
    // The name the writer really writes is the one asked about.
    answer = dir.File("b.rio");
    // "b.rio" does not exist, but the writer turns it into "b.obj", which does. That makes the
    // second question after the refused one.
    messages.Answer(mrYes);
    EXPECT_TRUE(module.SaveObjectAs());
    EXPECT_EQ(module.Written.back(), dir.File("b.obj"));
    EXPECT_EQ(messages.Count(), 2u);
    // A blank name ends the command before anything is written, so Written still holds the one
    // save from above.
    answer = "  ";
    EXPECT_FALSE(module.SaveObjectAs());
    EXPECT_EQ(module.Written.size(), 1u);
}

TEST_F(ModuleSaving, CloseQuestionSavesOrKeepsTheWindow) {
    // One way of closing the window. `answers` must list exactly as many replies as questions are
    // expected, because its size is compared with the number of messages.
    struct Case {
        const char* what;
        std::string name;
        bool autoSave;
        std::vector<int> answers;  // the question, then what follows
        std::string dialogAnswer;
        bool closes;
        bool written;
    };
    const std::string named = dir.File("m.obj");
    // The rows share one folder: "m.obj" written by "yes, named" already exists at "auto-save",
    // yet raises no question since it is the object's own file. Auto-save skips the close question
    // for such a file but not for an import.
    const std::vector<Case> cases = {
        {"no", "", false, {mrNo}, "", true, false},
        {"cancel", named, false, {mrCancel}, "", false, false},
        {"yes, named", named, false, {mrYes}, "", true, true},
        {"yes, dialog", "", false, {mrYes}, dir.File("n.obj"), true, true},
        {"yes, dialog cancelled", "", false, {mrYes}, "", false, false},
        {"auto-save", named, true, {}, "", true, true},
        {"auto-save of an import asks", dir.File("i.rio"), true, {mrNo}, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        module.Name = c.name;
        // Module, messages and counter serve all rows, so each row clears what the previous one
        // left.
        module.Written.clear();
        Settings.AutoSave = c.autoSave;
        answer = c.dialogAnswer;
        messages.Clear();
        for (int a : c.answers) messages.Answer(a);
        refused = 0;
        EXPECT_EQ(module.CloseQuery(), c.closes);
        // The host is told of a refusal exactly once when the window stays, and not at all when it
        // closes.
        EXPECT_EQ(refused, c.closes ? 0 : 1);
        EXPECT_EQ(module.Written.empty(), !c.written);
        EXPECT_EQ(messages.Count(), c.answers.size());
    }
    // Messages are cleared per row, so this is the question of the last row alone.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Сохранить изменения в объекте: i.rio?"});
}

TEST_F(ModuleSaving, AFailedWriteLeavesTheObjectOnItsFile) {
    // Every command that writes: the object keeps the name it had.
    const struct {
        const char* what;
        std::string name;
        std::string dialogAnswer;
        std::function<bool(FakeModule&)> command;
    } cases[] = {
        {"save", dir.File("a.obj"), "", [](FakeModule& m) { return m.SaveObject(); }},
        {"save of a new object", "", dir.File("b.obj"),
         [](FakeModule& m) { return m.SaveObject(); }},
        {"save of an import", dir.File("i.rio"), dir.File("b.obj"),
         [](FakeModule& m) { return m.SaveObject(); }},
        {"save as", dir.File("a.obj"), dir.File("b.rio"),
         [](FakeModule& m) { return m.SaveObjectAs(); }},
        {"close question", dir.File("a.obj"), "", [](FakeModule& m) { return m.CloseQuery(); }},
        {"close question of a new object", "", dir.File("b.obj"),
         [](FakeModule& m) { return m.CloseQuery(); }},
    };
    module.WriteFails = true;
    // Sends the import row through the dialog, which answers "b.obj".
    module.RioAsksForName = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        module.Name = c.name;
        answer = c.dialogAnswer;
        // Every question is agreed to, so the failing write is the only thing left that can stop a
        // command.
        messages.SetDefaultAnswer(mrYes);
        refused = 0;
        EXPECT_FALSE(c.command(module));
        // The writer had already changed Name: "save as" from "a.obj" with the answer "b.rio"
        // leaves "b.obj" there until the caller restores it.
        EXPECT_EQ(module.Name, c.name);
        EXPECT_FALSE(FileExists(dir.File("b.obj")));
        // A close that asked for the save stays refused.
        EXPECT_EQ(refused, std::string(c.what).starts_with("close") ? 1 : 0);
    }
}

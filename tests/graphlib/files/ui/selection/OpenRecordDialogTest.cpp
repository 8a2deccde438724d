// The record open dialog and the comment editor, run modally under the offscreen platform.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "graphlib/files/RecordComment.h"
#include "graphlib/files/ui/CommentDialog.h"
#include "graphlib/files/ui/OpenRecordDialog.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/files/ui/selection/SelectionTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

std::string ReadText(const std::string& path) {
    const auto data = ReadWholeFile(path);
    // A missing file gives a marker text and not an empty string, so a comparison can tell it from
    // a file that exists but is empty.
    return data ? std::string(data->begin(), data->end()) : std::string("<missing>");
}

QStringList Texts(QListWidget& list) {
    QStringList t;
    for (int i = 0; i < list.count(); ++i) t << list.item(i)->text();
    return t;
}

void ClickItem(QListWidget& list, int row) {
    // The item's rectangle is given in viewport coordinates, so the click has to go to the
    // viewport and not to the list widget around it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(row)).center());
}

/// The item of a folder list whose text (without the indent) is `name`.
QListWidgetItem* FolderItem(QListWidget& list, const QString& name) {
    // Folder names are indented by their depth, so the text is trimmed before comparing. A name
    // that is not found is recorded as a failure and gives null, which the caller must check
    // before using it.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text().trimmed() == name) return list.item(i);
    ADD_FAILURE() << name.toStdString();
    return nullptr;
}

class OpenRecordDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFolder_ = RecordFolder;
        // The two COMTRADE files differ in year and in the case of their extension, and only the
        // older one has a comment. X.FA2 belongs to another format, and inner.cfg can be seen only
        // from the subfolder.
        WriteFileAtomic(dir.File("st1_2012-03-05_14-07-09_250.cfg"), std::string("a\n"));
        WriteFileAtomic(dir.File("st1_2013-03-05_14-07-09_250.CFG"), std::string("a\n"));
        WriteFileAtomic(dir.File("X.FA2"), std::string("a\n"));
        // The comment is stored in Windows-1251, one byte per letter, with CR LF line ends. The
        // tests expect it in the memo as Unicode text with plain line feeds.
        WriteFileAtomic(
            dir.File("st1_2012-03-05_14-07-09_250.cmt"),
            std::string("\xCA\xE7 \xED\xE0 \xEB\xE8\xED\xE8\xE8\r\n\xF4\xE0\xE7\xE0 A\r\n"));
        std::filesystem::create_directory(dir.File("sub"));
        WriteFileAtomic(dir.File("sub/inner.cfg"), std::string("a\n"));
        RecordFolder = dir.Path();
    }
    // The dialogs change the program-wide folder as the user moves about, so the former value is
    // put back after every test.
    void TearDown() override { RecordFolder = savedFolder_; }

    TempDir dir;
    ScriptedMessages messages;

private:
    std::string savedFolder_;
};

}  // namespace

TEST_F(OpenRecordDialogTest, ListsTheFormatsFilesNewestFirstAndGivesTheChosenOne) {
    std::string name = "untouched";
    // The filter index counts from 1, so 2 stands for the second entry, COMTRADE. The combo box
    // counts from 0, which is why its row 5 comes back as 6 below.
    int index = 2;
    WhenOpen<TFormOpenFileCmt>([&](TFormOpenFileCmt& f) {
        EXPECT_EQ(f.size(), QSize(738, 331));
        auto* filter = Find<QComboBox>(f, "cbFilterFile");
        EXPECT_EQ(filter->count(), 6);
        EXPECT_EQ(filter->currentText(), "Формат COMTRADE (*.CFG, *.DAT)");
        auto& files = *Find<QListWidget>(f, "lbFiles");
        // As on disk (the case is part of a name), newest first.
        EXPECT_EQ(Texts(files), (QStringList{"st1_2013-03-05_14-07-09_250.CFG",
                                             "st1_2012-03-05_14-07-09_250.cfg"}));
        filter->setCurrentIndex(5);  // all formats
        EXPECT_EQ(files.count(), 3);
        EXPECT_TRUE(Texts(files).contains("X.FA2"));
        EXPECT_TRUE(Find<QCheckBox>(f, "cbVisibleCmt")->isChecked());
        // The row is looked up by name because the test does not fix where a file without a date
        // in its name is sorted.
        ClickItem(files, Texts(files).indexOf("X.FA2"));
        EXPECT_EQ(Find<QLineEdit>(f, "edFileName")->text(), "X.FA2");
        EXPECT_EQ(Find<QLineEdit>(f, "edNameAvar")->text(), "X.FA2");
        QTest::mouseDClick(files.viewport(), Qt::LeftButton, {},
                           files.visualItemRect(files.currentItem()).center());
        EXPECT_FALSE(f.isVisible());  // a double click confirms
    });
    EXPECT_EQ(ExecuteOpenRecordDialog(name, RecordOpenFilter(), index), mrOk);
    EXPECT_EQ(name, dir.File("X.FA2"));
    EXPECT_EQ(index, 6);

    WhenOpen<TFormOpenFileCmt>([&](TFormOpenFileCmt& f) {
        ClickItem(*Find<QListWidget>(f, "lbFiles"), 0);
        Click(f, "btCancel");
    });
    name = "untouched";
    // A file was clicked before Cancel, yet neither the name nor the index passed in is changed.
    EXPECT_EQ(ExecuteOpenRecordDialog(name, RecordOpenFilter(), index), mrCancel);
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(index, 6);

    WhenOpen<TFormOpenFileCmt>([&](TFormOpenFileCmt& f) { Click(f, "btOk"); });
    EXPECT_EQ(ExecuteOpenRecordDialog(name, RecordOpenFilter(), index), mrOk);
    // OK without a choice still gives mrOk and empties the name, so callers must check the name
    // and not only the result.
    EXPECT_EQ(name, "");  // nothing chosen
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(OpenRecordDialogTest, CommentPaneShowsAndWritesTheChosenRecordsComment) {
    const std::string cmt = dir.File("st1_2012-03-05_14-07-09_250.cmt");
    const std::string old = ReadText(cmt);
    WhenOpen<TFormOpenFileCmt>([&](TFormOpenFileCmt& f) {
        auto& files = *Find<QListWidget>(f, "lbFiles");
        auto& memo = *Find<QPlainTextEdit>(f, "mmComent");
        auto& visible = *Find<QCheckBox>(f, "cbVisibleCmt");
        // Row 1 is the older record, the one with a comment, because the newest file comes first.
        ClickItem(files, 1);
        EXPECT_EQ(memo.toPlainText(), "Кз на линии\nфаза A");
        GrabToPng(f, "open_record_comment.png");

        ClickItem(files, 0);  // no comment file: the memo empties
        EXPECT_EQ(memo.toPlainText(), "");
        Click(f, "btWriteCmt");  // an empty memo writes nothing
        EXPECT_FALSE(FileExists(dir.File("st1_2013-03-05_14-07-09_250.cmt")));
        memo.setPlainText("новый");
        Click(f, "btWriteCmt");
        // The new file holds one byte per letter, and a line end is added after the last line
        // although none was typed.
        EXPECT_EQ(ReadText(dir.File("st1_2013-03-05_14-07-09_250.cmt")),
                  "\xED\xEE\xE2\xFB\xE9\r\n");

        ClickItem(files, 1);
        visible.click();  // off: emptied and disabled
        EXPECT_EQ(memo.toPlainText(), "");
        EXPECT_FALSE(memo.isEnabled());
        EXPECT_FALSE(Find<QPushButton>(f, "btWriteCmt")->isEnabled());
        // Leaving the record and coming back would load its comment again if the check box were
        // not respected on every change of row.
        ClickItem(files, 0);
        ClickItem(files, 1);
        EXPECT_EQ(memo.toPlainText(), "");  // not shown while off
        visible.click();                    // on: loaded again
        EXPECT_EQ(memo.toPlainText(), "Кз на линии\nфаза A");
        EXPECT_TRUE(memo.isEnabled());

        // The stored comment exists this time, so writing the emptied memo would destroy it. The
        // comparison after the dialog has closed shows that the file is untouched.
        memo.clear();
        Click(f, "btWriteCmt");
        Click(f, "btCancel");
    });
    std::string name;
    int index = 2;
    ExecuteOpenRecordDialog(name, RecordOpenFilter(), index);
    EXPECT_EQ(ReadText(cmt), old);  // an emptied memo never empties the stored comment
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(OpenRecordDialogTest, FolderListMovesAndIsKeptForTheNextDialog) {
    WhenOpen<TFormOpenFileCmt>([&](TFormOpenFileCmt& f) {
        auto& folders = *Find<QListWidget>(f, "dolDirectories");
        auto& files = *Find<QListWidget>(f, "lbFiles");
        EXPECT_EQ(f.Folder(), dir.Path());
        QListWidgetItem* sub = FolderItem(folders, "sub");
        ASSERT_NE(sub, nullptr);
        // The signal is emitted directly because the platform style decides whether a single or a
        // double click activates an item.
        emit folders.itemActivated(sub);
        EXPECT_EQ(f.Folder(), dir.File("sub/"));
        EXPECT_EQ(Texts(files), QStringList{"inner.cfg"});
        EXPECT_EQ(RecordFolder, dir.File("sub/"));
        // The file is chosen here and the folder is changed afterwards, which separates the chosen
        // record from the folder on display.
        ClickItem(files, 0);
        // The closing slash is cut off first, or the last section would be empty: "/tmp/ab/" gives
        // "ab".
        const QString parent = QString::fromStdString(dir.Path()).chopped(1).section('/', -1);
        emit folders.itemActivated(FolderItem(folders, parent));
        EXPECT_EQ(f.Folder(), dir.Path());
        EXPECT_EQ(files.count(), 2);
        Click(f, "btOk");  // the file chosen in the other folder
    });
    std::string name;
    int index = 2;
    EXPECT_EQ(ExecuteOpenRecordDialog(name, RecordOpenFilter(), index), mrOk);
    // The name keeps the folder in which the file was clicked, while RecordFolder follows the
    // folder shown last.
    EXPECT_EQ(name, dir.File("sub/inner.cfg"));
    EXPECT_EQ(RecordFolder, dir.Path());
}

TEST_F(OpenRecordDialogTest, UnreadableDriveIsReported) {
    WhenOpen<TFormOpenFileCmt>([&](TFormOpenFileCmt& f) {
        auto* drives = Find<QComboBox>(f, "dcbDrives");
        EXPECT_GE(drives->count(), 1);
        // The added entry points to a folder that was never created, which stands for a drive
        // without a medium.
        drives->addItem("gone", QString::fromStdString(dir.File("gone")));
        // The slot is called directly with the new entry's index. When the folder cannot be
        // opened, the dialog keeps its old folder and sets the combo box back from the failed
        // entry.
        f.dcbDrivesChange(drives->count() - 1);
        EXPECT_EQ(f.Folder(), dir.Path());
        EXPECT_NE(drives->currentText(), "gone");
    });
    std::string name;
    int index = 1;
    ExecuteOpenRecordDialog(name, RecordOpenFilter(), index);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Диск недоступный!"});
}

TEST_F(OpenRecordDialogTest, CommentEditorWritesOnlyAConfirmedNonEmptyComment) {
    const std::string cmt = dir.File("st1_2012-03-05_14-07-09_250.cmt");
    const std::string old = ReadText(cmt);
    struct Run {
        const char* button;
        QString text;
        std::string expected;  // the file afterwards
    };
    // The order matters: the first two runs need the original comment still on disk, and the third
    // one replaces it. In its text the empty middle line survives as a CR LF of its own.
    const Run runs[] = {
        {"btOk", "", old},                     // emptied: kept
        {"btCancel", "другой", old},           // cancelled: kept
        {"btOk", "A\n\nB", "A\r\n\r\nB\r\n"},  // confirmed: replaced
    };
    for (const Run& run : runs) {
        WhenOpen<TFormComent>([&](TFormComent& f) {
            EXPECT_EQ(f.windowTitle(), "Комментарий: запись 1");
            EXPECT_EQ(f.size(), QSize(378, 293));
            // True for the first run alone. It checks that the stored comment was loaded before
            // the test overwrites the memo.
            if (run.expected == old && std::string(run.button) == "btOk")
                EXPECT_EQ(f.Memo()->toPlainText(), "Кз на линии\nфаза A");
            f.Memo()->setPlainText(run.text);
            if (std::string(run.button) == "btOk") GrabToPng(f, "comment_dialog.png");
            Click(f, run.button);
        });
        ExecuteCommentDialog(cmt, "Комментарий: запись 1");
        EXPECT_EQ(ReadText(cmt), run.expected) << run.button;
    }

    // A comment file that does not exist yet opens as an empty memo without a message, and
    // confirming creates it.
    const std::string fresh = dir.File("new.cmt");
    WhenOpen<TFormComent>([&](TFormComent& f) {
        EXPECT_EQ(f.Memo()->toPlainText(), "");
        f.Memo()->setPlainText("x");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteCommentDialog(fresh, "c"), mrOk);
    EXPECT_EQ(ReadText(fresh), "x\r\n");
    EXPECT_EQ(messages.Count(), 0u);
}

// The signal-selection dialog, run modally under the offscreen platform on fixture records.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/files/ui/OpenRecordDialog.h"
#include "graphlib/files/ui/SignalsDialog.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/files/ui/selection/SelectionTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

/// A fixture record whose modification time says the opposite of the stamp in its name.
void WriteRecord(const TempDir& dir, const std::string& name, const std::string& channels,
                 time_t mtime) {
    WriteFixtureRecord(dir.File(name), channels);
    // utimensat takes the access time first and the modification time second; both get the same
    // value, with zero nanoseconds.
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    // ASSERT_EQ leaves just this helper on failure, so the calling test still runs on, with the
    // file dated at its creation.
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File(name).c_str(), times, 0), 0);
}

/// Presses the mouse on a cell of the grid, as the user does.
void PressCell(QTableWidget& grid, int row, int column) {
    // visualItemRect gives viewport coordinates, which is why the click goes to the viewport and
    // not to the grid itself. The cell needs an item and must be scrolled into view.
    const QRect r = grid.visualItemRect(grid.item(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
}

/// Types a text into a cell through the cell editor, leaving the editor open.
void TypeIntoCell(QTableWidget& grid, int row, int column, const QString& text) {
    grid.setCurrentCell(row, column);
    grid.editItem(grid.item(row, column));
    // The open editor is a child widget of the viewport. No Enter is sent after typing, so the
    // text stays in the editor and has not reached the cell's item yet.
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting the old text makes the typed keys replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

/// A header read from a fixture record in dir.
void ReadHeader(FixtureHead& head, const TempDir& dir, const std::string& name,
                const std::string& channels) {
    WriteFixtureRecord(dir.File(name), channels);
    // ReadHead takes no arguments, so the folder and the file name have to be set before the call.
    head.Folder = dir.Path();
    head.FileName = name;
    head.ReadHead();
}

/// The pixel of a widget's grab at a point of one of its children.
QRgb PixelAt(QWidget& form, QWidget& child, QPoint p) {
    // The grab covers the whole form, so the child's point is mapped into form coordinates first.
    // Each call renders the form again and therefore sees its current state.
    return form.grab().toImage().pixel(child.mapTo(&form, p));
}

// Running the dialog changes the program-wide ConfigGraph and RecordFolder. The fixture copies
// both before a test and puts them back afterwards, also when an ASSERT ended the test early, so
// the tests do not depend on their order.
class SignalsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ConfigGraph;
        savedFolder_ = RecordFolder;
    }
    void TearDown() override {
        ConfigGraph = saved_;
        RecordFolder = savedFolder_;
    }

private:
    TConfigGraph saved_;
    std::string savedFolder_;
};

}  // namespace

TEST_F(SignalsDialogTest, ChoosingARecordAndItsSignalsFillsTheFormatsHeaderAndItsChannelFile) {
    ScriptedMessages messages;
    TempDir dir;
    FormatHeads heads;
    // The name of a is older (2011) but its file time is newer (1700000000 against 1000000000 for
    // b). Sorting by file time would put a first; the list below expects b first, which proves
    // that the stamp in the name decides.
    WriteRecord(dir, "a_2011-12-31_23-59-59_0.cfg", "Ia\nIb\n", 1700000000);
    WriteRecord(dir, "b_2012-01-01_00-00-00_0.cfg", "Ua\nUb\nUc\n3U0\n", 1000000000);
    // Another format's file in the same folder: the list must leave it out, hence the count of 2
    // below.
    WriteRecord(dir, "fault.TGR", "x\n", 1000000000);
    // Formats count from 0 and filter entries from 1, so format 1 is expected to open the file
    // dialog at entry 2.
    ConfigGraph.RecordFormat = 1;
    ConfigGraph.AllFormats = false;
    RecordFolder = dir.Path();

    // This merely queues the steps; they run inside the modal loop of ExecuteSignalsDialog below.
    // The call has to come first, because ExecuteSignalsDialog does not return until the dialog is
    // closed.
    WhenOpen<TFormData>([&](TFormData& f) {
        EXPECT_EQ(f.windowTitle(), "Выбор сигнала");
        EXPECT_EQ(f.size(), QSize(713, 530));
        EXPECT_TRUE(Find<QPushButton>(f, "btFile")->isEnabled());
        EXPECT_EQ(f.Grid()->rowCount(), 0);
        const QStringList headers = {"",          "",        "Наименование",
                                     "№ подокна", "Масштаб", "Коррекция времени"};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(f.Grid()->horizontalHeaderItem(c)->text(), headers[c]);

        // Queued before btFile is clicked for the same reason: that click opens the nested dialog
        // and returns once it is closed.
        WhenOpen<TFormOpenFileCmt>([&](TFormOpenFileCmt& open) {
            EXPECT_EQ(open.windowTitle(), "Открыть файл");
            EXPECT_EQ(open.ResultIndex(), 2);  // COMTRADE, the format last used
            auto* files = Find<QListWidget>(open, "lbFiles");
            ASSERT_EQ(files->count(), 2);
            EXPECT_EQ(files->item(0)->text(), "b_2012-01-01_00-00-00_0.cfg");  // newest first
            EXPECT_EQ(files->item(1)->text(), "a_2011-12-31_23-59-59_0.cfg");
            GrabToPng(open, "open_record_dialog.png");
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                              files->visualItemRect(files->item(0)).center());
            Click(open, "btOk");
        });
        Click(f, "btFile");

        EXPECT_EQ(Find<QLineEdit>(f, "edFile")->text(), "b_2012-01-01_00-00-00_0.cfg");
        QTableWidget& grid = *f.Grid();
        // A failed ASSERT here returns from the lambda alone; WhenOpen then closes the dialog, so
        // the test cannot hang.
        ASSERT_EQ(grid.rowCount(), 4);
        EXPECT_EQ(grid.item(3, scName)->text(), "3U0");
        // A channel without stored settings gets its own number as window: the fourth channel gets
        // 4.
        EXPECT_EQ(grid.item(3, scWindow)->text(), "4");
        EXPECT_EQ(grid.item(3, scScale)->text(), "1.000000");
        EXPECT_EQ(grid.item(3, scTimeShift)->text(), "0.000000");
        EXPECT_FALSE(grid.item(3, scName)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(grid.item(3, scTimeShift)->flags() & Qt::ItemIsEditable);

        PressCell(grid, 0, scMark);
        PressCell(grid, 3, scName);  // the name marks the channel too
        EXPECT_EQ(f.Selection().Head()->Channels[3].Selected, 1);
        PressCell(grid, 3, scMark);  // and the mark again takes it off
        // setText changes the item directly, while the scale on the next line exists just in the
        // open editor. OK has to commit that editor, or the 2.5 expected below would still be 1.
        grid.item(0, scWindow)->setText("2");
        TypeIntoCell(grid, 0, scScale, "2.5");  // the editor is still open at OK
        GrabToPng(f, "signals_dialog_choose.png");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteSignalsDialog(nullptr, true), mrOk);

    // The dialog was given no header, so it fills the registered one of the chosen format, here
    // index 1.
    const FixtureHead& head = heads.heads[1];
    EXPECT_EQ(head.FileName, "b_2012-01-01_00-00-00_0.cfg");
    EXPECT_EQ(head.Folder, dir.Path());
    EXPECT_EQ(head.CountSelected(), 1);
    EXPECT_EQ(head.Channels[0].Selected, 1);
    EXPECT_EQ(head.Channels[0].Window, 2);
    EXPECT_EQ(head.Channels[0].Scale, 2.5);
    EXPECT_EQ(ConfigGraph.RecordFormat, 1);
    EXPECT_FALSE(ConfigGraph.AllFormats);
    EXPECT_EQ(RecordFolder, dir.Path());

    TConfigChanels stored;
    ASSERT_TRUE(LoadConfigChanels(dir.File("b_2012-01-01_00-00-00_0.cfg"), stored));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0], (TConfigChanel{true, 2, 2.5, 0}));
    // Unselected channels are stored as well, with their defaults: mark off, window 4, scale 1,
    // shift 0.
    EXPECT_EQ(stored[3], (TConfigChanel{false, 4, 1.0, 0}));
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(SignalsDialogTest, InvalidCellKeepsTheDialogOpenAndChangesNothingUntilCorrected) {
    ScriptedMessages messages;
    TempDir dir;
    FixtureHead head;
    ReadHeader(head, dir, "r.CFG", "Ua\nUb\nUc\n");
    head.Channels[0].Selected = 1;

    WhenOpen<TFormData>([&](TFormData& f) {
        QTableWidget& grid = *f.Grid();
        // Row 0 is valid, row 1 has a fraction where a whole window number is needed, and row 2
        // has a decimal comma instead of a point.
        grid.item(0, scScale)->setText("3");
        grid.item(1, scWindow)->setText("1.5");
        grid.item(2, scTimeShift)->setText("0,1");
        Click(f, "btOk");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});
        EXPECT_EQ(grid.currentRow(), 1);  // the first bad cell
        EXPECT_EQ(grid.currentColumn(), scWindow);
        // The cells are checked before values are taken over: the "3" typed in row 0 must not
        // reach the header while row 1 is bad.
        EXPECT_EQ(head.Channels[0].Scale, 1.0);  // the good row before it is not taken
        EXPECT_FALSE(FileExists(dir.File("r.CFC")));

        grid.item(1, scWindow)->setText("5");
        Click(f, "btOk");
        EXPECT_TRUE(f.isVisible());  // the third row is still bad
        EXPECT_EQ(grid.currentRow(), 2);
        grid.item(2, scTimeShift)->setText("0.1");
        Click(f, "btOk");
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(ExecuteSignalsDialog(&head, false), mrOk);
    EXPECT_EQ(head.Channels[0].Scale, 3.0);
    EXPECT_EQ(head.Channels[1].Window, 5);
    EXPECT_EQ(head.Channels[2].TimeShift, 0.1);
    EXPECT_TRUE(FileExists(dir.File("r.CFC")));
    // One message for each refused OK: the first for "1.5", the second for "0,1".
    EXPECT_EQ(messages.Count(), 2u);
}

TEST_F(SignalsDialogTest, EditingCancelledOrConfirmedWithoutASignalChangesNothing) {
    TempDir dir;
    FixtureHead head;
    ReadHeader(head, dir, "r.CFG", "Ua\nUb\n");
    head.Channels[1].Selected = 1;
    // A copy is needed here, since the dialog edits the header's own channels while it is open.
    const MasData before = head.Channels;

    // Both buttons must end in mrCancel and restore the header: btCancel as such, btOk because no
    // signal is left selected.
    for (const char* button : {"btCancel", "btOk"}) {
        ScriptedMessages messages;
        WhenOpen<TFormData>([&](TFormData& f) {
            EXPECT_EQ(f.windowTitle(), "Редактирование сигналов");
            EXPECT_FALSE(Find<QPushButton>(f, "btFile")->isEnabled());
            EXPECT_EQ(Find<QLineEdit>(f, "edFile")->text(), "r.CFG");
            // Replaces the colour chooser, so that pressing the colour cell returns blue at once
            // without opening another modal window.
            f.PickColor = [](TColor) { return std::optional<TColor>(clBlue); };
            PressCell(*f.Grid(), 0, scColour);
            EXPECT_EQ(head.Channels[0].Colour, clBlue);  // works on the header itself
            Click(f, "btUnSelectAll");
            // The marks start as {0, 1}. The Cancel run leaves them at {1, 1} and the OK run at
            // {0, 0}, so both differ from the start and the comparison below proves a real
            // restore.
            if (std::string(button) == "btCancel") Click(f, "btSelectAll");
            f.Grid()->item(0, scWindow)->setText("9");
            Click(f, button);
        });
        EXPECT_EQ(ExecuteSignalsDialog(&head, false), mrCancel) << button;
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(head.Channels[i].Selected, before[i].Selected);
            EXPECT_EQ(head.Channels[i].Colour, before[i].Colour);
            EXPECT_EQ(head.Channels[i].Window, before[i].Window);
        }
        EXPECT_EQ(messages.Texts(), std::string(button) == "btOk"
                                        ? std::vector<std::string>{"Нет выбранных сигналов!"}
                                        : std::vector<std::string>{});
    }
    EXPECT_FALSE(FileExists(dir.File("r.CFC")));
}

TEST_F(SignalsDialogTest, AllFormatsEntryIsRememberedForTheNextChoice) {
    ScriptedMessages messages;
    TempDir dir;
    FormatHeads heads;
    WriteFixtureRecord(dir.File("X.FA2"), "Ua\n");
    ConfigGraph.RecordFormat = 0;
    ConfigGraph.AllFormats = false;
    // Collects the filter entry that the dialog proposes in each run.
    std::vector<int> offered;

    for (int run = 0; run < 2; ++run) {
        WhenOpen<TFormData>([&](TFormData& f) {
            // Stands in for the file dialog: index arrives as the proposed entry and goes back as
            // the chosen one.
            f.OpenRecordDialog = [&](std::string& name, const std::string& filter, int& index) {
                EXPECT_EQ(filter, RecordOpenFilter());
                offered.push_back(index);
                name = dir.File("X.FA2");
                index = kAllFormatsFilterIndex;
                return int(mrOk);
            };
            Click(f, "btFile");
            EXPECT_EQ(f.Grid()->rowCount(), 1);
            Click(f, "btCancel");
        });
        EXPECT_EQ(ExecuteSignalsDialog(nullptr, true), mrCancel);
    }
    // Format 0 proposes entry 1 in the first run; the all-formats choice made there proposes 6 in
    // the second, although the signals dialog was cancelled.
    EXPECT_EQ(offered, (std::vector<int>{1, 6}));
    // The all-formats entry names no format, so the 2 must come from the chosen file X.FA2.
    EXPECT_EQ(ConfigGraph.RecordFormat, 2);
    EXPECT_TRUE(ConfigGraph.AllFormats);
    EXPECT_FALSE(FileExists(dir.File("X.CFC")));  // nothing stored on Cancel
}

TEST_F(SignalsDialogTest, GridShowsMarksColoursAndFramesValuesThatAreNotNeutral) {
    TempDir dir;
    FixtureHead head;
    ReadHeader(head, dir, "r.CFG", "Ua\nUb\nUc\nIn\n");  // the fourth colour is white
    head.Channels[0].Selected = 1;
    head.Channels[1].Scale = 2;
    head.Channels[2].TimeShift = -0.01;

    WhenOpen<TFormData>([&](TFormData& f) {
        f.show();
        QTableWidget& grid = *f.Grid();
        QWidget& view = *grid.viewport();
        const auto cell = [&](int r, int c) { return grid.visualItemRect(grid.item(r, c)); };
        // The mark column is white and holds the check mark only on a selected channel.
        const QRect mark0 = cell(0, scMark), mark1 = cell(1, scMark);
        const QImage picture = f.grab().toImage();
        // Counts dark pixels in a cell. The bounds are inclusive because QRect's right and bottom
        // are the last pixels inside it.
        const auto darkPixels = [&](QRect r) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += QColor(picture.pixel(view.mapTo(&f, QPoint(x, y)))).lightness() < 100;
            return n;
        };
        // A threshold instead of an exact count, as the shape of the check mark depends on how it
        // is rendered.
        EXPECT_GT(darkPixels(mark0), 5);
        EXPECT_EQ(darkPixels(mark1), 0);
        EXPECT_EQ(QColor(PixelAt(f, view, mark1.center())), QColor(Qt::white));
        // The colour cell: filled with the channel's colour; white is outlined in silver.
        EXPECT_EQ(QColor(PixelAt(f, view, cell(0, scColour).center())), QColor(Qt::red));
        EXPECT_EQ(QColor(PixelAt(f, view, cell(3, scColour).topLeft() + QPoint(2, 2))),
                  QColor(0xC0, 0xC0, 0xC0));
        // Red frames: scale not 1, time shift not 0; none on neutral values.
        EXPECT_EQ(QColor(PixelAt(f, view, cell(1, scScale).topLeft() + QPoint(3, 0))),
                  QColor(Qt::red));
        // A negative shift, -0.01, is framed too. The point (3, 0) lies on the cell's top edge,
        // slightly in from the corner.
        EXPECT_EQ(QColor(PixelAt(f, view, cell(2, scTimeShift).topLeft() + QPoint(3, 0))),
                  QColor(Qt::red));
        // Row 0 kept its scale of 1, so the same point must not be red.
        EXPECT_NE(QColor(PixelAt(f, view, cell(0, scScale).topLeft() + QPoint(3, 0))),
                  QColor(Qt::red));
        GrabToPng(f, "signals_dialog_edit.png");
        Click(f, "btCancel");
    });
    // The checks above run during this call; the result is not examined because the dialog is
    // closed with Cancel.
    ExecuteSignalsDialog(&head, false);
}

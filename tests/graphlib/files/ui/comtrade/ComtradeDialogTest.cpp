// The COMTRADE export dialog: what it shows, what OK takes back, what it refuses, and the
// export command around it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/files/GraphFile.h"
#include "graphlib/files/ui/ComtradeExportDialog.h"
#include "platform/EventLoop.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/graphlib/record/RecordFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/BusyPointer.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

/// Runs `interact` on the export dialog once it is open; a dialog still open afterwards is
/// cancelled.
void WhenOpen(std::function<void(TFormComtrade&)> interact) {
    // The timer fires only once an event loop runs, and here that is the modal loop of the dialog
    // itself. WhenOpen must therefore be called before the blocking call that opens the dialog.
    // The callback is captured by value because this function has returned by then.
    QTimer::singleShot(0, [interact] {
        auto* form = qobject_cast<TFormComtrade*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no export dialog";
            // Any other modal widget is closed, since it would block the test for good.
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        interact(*form);
        // A callback that leaves the dialog open, for instance after a failed check, would never
        // let the modal call return.
        if (form->isVisible()) form->reject();
    });
}

void Click(QWidget& form, const char* button) {
    QAbstractButton* b = form.findChild<QAbstractButton*>(button);
    // A fatal assertion leaves only this helper, so the caller carries on; WhenOpen then cancels
    // the dialog that was not clicked away.
    ASSERT_NE(b, nullptr) << button;
    // click() runs the connected slots before it returns, so callers can check the effect on the
    // next line.
    b->click();
}

QString Header(QTableWidget* g, int column) {
    return g->horizontalHeaderItem(column)->text();
}

// The counts are kept beside the vectors and must agree with them. Fields left out here, such as
// the coefficient A and both time stamps, keep their defaults, and the tests below rely on those.
TDataComtrade Parameters() {
    TDataComtrade d;
    d.StationName = "ПС";
    d.LineFrequency = 50;
    d.SampleRate = 2000;
    d.Analogs = {TAnalog{"Ua"}, TAnalog{"Ub"}};
    d.AnalogCount = 2;
    d.Digitals = {TDyscret{"Пуск", 0}};
    d.DigitalCount = 1;
    return d;
}

}  // namespace

TEST(ComtradeDialog, ShowsTheParametersUnderTheirCaptions) {
    TDataComtrade d = Parameters();
    // The form is built directly and never run modally, so its widgets can be read without a
    // timer.
    TFormComtrade form(d);
    EXPECT_EQ(form.windowTitle(), "Параметры формата Comtrade");
    QStringList groups;
    for (QGroupBox* g : form.findChildren<QGroupBox*>()) groups << g->title();
    // Compared as a list, so the order in which findChildren returns the boxes counts as well as
    // their titles.
    EXPECT_EQ(groups,
              (QStringList{"Общие параметры", "Дата/время в формате:  mm/dd/yy,hh:mm:ss.ssssss",
                           "Аналоговые сигналы", "Дискретные сигналы"}));
    QStringList labels;
    for (QLabel* l : form.findChildren<QLabel*>()) labels << l->text();
    for (const char* caption : {"Наименование:", "Номер устройства:", "Частота сети:",
                                "Частота дискретизации:", "Гц", "Записи:", "Срабатывания:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(
        labels.contains("Преобразование сигнала: Y = int ((X - B) / A), где X - входной "
                        "сигнал;  A, B - коэффициенты преобразования"));

    // The rate is shown with two decimals, while the coefficient A further down has eight: its
    // default of 0.001 appears as 0.00100000.
    EXPECT_EQ(form.SampleRateEdit()->text(), "2000.00");
    EXPECT_EQ(form.findChild<QLineEdit*>("edStartStamp")->text(), "01/01/00,00:00:00.000000");
    QTableWidget* a = form.AnalogGrid();
    QStringList titles;
    for (int c = 0; c < a->columnCount(); ++c) titles << Header(a, c);
    EXPECT_EQ(titles, (QStringList{"№", "Наименование", "Фаза", "Единицы", "Компонент",
                                   "Смещение (мкс)", "A", "B", "Min", "Max"}));
    ASSERT_EQ(a->rowCount(), 2);
    // The number column counts from 1, so row 1 shows 2. It is the one column checked here as
    // closed to editing, because it holds no parameter.
    EXPECT_EQ(a->item(1, 0)->text(), "2");
    EXPECT_EQ(a->item(1, 1)->text(), "Ub");
    EXPECT_EQ(a->item(0, 6)->text(), "0.00100000");
    EXPECT_FALSE(a->item(0, 0)->flags() & Qt::ItemIsEditable);  // the number column
    EXPECT_TRUE(a->item(0, 1)->flags() & Qt::ItemIsEditable);
    QTableWidget* g = form.DigitalGrid();
    EXPECT_EQ(Header(g, 2), "Положение");
    EXPECT_EQ(g->item(0, 1)->text(), "Пуск");
    form.show();
    GrabToPng(form, "comtrade_dialog.png");
}

TEST(ComtradeDialog, OkTakesTheTextsBackWithoutCommas) {
    ScriptedMessages msgs;
    TDataComtrade d = Parameters();
    // Registered before ExecuteComtradeDialog, which blocks until the dialog closes; all edits
    // happen inside that call.
    WhenOpen([](TFormComtrade& f) {
        // Only the comma goes, the space after it stays: "ПС, Север" becomes "ПС Север". A comma
        // separates fields in a COMTRADE configuration file, so one inside a name would shift the
        // fields after it.
        f.StationEdit()->setText("ПС, Север");
        f.AnalogGrid()->item(0, 1)->setText("U,a");
        // Grid columns count from the number column at 0, so A is 6, B is 7 and Max is 9.
        f.AnalogGrid()->item(1, 7)->setText("2.5");
        f.AnalogGrid()->item(1, 9)->setText("x");  // not a number: Max keeps 0
        f.DigitalGrid()->item(0, 2)->setText("1");
        f.findChild<QLineEdit*>("edTriggerStamp")->setText("05/06/24,01:02:03.000004");
        Click(f, "btOk");
    });
    EXPECT_EQ(ExecuteComtradeDialog(d), 1);
    EXPECT_EQ(msgs.Count(), 0u);
    EXPECT_EQ(d.StationName, "ПС Север");
    EXPECT_EQ(d.Analogs[0].Name, "Ua");
    EXPECT_EQ(d.Analogs[1].B, 2.5);
    // Text that is no number is passed over without a message, and the field keeps its former
    // value. Only the checks of the next test refuse an OK.
    EXPECT_EQ(d.Analogs[1].Max, 0);
    EXPECT_EQ(d.Digitals[0].State, 1);
    EXPECT_EQ(d.StartStamp, "01/01/00,00:00:00.000000");
    // The comma between date and time belongs to the stamp's format, so the stamps are exempt from
    // the removal of commas.
    EXPECT_EQ(d.TriggerStamp, "05/06/24,01:02:03.000004");
}

TEST(ComtradeDialog, ZeroAAnImplausibleLineFrequencyOrRateKeepTheDialogOpen) {
    ScriptedMessages msgs;
    TDataComtrade d = Parameters();
    // Everything is gathered in one flag inside the callback, because the dialog is gone by the
    // time ExecuteComtradeDialog returns.
    bool stayed = false;
    WhenOpen([&](TFormComtrade& f) {
        // Row 1 is spoiled rather than row 0, so the cursor check below proves that the dialog
        // moved to the faulty cell and did not just rest on the first one.
        f.AnalogGrid()->item(1, 6)->setText("0");
        Click(f, "btOk");
        stayed = f.isVisible() && f.AnalogGrid()->currentRow() == 1 &&
                 f.AnalogGrid()->currentColumn() == 6;
        // Each fault is mended before the next is tried, so every click on OK meets exactly one of
        // them and the order of the messages is certain.
        f.AnalogGrid()->item(1, 6)->setText("0.01");
        for (const char* typed : {"7079", "-50"}) {
            f.LineFrequencyEdit()->setText(typed);
            Click(f, "btOk");
            // The selected text equals the typed text only when the whole field is selected, which
            // lets the user type over the refused value at once.
            stayed = stayed && f.isVisible() && f.LineFrequencyEdit()->selectedText() == typed;
        }
        f.LineFrequencyEdit()->setText("60");
        f.SampleRateEdit()->setText("-5");
        Click(f, "btOk");
        stayed = stayed && f.isVisible();
        f.SampleRateEdit()->setText("4000");
        Click(f, "btOk");
    });
    // The last click succeeds, so the refusals before it neither closed the dialog nor spoiled its
    // final result.
    EXPECT_EQ(ExecuteComtradeDialog(d), 1);
    EXPECT_TRUE(stayed);
    // Four refused clicks give four messages, one each. The line frequency appears twice, for 7079
    // above the range and -50 below it.
    EXPECT_EQ(msgs.Texts(),
              (std::vector<std::string>{"Коэффициент A не может быть равен нулю!",
                                        "Частота сети должна быть от 0 до 1000 Гц!",
                                        "Частота сети должна быть от 0 до 1000 Гц!",
                                        "Частота дискретизации должна быть больше нуля!"}));
    EXPECT_EQ(d.Analogs[1].A, 0.01);
    EXPECT_EQ(d.LineFrequency, 60);
    EXPECT_EQ(d.SampleRate, 4000);
}

TEST(ComtradeDialog, CancelChangesNothing) {
    TDataComtrade d = Parameters();
    WhenOpen([](TFormComtrade& f) {
        f.StationEdit()->setText("другая");
        Click(f, "btCancel");
    });
    // Cancel gives 2 where OK gives 1, so the result must be compared with a value and not merely
    // tested for being non-zero.
    EXPECT_EQ(ExecuteComtradeDialog(d), 2);
    EXPECT_EQ(d.StationName, "ПС");
}

TEST(RunComtradeExport, DialogThenFileNameThenBothFiles) {
    DefaultConfig cfg;
    TempDir dir;
    ScriptedMessages msgs;
    auto p = MakeDisplay({MemoryChannel("Ua", 1, Ramp(11, 0.001), Sine(Ramp(11, 0.001), 1))});
    WhenOpen([](TFormComtrade& f) { Click(f, "btOk"); });
    int asked = 0;
    // Stands in for the save dialog and counts its calls. The name it returns has no extension;
    // the export adds CFG and DAT to it.
    const auto choose = [&] {
        ++asked;
        return dir.File("exp");
    };
    EXPECT_TRUE(RunComtradeExport(*p, choose));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(FileExists(dir.File("exp.CFG")));
    EXPECT_TRUE(FileExists(dir.File("exp.DAT")));

    // Cancelled dialog: no file name is asked for.
    WhenOpen([](TFormComtrade& f) { Click(f, "btCancel"); });
    EXPECT_FALSE(RunComtradeExport(*p, choose));
    EXPECT_EQ(asked, 1);

    // Only displays of signals over time are exported.
    p->SubKind = 2;
    // No WhenOpen is armed here, so the refusal has to come before the parameter dialog opens, and
    // it comes without a message.
    EXPECT_FALSE(RunComtradeExport(*p, choose));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(msgs.Count(), 0u);
}

TEST(RunComtradeExport, TheSignStandsFromTheFirstMomentAndCancelLeavesNoFile) {
    DefaultConfig cfg;
    TempDir dir;
    ScriptedMessages msgs;
    // Time moves only when the test advances it, so the delay before the progress window does not
    // depend on the speed of the machine.
    VirtualEventLoop loop;  // the progress window's clock
    ScopedQtBusyCursor pointer;
    // The record must be long enough for the export to let events through while it is still
    // writing. With a short one the file would be finished before Cancel could be clicked.
    auto p = LongWriterRecord();
    QWidget owner;
    owner.show();
    WhenOpen([](TFormComtrade& f) { Click(f, "btOk"); });
    bool signAtOnce = false, window = false;
    // The export calls this after the parameter dialog has closed and before it writes. A timer
    // armed here therefore fires at the first moment the export handles events.
    const auto choose = [&] {
        // The first events the export lets through: no dialog stands, the pointer is busy, and
        // no byte has been written yet.
        QTimer::singleShot(0, [&] {
            // Three conditions are read at the same instant: busy pointer, no modal widget and no
            // temporary file beside the target.
            signAtOnce = PointerShape() == Qt::WaitCursor && !QApplication::activeModalWidget() &&
                         !TemporaryLeftBeside(dir.File("exp.DAT"));
            // Moves the clock to the moment the window is due. The window can only open after this
            // callback returns, so looking for it is left to a second timer.
            loop.Advance(TWorkProgress::kWindowAfterMs);
            // Half a second on, the progress window, whose Cancel stops the export.
            QTimer::singleShot(0, [&] {
                auto* w = qobject_cast<TProgressWindow*>(QApplication::activeModalWidget());
                // Leaves only the callback when it fails. The flag window then stays false and is
                // reported after the export.
                ASSERT_NE(w, nullptr);
                window = true;
                EXPECT_EQ(w->Caption()->text(), "Экспорт в Comtrade: exp.CFG");
                EXPECT_GT(w->Gauge()->value(), 0);
                // A gauge strictly between zero and its maximum shows that Cancel arrives in the
                // middle of the work, neither before it began nor after it was done.
                EXPECT_LT(w->Gauge()->value(), w->Gauge()->maximum());
                Click(*w, "btCancel");
            });
        });
        return dir.File("exp");
    };
    EXPECT_FALSE(RunComtradeExport(*p, choose, &owner));
    EXPECT_TRUE(signAtOnce);
    EXPECT_TRUE(window);
    // The override cursor is a stack in Qt, so a null pointer here means that every busy cursor
    // set by the export was taken off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(FileExists(dir.File("exp.DAT")));
    EXPECT_FALSE(FileExists(dir.File("exp.CFG")));
    // The data goes to a temporary file first, so a stopped export has to remove that one too,
    // besides leaving no finished CFG or DAT.
    EXPECT_FALSE(TemporaryLeftBeside(dir.File("exp.DAT")));
    EXPECT_EQ(msgs.Count(), 0u);
}

TEST(RunComtradeExport, AnExistingNameIsAskedAboutOnceByTheExportNotByTheSaveDialogToo) {
    DefaultConfig cfg;
    TempDir dir;
    ScriptedMessages msgs;
    // The folder is program-wide and an export may change it, so its value is kept and put back at
    // the end for the tests that follow.
    const std::string kept = LastComtradeFolder;
    auto p = MakeDisplay({MemoryChannel("Ua", 1, Ramp(11, 0.001), Sine(Ramp(11, 0.001), 1))});
    WriteFileAtomic(dir.File("old.cfg"), Bytes{'o'});
    WriteFileAtomic(dir.File("old.dat"), Bytes{'o'});
    bool dialogAsked = false;
    const auto choose = [&] {
        // Armed just before ChooseComtradeFileName blocks in its own modal loop, in the same way
        // as WhenOpen does for the export dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no save dialog";
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            dialog->selectFile(QString::fromStdString(dir.File("old.cfg")));
            // A question of the dialog's own would stand in its Ok: it is noted and answered No.
            QTimer::singleShot(0, dialog, [&] {
                if (auto* box = QApplication::activeModalWidget(); box && box != dialog) {
                    dialogAsked = true;
                    box->close();
                }
            });
            // QFileDialog declares accept() as protected, while QDialog has it public. The cast
            // makes the virtual call possible and still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();  // the dialog's Ok
            // A dialog that did not take the name would stay open and hang the test, so it is
            // closed as cancelled.
            if (dialog->isVisible()) dialog->reject();
        });
        return ChooseComtradeFileName(nullptr, dir.Path());
    };
    WhenOpen([](TFormComtrade& f) { Click(f, "btOk"); });
    // The answer is laid down before the export asks. No to the overwrite question makes the
    // export return false and leaves the old files as they were.
    msgs.Answer(mrNo);
    EXPECT_FALSE(RunComtradeExport(*p, choose));
    EXPECT_FALSE(dialogAsked);
    // Exactly one question for two existing files: the CFG and DAT pair is asked about together.
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{kOverwriteQuestionText});
    EXPECT_EQ(ReadWholeFile(dir.File("old.dat")), Bytes{'o'});
    LastComtradeFolder = kept;
}

TEST(RunComtradeExport, TheSaveDialogOpensInTheRecordsFolderThenInTheLastExports) {
    DefaultConfig cfg;
    // Two separate folders, so the check at the end can tell the folder of the last export from
    // that of the record.
    TempDir records, exports;
    ScriptedMessages msgs;
    const std::string kept = LastComtradeFolder;
    // Emptied so that the record's folder is offered; a folder left by an earlier export would
    // take precedence.
    LastComtradeFolder.clear();
    auto p = MakeDisplay({MemoryChannel("Ua", 1, Ramp(11, 0.001), Sine(Ramp(11, 0.001), 1))});
    ASSERT_NE(p->Head, nullptr);
    p->Head->Folder = records.Path();

    // The dialog itself opens where it is told.
    std::string shown;
    // WhenOpen cannot serve here because it looks for the export dialog, and this is Qt's file
    // dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no save dialog";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        shown = dialog->directory().absolutePath().toStdString();
        dialog->reject();
    });
    EXPECT_EQ(ChooseComtradeFileName(nullptr, ComtradeSaveFolder(*p)), "");
    // Qt gives the path without a closing slash while TempDir has one, so the slash is added
    // before comparing.
    EXPECT_EQ(shown + "/", records.Path());

    // After an export, the folder of its files.
    WhenOpen([](TFormComtrade& f) { Click(f, "btOk"); });
    // The file name comes from a lambda and not from the save dialog, so the folder is remembered
    // by the export itself.
    EXPECT_TRUE(RunComtradeExport(*p, [&] { return exports.File("exp"); }));
    EXPECT_EQ(ComtradeSaveFolder(*p), exports.Path());
    LastComtradeFolder = kept;
}

// Every box in front of the user: a box raised from a window of duzu that stays on top (the
// calibration window, the protocol preview and archive, the measuring windows) is modal and
// stacked above that window, and so are Qt's own dialogs those windows open.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <string>

#include "platform/qt/QtMessageService.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/support/AwaitEvent.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/Typing.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/shell/service/ui/AnalogInputWindows.h"
#include "testsys/shell/service/ui/CalibrationWindow.h"

namespace {

/// How a modal dialog stood while it was open.
struct Stacked {
    bool Shown = false;
    bool Modal = false;
    bool OnTop = false;
    bool AboveWindow = false;  ///< a transient of the window it was raised from
    std::string Text;
};

Stacked Look(QDialog* d, const QWidget* window) {
    Stacked s;
    s.Shown = d->isVisible();
    s.Modal = d->isModal();
    s.OnTop = (d->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
    s.AboveWindow = d->windowHandle() && d->windowHandle()->transientParent() &&
                    d->windowHandle()->transientParent() == window->windowHandle();
    if (auto* box = qobject_cast<QMessageBox*>(d)) s.Text = box->text().toStdString();
    return s;
}

void ExpectInFront(const Stacked& s, const std::string& what) {
    EXPECT_TRUE(s.Shown) << what;
    EXPECT_TRUE(s.Modal) << what;
    EXPECT_TRUE(s.OnTop) << what;
    EXPECT_TRUE(s.AboveWindow) << what;
}

class StayOnTopBoxes : public DuzuProgramTest {
protected:
    void SetUp() override {
        DuzuProgramTest::SetUp();
        boxes = std::make_unique<QtMessageService>(form.get());
    }
    void TearDown() override {
        boxes.reset();
        SetMessageService(&messages);
        DuzuProgramTest::TearDown();
    }
    /// Makes `w` the window the user works in.
    static void Activate(QWidget* w) {
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }
    /// The next message box as it stood, pressing its default button.
    static void OnBox(const QWidget* window, Stacked& seen) {
        OnModal<QMessageBox>([window, &seen](QMessageBox* box) {
            seen = Look(box, window);
            box->accept();
        });
    }

    std::unique_ptr<QtMessageService> boxes;
};

TEST_F(StayOnTopBoxes, TheCalibrationLimitMessageStandsAboveTheCalibrationWindow) {
    form->acCalibrate->trigger();
    ASSERT_NE(FormCalibr, nullptr);
    ASSERT_TRUE(FormCalibr->windowFlags() & Qt::WindowStaysOnTopHint);
    Activate(FormCalibr);
    Stacked seen;
    OnBox(FormCalibr, seen);
    TypeEnter(FormCalibr->Edit("edUA"), "200");
    ExpectInFront(seen, "limit message");
    EXPECT_EQ(seen.Text.rfind("Значение не может быть больше, чем ", 0), 0u);
    EXPECT_EQ(FormCalibr->Edit("edUA")->text(), "125.00");
    FormCalibr->btCancel->click();
    FlushEvents();
}

TEST_F(StayOnTopBoxes, TheArchivesOpenDialogAndItsMessageStandAboveTheArchive) {
    form->acArhivReport->trigger();
    TReportPreview* archive = form->ArchivePreview();
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(archive->windowFlags() & Qt::WindowStaysOnTopHint);
    Activate(archive);
    Stacked dialog, box;
    OnModal<QFileDialog>([&](QFileDialog* d) {
        dialog = Look(d, archive);
        OnBox(archive, box);  // the file that does not exist
        d->selectFile(QString::fromStdString(dir.File("none.QRP")));
        static_cast<QDialog*>(d)->accept();
    });
    archive->acOpen->trigger();
    ExpectInFront(dialog, "open dialog");
    ExpectInFront(box, "missing file");
    EXPECT_EQ(box.Text, "Файл не создан");
    archive->close();
    FlushEvents();
}

TEST_F(StayOnTopBoxes, ABoxOverTheProtocolPreviewAndTheMeasuringWindows) {
    form->ModuleCommand(mkGeneral);
    form->acAddReport->trigger();
    form->acViewReport->trigger();
    ASSERT_NE(form->ProtocolPreview(), nullptr);
    ShowMultimeter(form.get());
    ShowAnalogInputsWindow(form.get());
    ShowAnglesWindow(form.get());
    const struct {
        const char* name;
        QWidget* window;
    } windows[] = {{"protocol preview", form->ProtocolPreview()},
                   {"multimeter", TFormAInput::Instance},
                   {"analog inputs", TFormAInputU::Instance},
                   {"angles", TFormAngleU::Instance}};
    for (const auto& w : windows) {
        ASSERT_NE(w.window, nullptr) << w.name;
        ASSERT_TRUE(w.window->windowFlags() & Qt::WindowStaysOnTopHint) << w.name;
        Activate(w.window);
        // The link's message while the user works in that window.
        Stacked seen;
        OnBox(w.window, seen);
        link->dComPortTriggerLineError(1, false);
        // Shown from the link's own timer.
        ASSERT_TRUE(Await(
            loop, [&] { return !seen.Text.empty(); }, "the link's box", 1000));
        ExpectInFront(seen, w.name);
        EXPECT_EQ(seen.Text, "Ошибка COM-порта!") << w.name;
    }
    form->ProtocolPreview()->close();
    for (QWidget* w : {static_cast<QWidget*>(TFormAInput::Instance),
                       static_cast<QWidget*>(TFormAInputU::Instance),
                       static_cast<QWidget*>(TFormAngleU::Instance)})
        w->close();
    FlushEvents();
}

}  // namespace

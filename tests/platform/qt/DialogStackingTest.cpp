// Modal boxes and dialogs in front of the window that raised them and above every window that
// stays on top, whoever opens them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include "platform/MessageService.h"
#include "platform/qt/DialogStacking.h"
#include "platform/qt/QtMessageService.h"

namespace {

/// What a modal window showed of itself while it was open.
struct Seen {
    bool Found = false;
    bool Visible = false;
    bool Modal = false;
    bool OnTop = false;
    QWidget* Parent = nullptr;
    QWindow* Transient = nullptr;
    QString Text;
};

/// Runs `open` (which shows a modal window and waits for it), looks at the modal window once
/// it is shown and closes it.
Seen Inspect(const std::function<void()>& open) {
    Seen seen;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        seen.Found = true;
        seen.Visible = w->isVisible();
        seen.Modal = w->isModal();
        seen.OnTop = (w->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
        seen.Parent = w->parentWidget();
        seen.Transient = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
        if (auto* box = qobject_cast<QMessageBox*>(w)) seen.Text = box->text();
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    });
    open();
    return seen;
}

/// The main window of a program and a window of it that stays on top (a measuring window).
class Stacking : public ::testing::Test {
protected:
    void SetUp() override {
        main.resize(800, 600);
        main.show();
        onTop = new QWidget(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
        onTop->resize(200, 100);
    }
    void TearDown() override { SetMessageService(previous); }
    void Activate(QWidget* w) {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QApplication::processEvents();
    }

    MessageService* previous = &Messages();
    QMainWindow main;
    QWidget* onTop = nullptr;
    QtMessageService messages{&main};
};

TEST_F(Stacking, ABoxStandsAboveTheStayOnTopWindowThatRaisedIt) {
    Activate(onTop);
    const Seen seen = Inspect([] { ShowError("Ошибка COM-порта!"); });
    ASSERT_TRUE(seen.Found);
    EXPECT_TRUE(seen.Visible);
    EXPECT_TRUE(seen.Modal);
    EXPECT_TRUE(seen.OnTop);
    EXPECT_EQ(seen.Parent, onTop);
    EXPECT_EQ(seen.Transient, onTop->windowHandle());
    EXPECT_EQ(seen.Text, "Ошибка COM-порта!");
}

TEST_F(Stacking, BetweenTwoWindowsTheOneActiveLastRaisedTheBox) {
    Activate(onTop);
    QApplication::setActiveWindow(nullptr);  // a dialog just closed, nothing active yet
    const Seen seen = Inspect([] { ShowInfo("Файл не создан"); });
    EXPECT_EQ(seen.Parent, onTop);
    EXPECT_TRUE(seen.OnTop);

    // With no window of the program shown at all, the main window given to the service owns it.
    onTop->hide();
    main.hide();
    EXPECT_EQ(Inspect([] { ShowInfo("x"); }).Parent, &main);
}

TEST_F(Stacking, ABoxRightAfterAFileDialogBelongsToTheWindowThatOpenedIt) {
    Activate(onTop);  // the measuring window was used last
    Activate(&main);
    QFileDialog files(&main, "Сохранить как");
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(&files);
        files.reject();
    });
    files.exec();
    QApplication::setActiveWindow(nullptr);  // the window manager has not activated anything yet
    const Seen seen = Inspect([] { ShowError("Ошибка записи данных в файл <a.gnr>!"); });
    EXPECT_EQ(seen.Parent, &main);
    EXPECT_EQ(seen.Transient, main.windowHandle());
    EXPECT_TRUE(seen.OnTop);  // still above the measuring window
}

TEST_F(Stacking, WithoutAStayOnTopWindowABoxStaysAnOrdinaryDialog) {
    Activate(&main);
    const Seen seen = Inspect([] { ShowWarning("Нет связи с устройством!"); });
    EXPECT_TRUE(seen.Modal);
    EXPECT_FALSE(seen.OnTop);
    EXPECT_EQ(seen.Parent, &main);
}

TEST_F(Stacking, QtsOwnDialogsOfAnyOwnerGoAboveAndComeBackOrdinary) {
    Activate(onTop);
    // The main window opens them while the measuring window stays on top.
    QFileDialog files(&main, "Сохранить протокол");
    const Seen file = Inspect([&] { files.exec(); });
    ASSERT_TRUE(file.Found);
    EXPECT_TRUE(file.OnTop);
    EXPECT_EQ(file.Transient, main.windowHandle());
    EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog) ||
                QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    // Closed, it is an ordinary window again: shown later without a window on top, it stays so.
    EXPECT_FALSE(files.windowFlags() & Qt::WindowStaysOnTopHint);
    onTop->hide();
    EXPECT_FALSE(Inspect([&] { files.exec(); }).OnTop);

    onTop->show();
    const Seen colour = Inspect([&] { QColorDialog::getColor(Qt::red, &main); });
    ASSERT_TRUE(colour.Found);
    EXPECT_TRUE(colour.OnTop);
}

TEST_F(Stacking, ABoxRaisedFromADisabledWindowStaysUsable) {
    Activate(&main);
    main.setEnabled(false);  // a window that disabled the main window during its output
    const Seen seen = Inspect([] { ShowWarning("Нет связи с устройством!"); });
    EXPECT_EQ(seen.Parent, nullptr);
    EXPECT_EQ(seen.Transient, main.windowHandle());
    main.setEnabled(true);
}

}  // namespace

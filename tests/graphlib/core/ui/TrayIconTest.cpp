#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <string>

#include "graphlib/core/ui/TrayIcon.h"
#include "platform/qt/QtEventLoop.h"

namespace {
QIcon Icon(Qt::GlobalColor c) {
    QPixmap p(16, 16);
    p.fill(c);
    return QIcon(p);
}
}  // namespace

TEST(TrayIcon, AddModifyDeleteAndActivation) {
    QWidget window;
    std::string hint;
    for (int i = 0; i < 100; ++i) hint += (i % 2 ? "Я" : "a");

    int activations = 0;
    SetTrayIcon(&window, hint, tiModify, Icon(Qt::red));  // nothing to modify yet
    EXPECT_EQ(CurrentTrayIcon(), nullptr);

    SetTrayIcon(&window, hint, tiAdd, Icon(Qt::red), [&](QSystemTrayIcon::ActivationReason r) {
        activations += r == QSystemTrayIcon::Trigger;
    });
    QSystemTrayIcon* icon = CurrentTrayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip().size(), 63);  // the first 63 characters
    EXPECT_EQ(icon->toolTip(), QString::fromStdString(hint).left(63));
    emit icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(activations, 1);

    SetTrayIcon(&window, "Тест", tiModify, Icon(Qt::blue));
    EXPECT_EQ(CurrentTrayIcon(), icon);
    EXPECT_EQ(icon->toolTip(), "Тест");
    emit icon->activated(QSystemTrayIcon::Trigger);  // the handler stays
    EXPECT_EQ(activations, 2);

    SetTrayIcon(&window, "x", 7, Icon(Qt::red));  // unknown action: nothing
    EXPECT_EQ(icon->toolTip(), "Тест");

    SetTrayIcon(&window, "Тест", tiDelete, QIcon());
    EXPECT_EQ(CurrentTrayIcon(), nullptr);
    SetTrayIcon(&window, "Тест", tiDelete, QIcon());  // deleting twice is harmless
}

TEST(TrayIcon, DiesWithItsWindow) {
    auto* window = new QWidget;
    SetTrayIcon(window, "hint", tiAdd, Icon(Qt::red));
    ASSERT_NE(CurrentTrayIcon(), nullptr);
    delete window;
    EXPECT_EQ(CurrentTrayIcon(), nullptr);
}

TEST(QtDelay, ZeroRunsPendingEventsOnceAndLongerWaitsKeepTimersRunning) {
    QtEventLoop loop;
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    Delay(0);
    EXPECT_EQ(fired, 1);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    QElapsedTimer clock;
    clock.start();
    Delay(40);
    EXPECT_GE(clock.elapsed(), 40);
    // The loop ran while waiting. How often a 5 ms timer fires in 40 ms depends on the load of
    // the machine (an overdue timer fires once), but it fires before the wait ends.
    EXPECT_GE(ticks, 1);
}

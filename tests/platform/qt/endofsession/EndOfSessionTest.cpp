// The end of the session while a box waits for the user: the box is answered, the main window
// closes and the program ends; no later message waits either. A binary of its own: the end
// quits the application and keeps SIGTERM for the rest of the process.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <csignal>

#include "platform/MessageService.h"
#include "platform/qt/EndOfSession.h"
#include "platform/qt/QtMessageService.h"

TEST(EndOfSession, ABoxOpenWhenTheSessionEndsIsAnsweredAndTheProgramEnds) {
    QWidget window;
    window.show();
    QtMessageService messages(&window);
    CloseOnEndOfSession(&window);
    int answer = mrNone, later = mrNone;
    QTimer watch;  // the session ends once the box is shown
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget()) return;
        watch.stop();
        std::raise(SIGTERM);
    });
    QTimer::singleShot(0, [&] {
        watch.start(10);
        answer = AskQuestion("Протокол проверки не сохранен. Сохранить?", mbYesNoCancel);
        later = AskQuestion("Сохранить изменения в объекте: a.gnr?", mbYesNoCancel);
    });
    QTimer::singleShot(60000, [] { QApplication::exit(1); });  // a program that hangs
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(answer, mrNo);
    EXPECT_EQ(later, mrNo);
    EXPECT_FALSE(window.isVisible());
    AnswerMessagesUnattended(false);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

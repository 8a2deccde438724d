/*
 * Runs several SingleInstance objects with one name and folder inside one process, as if they were
 * copies of a program, and checks the role Start gives each: sole, second, unanswered or
 * unguarded. The first object must stay alive while another starts, since its end frees the lock,
 * and it can answer only while its thread's event loop runs. A last test starts and ends a real
 * child process.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <fstream>

#include "platform/qt/QtChildProcess.h"
#include "platform/qt/SingleInstance.h"
#include "tests/support/TempDir.h"

TEST(SingleInstance, FirstCopyIsSoleAndAnswersTheSecond) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path());
    SingleInstance first("TestGuard.1", folder);
    int shown = 0;
    first.OnShowRequest = [&] { ++shown; };
    ASSERT_EQ(first.Start(), SingleInstance::Role::Sole);

    // The second copy waits for an answer that the first copy's event loop gives.
    SingleInstance::Role secondRole = SingleInstance::Role::Sole;
    // Start blocks until the answer or the timeout, so the second copy gets its own thread and
    // this one stays free to process events.
    QThread* thread = QThread::create([&] {
        SingleInstance second("TestGuard.1", folder);
        secondRole = second.Start(3000);
    });
    thread->start();
    while (!thread->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // After wait() the thread has surely ended, so secondRole can be read and the thread object
    // deleted.
    thread->wait();
    delete thread;
    EXPECT_EQ(secondRole, SingleInstance::Role::Second);
    EXPECT_EQ(shown, 1);
}

TEST(SingleInstance, SecondCopyGivesUpWhenTheFirstNeverAnswers) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path());
    SingleInstance first("TestGuard.2", folder);
    ASSERT_EQ(first.Start(), SingleInstance::Role::Sole);
    // The first copy's loop is not running: no answer comes.
    SingleInstance second("TestGuard.2", folder);
    EXPECT_EQ(second.Start(300), SingleInstance::Role::NoAnswer);
}

TEST(SingleInstance, LockIsFreeAgainWhenTheFirstCopyEnds) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path());
    {
        // The block's end destroys the first copy, and with it goes its hold on the lock.
        SingleInstance first("TestGuard.3", folder);
        ASSERT_EQ(first.Start(), SingleInstance::Role::Sole);
    }
    SingleInstance again("TestGuard.3", folder);
    EXPECT_EQ(again.Start(), SingleInstance::Role::Sole);
}

TEST(SingleInstance, LockOfAKilledCopyIsTakenOver) {
    TempDir dir;
    const QString folder = QString::fromStdString(dir.Path());
    // A copy that ended without unlocking: its lock file names a process that is gone.
    QProcess gone;
    gone.start("/bin/sleep", {"30"});
    ASSERT_TRUE(gone.waitForStarted(5000));
    // Read before the kill, since QProcess gives 0 once the process has ended.
    const qint64 pid = gone.processId();
    gone.kill();
    ASSERT_TRUE(gone.waitForFinished(5000));
    {
        // The dot of the name is an underscore in the file name. With any other file name the lock
        // would not be found, and the test would pass without a takeover.
        std::ofstream lock(dir.File("TestGuard_4.lock"));
        // The host name is this machine's, because a process number can be checked only on the
        // machine it belongs to.
        lock << pid << "\nduzu\n" << QSysInfo::machineHostName().toStdString() << "\n";
    }
    SingleInstance next("TestGuard.4", folder);
    EXPECT_EQ(next.Start(300), SingleInstance::Role::Sole);
}

TEST(SingleInstance, CopyRunsUnguardedWhenTheLockCannotBeMade) {
    TempDir dir;
    std::ofstream(dir.File("file")) << "x";
    // A folder below a regular file cannot be created, whatever rights the test runs with.
    const QString folder = QString::fromStdString(dir.File("file") + "/below");
    SingleInstance first("TestGuard.5", folder);
    EXPECT_EQ(first.Start(300), SingleInstance::Role::Unguarded);
    SingleInstance second("TestGuard.5", folder);
    EXPECT_EQ(second.Start(300), SingleInstance::Role::Unguarded);
}

TEST(QtChildProcess, StartsTerminatesAndReportsAMissingProgram) {
    QtChildProcess child;
    int error = 0;
    // The child would sleep for 30 seconds, so when it is gone at once, Terminate ended it.
    ASSERT_TRUE(child.Start("/bin/sleep", {"30"}, error));
    EXPECT_TRUE(child.Running());
    child.Terminate();
    EXPECT_FALSE(child.Running());
    EXPECT_FALSE(child.Start("/no/such/program", {}, error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(child.Running());
}

// The sign of long work: nothing before its first word, then the busy pointer and the windows
// repainted at once, the modal progress window once the work goes on, its Cancel, and the
// pointer as it was afterwards.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "graphlib/core/ui/WorkProgress.h"
#include "platform/BusyCursor.h"
#include "platform/EventLoop.h"
#include "tests/support/qt/BusyPointer.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

class PaintCount : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

bool ProgressWindowLeft() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TProgressWindow*>(w)) return true;
    return false;
}

}  // namespace

TEST(WorkProgress, ThePointerAtTheFirstWordThenTheWindowWhoseCancelStopsTheWork) {
    VirtualEventLoop loop;
    ScopedQtBusyCursor pointer;
    PaintCount owner;
    owner.resize(300, 200);
    owner.show();
    QApplication::processEvents();
    {
        TWorkProgress work(&owner, "Экспорт в Comtrade: r.CFG", true);
        // A question the work asks before it starts stands under the normal pointer.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        // Its first moment: the busy pointer, and what waits to be painted is painted.
        const int painted = owner.paints;
        owner.update();
        EXPECT_TRUE(work.Tell(0));
        EXPECT_EQ(PointerShape(), Qt::WaitCursor);
        EXPECT_GT(owner.paints, painted);
        EXPECT_EQ(work.Window(), nullptr);

        loop.Advance(TWorkProgress::kWindowAfterMs - 1);
        EXPECT_TRUE(work.Tell(0.2));
        EXPECT_EQ(work.Window(), nullptr);
        loop.Advance(1);
        EXPECT_TRUE(work.Tell(0.25));
        TProgressWindow* w = work.Window();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(w->windowTitle(), "Экспорт в Comtrade: r.CFG");
        EXPECT_EQ(w->Caption()->text(), "Экспорт в Comtrade: r.CFG");
        EXPECT_EQ(w->Gauge()->value(), w->Gauge()->maximum() / 4);
        EXPECT_TRUE(w->CancelButton()->isVisible());
        // The pointer tells that the program works and takes Cancel.
        EXPECT_EQ(PointerShape(), Qt::BusyCursor);
        GrabToPng(*w, "work_progress.png");

        QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
        EXPECT_FALSE(work.Tell(0.3));
        EXPECT_TRUE(work.Cancelled());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ProgressWindowLeft());
}

TEST(WorkProgress, WorkThatCannotStopOffersNoCancelAndWhatItMadeIsPaintedUnderThePointer) {
    VirtualEventLoop loop;
    ScopedQtBusyCursor pointer;
    PaintCount made;
    {
        BusyCursor enclosing;
        {
            TWorkProgress work(nullptr, "Чтение записи: r.cfg", false);
            work.Tell(0);
            loop.Advance(TWorkProgress::kWindowAfterMs);
            EXPECT_TRUE(work.Tell(0.5));
            TProgressWindow* w = work.Window();
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(w->CancelButton()->isVisible());
            // Esc and the window's closing stop nothing.
            QTest::keyClick(w, Qt::Key_Escape);
            w->close();
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(work.Tell(0.6));

            // Done: the window goes, and what the work made is painted while the pointer is
            // still busy.
            made.resize(200, 100);
            made.show();
            work.Finish();
            EXPECT_EQ(work.Window(), nullptr);
            EXPECT_FALSE(ProgressWindowLeft());
            EXPECT_GT(made.paints, 0);
            EXPECT_EQ(PointerShape(), Qt::WaitCursor);
        }
        // The enclosing scope's pointer.
        EXPECT_EQ(PointerShape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Work that ends within the time shows no window at all.
    TWorkProgress quick(nullptr, "Чтение записи: r.cfg", true);
    quick.Tell(0);
    loop.Advance(TWorkProgress::kWindowAfterMs);
    EXPECT_TRUE(quick.Tell(1));
    EXPECT_EQ(quick.Window(), nullptr);
}

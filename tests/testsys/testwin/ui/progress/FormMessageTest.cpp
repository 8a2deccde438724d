// The download progress window: one at a time, its gauge driven by a download, Cancel and any
// other close freeing it, and a harmonic download into the emulated test set cancelled from it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/regimes/DownloadProgress.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/testwin/ui/FormMessage.h"

namespace {

/// Lets a closed window free itself.
void FreeClosed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ProgressWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        CloseDownloadProgress();
        FreeClosed();
        DataModuleCom = nullptr;
    }
};

}  // namespace

TEST_F(ProgressWindowTest, OneWindowAtATimeWithItsGaugeAndCaption) {
    CloseDownloadProgress();  // none open: nothing happens
    EXPECT_EQ(FormMessage, nullptr);
    ShowDownloadProgress();
    TFormMessage* first = FormMessage;
    ASSERT_NE(first, nullptr);
    ShowDownloadProgress();
    EXPECT_EQ(FormMessage, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle().toStdString(), "Подождите. Загрузка данных в устройство...");
    EXPECT_EQ(first->btCancel->text().toStdString(), "Отменить");
    EXPECT_EQ(first->pnGauge->size(), QSize(320, 18));
    // Wide enough for a title bar to show the caption whole beside its icon and buttons; the
    // gauge and the button in the middle.
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(first->width(), QFontMetrics(bold).horizontalAdvance(first->windowTitle()) + 100);
    EXPECT_EQ(first->pnGauge->x() * 2 + 320, first->width());
    EXPECT_EQ(first->btCancel->x() * 2 + 90, first->width());
    EXPECT_EQ(first->height(), first->btCancel->geometry().bottom() + 1 + 3);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(first->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(first->isModal());

    // A download sets the maximum to its frames and steps once per frame.
    ASSERT_NE(DownloadProgressGauge, nullptr);
    DownloadProgressGauge->SetMax(400);
    for (int i = 0; i < 150; ++i) DownloadProgressGauge->Step();
    EXPECT_EQ(first->gauge->maximum(), 400);
    EXPECT_EQ(first->gauge->value(), 150);
    GrabToPng(*first, "download_progress.png");

    CloseDownloadProgress();
    EXPECT_EQ(FormMessage, nullptr);
    EXPECT_EQ(DownloadProgressGauge, nullptr);
    QPointer<TFormMessage> gone(first);
    FreeClosed();
    EXPECT_TRUE(gone.isNull());
    CloseDownloadProgress();
}

TEST_F(ProgressWindowTest, CancelSetsTheAbortFlagAndAnyCloseFreesTheWindow) {
    TDataModuleCom link;
    DataModuleCom = &link;
    ShowDownloadProgress();
    TDownloadProgress* gauge = DownloadProgressGauge;
    QPointer<TFormMessage> window(FormMessage);
    QTest::mouseClick(window->btCancel, Qt::LeftButton);
    EXPECT_TRUE(link.DownloadAborted);
    EXPECT_EQ(FormMessage, nullptr);
    FreeClosed();
    EXPECT_TRUE(window.isNull());
    // A download that still holds the gauge steps it without a window.
    gauge->Step();
    gauge->SetMax(3);

    // Closed as a window: the next show makes a new one.
    ShowDownloadProgress();
    QPointer<TFormMessage> second(FormMessage);
    second->close();
    EXPECT_EQ(FormMessage, nullptr);
    FreeClosed();
    EXPECT_TRUE(second.isNull());
    ShowDownloadProgress();
    EXPECT_NE(FormMessage, nullptr);
}

namespace {

class CancelFromWindowTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(loop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 1000));
        link->ComTimer.SetEnabled(false);
        DataModuleCom = link.get();
        LibHarmonics = &lib;
        auto s = std::make_unique<TListHarmonic>();
        s->Name = "5";
        s->Components = {{1, 100, 0, 0}, {5, 20, 0, 0}};
        lib.Signals.push_back(std::move(s));
        regime.Signal.fill(lib.At(0));
        Settle();
        mark = emulator.Received().size();
    }
    void TearDown() override {
        CloseDownloadProgress();
        FreeClosed();
        DataModuleCom = nullptr;
        LibHarmonics = nullptr;
    }

    TLibHarmonics lib;
    TConfigGeneral config;
    TVectHarmonic regime;
    size_t mark = 0;
};

}  // namespace

TEST_F(CancelFromWindowTest, CancelledDownloadEndsWithTheEndSequenceAndStop) {
    emulator.LineRate = 9600;
    regime.RunMode = 1;
    regime.Duration = 2;
    MasReal times;
    MatrReal samples;
    regime.BuildDownloadSamples(config, times, samples);
    Bytes frames;
    PackWaveformSamples(samples, frames);

    // What the run control does around a download.
    ShowDownloadProgress();
    QPointer<TFormMessage> window(FormMessage);
    link->DownloadAborted = false;
    int valueAtCancel = -1;
    Timer click(3000, nullptr, &loop);
    click.OnTimer = [&] {
        click.SetEnabled(false);
        valueAtCancel = window->gauge->value();
        GrabToPng(*window, "download_progress_running.png");
        QTest::mouseClick(window->btCancel, Qt::LeftButton);
    };
    click.SetEnabled(true);
    EXPECT_FALSE(regime.SendWaveform(regime.RunMode, samples));
    CloseDownloadProgress();
    FreeClosed();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(link->DownloadAborted);
    EXPECT_FALSE(link->Downloading);
    EXPECT_EQ(link->OutputKind, 0);
    EXPECT_GT(valueAtCancel, 1000);  // the gauge followed the frames

    link->ComTimer.SetEnabled(false);
    loop.Advance(3000);
    const Bytes got = ReceivedFrom(mark);
    // The command, the frames sent, the end sequence, the stop and its state requests.
    const size_t ending = 36 + StopAsked().size();
    ASSERT_GT(got.size(), ending);
    EXPECT_EQ(got[0], CmdWaveformTimed);
    const size_t framesSent = (got.size() - 1 - ending) / 12;
    EXPECT_EQ((got.size() - 1 - ending) % 12, 0u);
    EXPECT_LE(framesSent, static_cast<size_t>(valueAtCancel) + 1);  // at most one more frame
    const Bytes end(WaveformEndSequence().begin(), WaveformEndSequence().end());
    EXPECT_EQ(Bytes(got.end() - long(ending), got.end()), Concat({end, StopAsked()}));
    EXPECT_EQ(Bytes(got.begin() + 1, got.begin() + 1 + long(framesSent * 12)),
              Bytes(frames.begin(), frames.begin() + long(framesSent * 12)));
    EXPECT_FALSE(emulator.Loaded());
}

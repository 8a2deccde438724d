// Messages once the program is told to end: none waits for an answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/MessageService.h"

TEST(MessageService, UnattendedMessagesAreAnsweredWithTheButtonThatStartsNothing) {
    ScriptedMessages service;
    service.SetDefaultAnswer(mrYes);
    struct Attended {
        ~Attended() { AnswerMessagesUnattended(false); }
    } attended;
    AnswerMessagesUnattended();
    const struct {
        unsigned buttons;
        int answer;
    } cases[] = {
        {mbYesNoCancel, mrNo},
        {mbYesNo, mrNo},
        {mbOKCancel, mrCancel},
        {mbOK, mrOk},
    };
    for (const auto& c : cases) EXPECT_EQ(AskQuestion("Сохранить?", c.buttons), c.answer);
    ShowError("Ошибка записи файла конфигурации <mirvas.gcf>!");
    EXPECT_EQ(service.Count(), 0u);  // nothing shown, nothing waited for

    AnswerMessagesUnattended(false);
    EXPECT_EQ(AskQuestion("Сохранить?", mbYesNoCancel), mrYes);
    EXPECT_EQ(service.Count(), 1u);
}

TEST(MessageService, AHeldBoxStandsWhileTheLoopRunsUnderIt) {
    // A box shown from a periodic timer stands 1 s: the loop runs under it as under a real
    // modal box. Another timer goes on firing and sees the box standing; the timer that shows
    // the box is not run again while its handler waits under it; a box shown from the other
    // timer meanwhile stands on top and is answered first.
    VirtualEventLoop loop;
    ScriptedMessages service;
    service.HoldOpen(1000);
    std::vector<int64_t> ticks, shown;
    std::vector<int> standing;
    Timer shows(300, {}, &loop);
    shows.OnTimer = [&] {
        shown.push_back(loop.NowMs());
        if (service.Count() == 0) ShowError("Первое");
    };
    Timer other(100, {}, &loop);
    other.OnTimer = [&] {
        ticks.push_back(loop.NowMs());
        standing.push_back(BoxesStanding());
        if (loop.NowMs() == 700) ShowInfo("Второе");
    };
    shows.SetEnabled(true);
    other.SetEnabled(true);
    loop.Advance(3000);
    ASSERT_EQ(service.Count(), 2u);
    const auto& first = service.All()[0];
    const auto& second = service.All()[1];
    EXPECT_EQ(first.openedMs, 300);
    EXPECT_GE(first.closedMs, 1700);  // held 1 s, and not before the box on top of it
    EXPECT_EQ(second.openedMs, 700);
    EXPECT_EQ(second.closedMs, 1700);
    EXPECT_FALSE(service.Standing());
    EXPECT_EQ(BoxesStanding(), 0);
    // Under the first box the other timer ran on; under the second the first still stood.
    ASSERT_GE(ticks.size(), 20u);
    EXPECT_EQ(ticks[0], 100);
    EXPECT_EQ(ticks[3], 400);
    EXPECT_EQ(standing[3], 1);
    EXPECT_EQ(standing[6], 1);  // 700: the tick that shows the second box
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], 300);
    EXPECT_GE(shown[1], first.closedMs);
}

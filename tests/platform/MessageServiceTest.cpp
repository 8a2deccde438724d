// Messages once the program is told to end: none waits for an answer.

#include <gtest/gtest.h>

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

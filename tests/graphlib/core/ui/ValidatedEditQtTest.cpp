/*
 * Runs the validators on real Qt controls: the text is read from the control, the accepted text is
 * written back, and a correction is reported in an error box. ScriptedMessages stands in for the
 * boxes and records them, so it is created before the first validation in each test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"

TEST(ValidatedEditQt, ClampsWritesBackAndShowsOneErrorBox) {
    ScriptedMessages messages;
    QLineEdit edit;
    edit.setText("12");
    EXPECT_EQ(ValidateFloatEditRange(&edit, 2, "", 10, 0, 1), 10);
    EXPECT_EQ(edit.text(), "10.00");
    // Asserted so that All()[0] below is not read from an empty list.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].text, "Значение не может быть больше, чем 10.00");
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.All()[0].buttons, unsigned(mbOK));

    // Validating again (the focus-out after the box) finds the accepted text and stays quiet.
    EXPECT_EQ(ValidateFloatEditRange(&edit, 2, "", 10, 0, 1), 10);
    EXPECT_EQ(messages.Count(), 1u);
}

TEST(ValidatedEditQt, InvalidTextTakesTheDefault) {
    ScriptedMessages messages;
    QLineEdit edit;
    edit.setText("1,5");
    EXPECT_EQ(ValidateFloatEdit(&edit, 2, 2.5), 2.5);
    // The default is written as it is, not padded to the 2 digits asked for.
    EXPECT_EQ(edit.text(), "2.5");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Некорректное значение!"});

    edit.setText("-30");
    EXPECT_EQ(ValidateIntEditRange(&edit, 0, 100, 5, ""), 0);
    EXPECT_EQ(edit.text(), "0");
    edit.setText("370");
    // 370 is one turn too far and becomes 10, written with the single digit requested.
    EXPECT_EQ(ValidateAngleEdit(&edit, 1, 0), 10);
    EXPECT_EQ(edit.text(), "10.0");
}

TEST(ValidatedEditQt, ComboBoxAndMissingControl) {
    ScriptedMessages messages;
    QComboBox combo;
    // setEditText needs the line edit that only an editable combo box has.
    combo.setEditable(true);
    combo.addItems({"1.0", "5.0"});
    combo.setEditText("7");
    EXPECT_EQ(ValidateFloatComboRange(&combo, 1, 5, 1, 1), 5);
    EXPECT_EQ(combo.currentText(), "5.0");
    EXPECT_EQ(messages.Count(), 1u);

    // Emptied so that the last count covers the calls without a control alone.
    messages.Clear();
    // The cast gives the null pointer a type, which selects the overload for a line edit. Without
    // a control the result is 0, not the default 3, and no box appears.
    EXPECT_EQ(ValidateFloatEdit(static_cast<QLineEdit*>(nullptr), 2, 3), 0);
    EXPECT_EQ(ValidateFloatComboRange(nullptr, 2, 1, 0, 3), 0);
    EXPECT_EQ(messages.Count(), 0u);
}

// The menu bar and tool bar of duzu for the manual's first page: where the manual is opened.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>

#include "tests/help/HelpPictures.h"
#include "tests/programs/app/DuzuProgramFixture.h"

TEST_F(DuzuProgramTest, HelpPictureMainWindow) {
    form->resize(1000, 640);
    QApplication::processEvents();
    const QRect strip = ToolBarStrip(*form, *form->tbDuzu);
    ASSERT_GT(strip.width(), 200);  // the buttons are laid out
    SaveHelpPicture(*form, "duzu", "00_menu_and_toolbar.png", strip);
}

// The menu bar and tool bar of mirvas for the manual's first page: where the manual is opened.

#include <gtest/gtest.h>

#include <QRect>

#include "tests/help/HelpPictures.h"
#include "tests/programs/mirvas/MirvasFixture.h"

TEST_F(MirvasProgramFixture, HelpPictureMainWindow) {
    Start();
    Main().resize(1000, 640);
    FlushEvents();
    const QRect strip = ToolBarStrip(Main(), *Main().tbMain);
    ASSERT_GT(strip.width(), 200);  // the buttons are laid out
    SaveHelpPicture(Main(), "mirvas", "00_menu_and_toolbar.png", strip);
}

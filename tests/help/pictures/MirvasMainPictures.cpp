// The menu bar and tool bar of mirvas for the manual's first page: where the manual is opened.

#include <gtest/gtest.h>

#include <QAction>
#include <QRect>
#include <QToolBar>

#include "oscillograph/ui/DataModuleOsc.h"
#include "tests/help/HelpPictures.h"
#include "tests/programs/mirvas/MirvasFixture.h"

TEST_F(MirvasProgramFixture, HelpPictureMainWindow) {
    Start();
    Main().resize(1000, 640);
    FlushEvents();
    const QRect strip = ToolBarStrip(Main(), *Main().tbMain);
    ASSERT_GT(strip.width(), 200);  // the buttons are laid out
    // The chapter sends the reader to the help button: the picture shows it.
    QWidget* help = Main().tbMain->widgetForAction(Shell().acHelp);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(strip.contains(QRect(help->mapTo(&Main(), QPoint(0, 0)), help->size())));
    SaveHelpPicture(Main(), "mirvas", "00_menu_and_toolbar.png", strip);
}

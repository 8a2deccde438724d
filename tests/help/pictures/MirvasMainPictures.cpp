// The main window of mirvas for the manual's first pages.

#include <gtest/gtest.h>

#include "tests/help/HelpPictures.h"
#include "tests/programs/mirvas/MirvasFixture.h"

TEST_F(MirvasProgramFixture, HelpPictureMainWindow) {
    Start();
    Main().resize(1000, 640);
    FlushEvents();
    SaveHelpPicture(Main(), "mirvas", "main_window.png");
}

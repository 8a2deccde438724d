// The main window of duzu for the manual's first pages.

#include <gtest/gtest.h>

#include <QApplication>

#include "tests/help/HelpPictures.h"
#include "tests/programs/app/DuzuProgramFixture.h"

TEST_F(DuzuProgramTest, HelpPictureMainWindow) {
    form->resize(1000, 640);
    QApplication::processEvents();
    SaveHelpPicture(*form, "duzu", "main_window.png");
}

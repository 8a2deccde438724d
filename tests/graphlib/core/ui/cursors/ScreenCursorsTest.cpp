// The numbered screen cursors: a later registration replaces an earlier one; unregistered
// numbers give the default arrow, -3 the cross.

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>

#include "graphlib/core/ui/ScreenCursors.h"

TEST(ScreenCursors, LaterRegistrationReplacesAndUnregisteredNumbersFallBack) {
    // Registrations are shared by the whole program, so the test starts from an empty set and
    // clears its own at the end.
    ClearScreenCursors();
    QPainterPath bar;
    bar.moveTo(2, 2);
    bar.lineTo(20, 2);
    QPainterPath post;
    post.moveTo(2, 2);
    post.lineTo(2, 20);
    RegisterScreenCursor(1, DrawnCursor(bar, QPoint(2, 2)));
    RegisterScreenCursor(1, DrawnCursor(post, QPoint(3, 4)));

    const QCursor one = ScreenCursor(1);
    EXPECT_EQ(one.hotSpot(), QPoint(3, 4));
    EXPECT_EQ(one.pixmap().toImage(), DrawnCursor(post, QPoint(3, 4)).pixmap().toImage());
    // The bar is drawn with the post's hot spot, so the two pictures can differ only in their
    // shape. This shows that the first registration left nothing behind.
    EXPECT_NE(one.pixmap().toImage(), DrawnCursor(bar, QPoint(3, 4)).pixmap().toImage());
    EXPECT_TRUE(ScreenCursorRegistered(1));

    EXPECT_FALSE(ScreenCursorRegistered(2));
    EXPECT_EQ(ScreenCursor(2).shape(), Qt::ArrowCursor);
    EXPECT_EQ(ScreenCursor(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(ScreenCursor(-3).shape(), Qt::CrossCursor);

    ClearScreenCursors();
    EXPECT_FALSE(ScreenCursorRegistered(1));
}

TEST(ScreenCursors, DrawnPictureShowsOnDarkAndLightBackgrounds) {
    QPainterPath line;
    line.moveTo(4, 16);
    line.lineTo(28, 16);
    // The line runs along y = 16 in a 32 by 32 picture, so the three pixels read below lie on it,
    // just beside it and well away from it.
    const QImage img = DrawnCursor(line, QPoint(16, 16)).pixmap().toImage();
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixelColor(16, 16), QColor(Qt::black));  // the stroke
    // The white edge keeps the black stroke visible on a dark background.
    EXPECT_EQ(img.pixelColor(16, 15), QColor(Qt::white));  // its outline
    EXPECT_EQ(img.pixelColor(16, 5).alpha(), 0);           // transparent elsewhere
}

#pragma once
// The pictures of the record viewer: the tool cursors of the record display and the images of
// the menus and the tool bar (imList), drawn from simple line shapes so that they show on any
// theme. A tool's image has a second form, its checked image, with the same glyph on a
// highlighted tile.

#include <QIcon>
#include <QString>

class QCursor;
class QPainterPath;
class QPoint;

/// The line shape of a tool cursor (32 x 32 picture) and its hot spot; an empty shape for an
/// unknown name.
QPainterPath OscCursorShape(const QString& resource, QPoint& hotSpot);

/// The picture of imList index `image` (the indices of the action table); a checkable action
/// passes the index of its checked image too, and the icon shows it while checked.
QIcon OscImage(int image, int checkedImage = -1);

/// The number of pictures in imList (indices 0 .. kOscImageCount - 1).
inline constexpr int kOscImageCount = 53;

#pragma once
// The program's numbered screen cursors. The record display's tools name their cursors by
// number (1 to 17, registered at start-up); 0 is the default arrow and -3 the cross. A number
// registered again takes the new cursor.

#include <QCursor>

class QPainterPath;
class QPoint;
class QPointF;

/// Registers `cursor` under `number`, replacing a cursor registered there before.
void RegisterScreenCursor(int number, const QCursor& cursor);
/// True when a cursor was registered under `number`.
bool ScreenCursorRegistered(int number);
/// The cursor of `number`: a registered one, the cross for -3, else the default arrow.
QCursor ScreenCursor(int number);
/// Forgets every registered cursor (also done when the application object ends).
void ClearScreenCursors();

/// A cursor picture drawn from `shape` on a transparent 32 x 32 picture: black one-pixel
/// strokes over a white outline, so that it shows on dark and light backgrounds alike.
QCursor DrawnCursor(const QPainterPath& shape, const QPoint& hotSpot);
/// Adds to `shape` a line from `from` to `to` with a 4-pixel head at `to`.
void AddCursorArrow(QPainterPath& shape, const QPointF& from, const QPointF& to);

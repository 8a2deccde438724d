#pragma once
// Small builders of the regime pages' controls, placed at fixed positions as on the pages'
// designs, and the colour setters the pages share.

#include <QString>

#include "platform/Color.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

/// Left edge of the pages' right-hand groups: beyond the binary-input and binary-output boxes,
/// which the pages show at their left edge (their widest, with every input disabled, is about
/// 830 pixels).
inline constexpr int kRightColumnX = 850;

/// A label with its text at (x, y).
QLabel* PlaceLabel(QWidget* parent, const QString& text, int x, int y, int w = -1, int h = 18);
/// A group box with its title.
QGroupBox* PlaceGroup(QWidget* parent, const QString& title, int x, int y, int w, int h);
QPushButton* PlaceButton(QWidget* parent, const QString& text, int x, int y, int w = 85,
                         int h = 27);
/// Puts an existing widget at (x, y, w, h) on `parent`.
template <class W>
W* Place(W* widget, QWidget* parent, int x, int y, int w, int h);
/// A running-time panel: black, lime text, centred.
QLabel* PlaceTimePanel(QWidget* parent, int x, int y, int w = 90, int h = 25);
/// A black bordered panel that holds a picture.
QFrame* PlacePicturePanel(QWidget* parent, int x, int y, int w, int h);

/// Background and text of an edit (clWindow and clWindowText: the window's own).
void SetEditColors(QLineEdit* edit, TColor background, TColor text);
/// The text colour of a label.
void SetLabelColor(QLabel* label, TColor color);
/// Background (and, when given, text) of a panel or label that fills its background.
void SetPanelColors(QWidget* panel, TColor background, TColor text = clNone);
/// The background colour a widget fills itself with.
TColor PanelColor(const QWidget* panel);
/// The colours an edit shows.
TColor EditBackground(const QLineEdit* edit);
TColor EditTextColor(const QLineEdit* edit);

template <class W>
W* Place(W* widget, QWidget* parent, int x, int y, int w, int h) {
    widget->setParent(parent);
    widget->setGeometry(x, y, w, h);
    return widget;
}

#pragma once
// The pictures of the binary contacts on the module windows: the relay-contact symbol of an
// input's state (a paint box) or of an output's start state (the combo items), and the lamps.

#include <QWidget>

#include <functional>

class QPixmap;

/// A paint box with the contact symbol of a state: white, a black pen of width 1, the symbol
/// at (5, 0).
class TContactStateBox : public QWidget {
    Q_OBJECT
public:
    /// `state` gives the state to draw (0 open, 1 closed) each time the box is painted.
    explicit TContactStateBox(std::function<int()> state, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<int()> state_;
};

/// The contact symbol of state 0 (open) or 1 (closed) on white, at the left edge; the closed
/// one 3 pixels higher (the start-state combo's items).
QPixmap ContactSymbolPixmap(int state);
/// The lamp picture: red for closed, black for open.
QPixmap LampPixmap(bool closed);

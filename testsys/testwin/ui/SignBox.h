#pragma once
// The 17 x 17 sign box of a DC quantity: the page paints the quantity's sign in it and a double
// click on it turns the sign over.

#include <functional>

#include "testsys/regimes/ui/DiagramDirectControlsQt.h"

class QMouseEvent;

class TSignBox : public TDirectPaintBoxQt {
    Q_OBJECT
public:
    explicit TSignBox(QWidget* parent = nullptr);

    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

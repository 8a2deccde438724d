#pragma once
// The picture of the line scheme on the left of the fault-location dialogs: the substations
// with their networks, the line (or the three branches meeting at the tap), the recorders and
// a fault on the line.

#include <QWidget>

class TKZScheme : public QWidget {
public:
    /// `ends`: 1 one-ended (the far end's network without a recorder), 2 two-ended, 3 branched.
    TKZScheme(int ends, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int ends_;
};

#pragma once
// The spin button beside a frequency edit: an up and a down arrow, each a click of its own.

#include <QWidget>

class QToolButton;

class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    QToolButton* Up() const { return up_; }
    QToolButton* Down() const { return down_; }

signals:
    void upClick();
    void downClick();

private:
    QToolButton* up_;
    QToolButton* down_;
};

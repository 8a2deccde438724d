#pragma once
// The choice of the harmonic orders a harmonic-analysis display shows.

#include <QDialog>

#include <vector>

class QListWidget;

/// "Отображение гармоник": one check box per order from 0.
class TFormVisibleH : public QDialog {
    Q_OBJECT
public:
    explicit TFormVisibleH(const std::vector<bool>& visible, QWidget* parent = nullptr);

    QListWidget* List() const { return clbHarmonics; }
    std::vector<bool> Visible() const;

private:
    QListWidget* clbHarmonics = nullptr;
};

/// 1 with every order's state written back when confirmed, 2 otherwise.
int ExecuteVisibleHarmonicsDialog(std::vector<bool>& Visible, QWidget* parent = nullptr);

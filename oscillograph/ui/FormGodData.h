#pragma once
// The channel choice of the hodograph dialogs ("Выбор сигнала"): the channels of a record with
// one of them marked; a click on a channel's row, its mark or its name, marks it instead.

#include <QDialog>

class QTableWidget;
class TFileHeadGraph;

class TFormGodData : public QDialog {
    Q_OBJECT
public:
    /// Marks channel `index` of head alone (none for -1) in the header's Selected flags.
    TFormGodData(TFileHeadGraph& head, int index, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return sgGraph; }
    /// A click in any column of channel row `row` (from 0) marks that channel alone.
    void GridClick(int row, int column);
    /// The first marked channel; -1 when none.
    int Chosen() const;

protected:
    /// Ok without a marked channel says "Нет выбранных сигналов!" and the dialog stays open.
    void done(int result) override;

private:
    void ShowMarks();

    TFileHeadGraph& head_;
    QTableWidget* sgGraph = nullptr;
};

/// Runs the channel choice on head; on Ok Index is the marked channel (-1 none), otherwise -1.
/// Returns the modal result (1 Ok, 2 Cancel).
int ExecuteHodographChannelDialog(TFileHeadGraph& head, int& index, QWidget* parent = nullptr);

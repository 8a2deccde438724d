/*
 * Edits eleven numbers of the turbine and generator model in a modal dialog that works on its own
 * copy. The constructor lays out two groups, each a painted diagram beside a column of edits, and
 * files the edits in edParam by parameter number. That number links screen and data: ShowParams
 * writes the array form of Params to the edits, and edParamExit finds the number of the edit left,
 * checks its text against the limits and rebuilds Params. ExecuteModelGenDialog copies in, shows,
 * and copies out only on OK.
 */
#include "testsys/modules/synchro/ui/FormModelGen.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

/// A block diagram: a chain of boxes with the transfer of each, joined by arrows, and a
/// feedback line from the output back to the first box.
class BlockDiagram : public QWidget {
public:
    BlockDiagram(std::vector<QString> blocks, QString input, QString output, QWidget* parent)
        : QWidget(parent),
          blocks_(std::move(blocks)),
          input_(std::move(input)),
          output_(std::move(output)) {
        // At this minimum a block gets 120 pixels: five blocks ask for 660, and paintEvent
        // computes (660 - 60) / 5 = 120, of which the box takes 100. The height of 90 leaves room
        // for the feedback line at y = 78.
        setMinimumSize(120 * static_cast<int>(blocks_.size()) + 60, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        const int n = static_cast<int>(blocks_.size());
        // The max keeps the division valid for an empty list of blocks.
        const int w = (width() - 60) / std::max(n, 1);
        const int y = 30, h = 28;
        p.drawText(QRect(0, y - 18, 40, 16), Qt::AlignLeft, input_);
        int x = 30;
        for (int i = 0; i < n; ++i) {
            const QRect box(x + 10, y, w - 20, h);
            p.drawLine(x, y + h / 2, box.left(), y + h / 2);
            p.drawLine(box.left() - 5, y + h / 2 - 3, box.left(), y + h / 2);
            p.drawLine(box.left() - 5, y + h / 2 + 3, box.left(), y + h / 2);
            p.drawRect(box);
            p.drawText(box, Qt::AlignCenter, blocks_[static_cast<size_t>(i)]);
            x += w;
        }
        // After the loop x is 30 + n * w, so x - 10 is where the last box ends and the output line
        // starts.
        p.drawLine(x - 10, y + h / 2, x + 20, y + h / 2);
        p.drawText(QRect(x - 10, y - 18, 60, 16), Qt::AlignLeft, output_);
        // Feedback to the first block.
        p.drawLine(x + 10, y + h / 2, x + 10, y + h + 20);
        p.drawLine(x + 10, y + h + 20, 20, y + h + 20);
        p.drawLine(20, y + h + 20, 20, y + h / 2);
    }

private:
    std::vector<QString> blocks_;
    QString input_, output_;
};

QString Fixed(double v) {
    return QString::fromStdString(FormatFixed(v, 2));
}

}  // namespace

TFormModelGen::TFormModelGen(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Параметры модели турбоагрегата");
    auto* layout = new QVBoxLayout(this);
    struct Row {
        const char* label;
        const char* unit;
    };
    // `first` is the parameter number of the group's first row: the turbine takes 0 to 5, the
    // generator 6 to 10. The rows must therefore stand in the order of ToArray and FromArray.
    const auto group = [&](const char* title, std::vector<QString> blocks, const QString& in,
                           const QString& out, const std::vector<Row>& rows, int first) {
        auto* box = new QGroupBox(title, this);
        auto* h = new QHBoxLayout(box);
        h->addWidget(new BlockDiagram(std::move(blocks), in, out, box), 1);
        auto* grid = new QGridLayout;
        for (size_t r = 0; r < rows.size(); ++r) {
            const int k = first + static_cast<int>(r);
            auto* edit = new QLineEdit(box);
            edit->setAlignment(Qt::AlignRight);
            edit->setFixedWidth(80);
            edParam[static_cast<size_t>(k)] = edit;
            grid->addWidget(new QLabel(rows[r].label, box), static_cast<int>(r), 1, Qt::AlignRight);
            grid->addWidget(edit, static_cast<int>(r), 2);
            grid->addWidget(new QLabel(rows[r].unit, box), static_cast<int>(r), 3);
            // The governor's two limits share one "µ" beside them.
            if (k == 3) grid->addWidget(new QLabel("µ", box), static_cast<int>(r), 0, 2, 1);
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] { edParamExit(edit); });
        }
        h->addLayout(grid);
        layout->addWidget(box);
    };
    group("Турбина", {"kр.ч.о", "µ", "1/(pTт+1)", "1/(pTj+kоп)"}, "ωуст", "ωг",
          {{"Tj:", "сек"},
           {"Tт:", "сек"},
           {"kр.ч.о:", "о.е"},
           {"min:", "о.е"},
           {"max:", "о.е"},
           {"kоп:", "о.е"}},
          0);
    group(
        "Генератор", {"k0U + p·k1U", "Uр", "1/(pTd0+1)"}, "Uуст", "Uг",
        {{"Td0:", "сек"}, {"k0u:", "о.е"}, {"k1u:", "о.е"}, {"Uр.min:", "о.е"}, {"Uр.max:", "о.е"}},
        6);
    AddDialogButtons(this, layout, "Ok", "Отменить");
}

void TFormModelGen::ShowParams() {
    const auto values = Params.ToArray();
    for (size_t k = 0; k < values.size(); ++k) edParam[k]->setText(Fixed(values[k]));
}

void TFormModelGen::edParamExit(QLineEdit* edit) {
    auto values = Params.ToArray();
    size_t k = 0;
    while (k < edParam.size() && edParam[k] != edit) ++k;
    if (k == edParam.size()) return;
    double lo = 0, hi = 0;
    // The limits are asked for with Params as it stood before this edit; the old value goes to the
    // check together with them.
    ModelParamLimits(k, Params, lo, hi);
    values[k] = ValidateFloatEditRange(edit, 2, "", hi, lo, values[k]);
    Params = TModelParams::FromArray(values);
}

int ExecuteModelGenDialog(TModelParams& Params, QWidget* parent) {
    TFormModelGen form(parent ? parent : QApplication::activeWindow());
    form.Params = Params;
    // The constructor puts no text into the edits, so they are filled here, once Params holds the
    // caller's values.
    form.ShowParams();
    if (form.exec() != QDialog::Accepted) return mrCancel;
    Params = form.Params;
    return mrOk;
}

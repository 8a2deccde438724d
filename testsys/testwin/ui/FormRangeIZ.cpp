/*
 * Runs a small modal dialog for the four limits of a display window and returns them as an ordered
 * rectangle. The constructor loads the range into Values and the edits, leaving an edit writes its
 * number back to Values, and ExecuteRangeDialog turns Values into bounds after OK. On any other
 * result the caller's range stays untouched.
 */
#include "testsys/testwin/ui/FormRangeIZ.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"

TDrawBounds OrderedRange(const TDrawBounds& typed, bool equalScale) {
    TDrawBounds r = typed;
    // The swaps come before the spans are taken, so w and h below cannot come out negative for a
    // reversed pair.
    if (r.MinX > r.MaxX) std::swap(r.MinX, r.MaxX);
    if (r.MinY > r.MaxY) std::swap(r.MinY, r.MaxY);
    if (equalScale) {
        const double w = r.MaxX - r.MinX, h = r.MaxY - r.MinY;
        if (w < h) {
            // With X 0..10 and Y 0..30, w is 10 and h is 30; the middle 5 stays put and X becomes
            // -10..20. Equal spans are left as they are.
            const double m = (r.MinX + r.MaxX) / 2;
            r.MinX = m - h / 2;
            r.MaxX = m + h / 2;
        } else if (h < w) {
            const double m = (r.MinY + r.MaxY) / 2;
            r.MinY = m - w / 2;
            r.MaxY = m + w / 2;
        }
    }
    return r;
}

TFormRangeIZ::TFormRangeIZ(const TRangeDialogTexts& t, const TDrawBounds& range, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Границы поля отображения");
    setFixedSize(250, 190);
    auto* box = new QGroupBox("Координаты", this);
    box->setGeometry(8, 4, 234, 140);
    const std::string captions[4] = {t.XMin, t.XMax, t.YMin, t.YMax};
    const std::string units[4] = {t.XUnit, t.XUnit, t.YUnit, t.YUnit};
    Values = {range.MinX, range.MaxX, range.MinY, range.MaxY};
    for (size_t k = 0; k < 4; ++k) {
        const int y = 22 + static_cast<int>(k) * 28;
        auto* label = new QLabel(QString::fromStdString(captions[k] + ":"), box);
        label->setGeometry(10, y + 2, 60, 18);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edLimit[k] = new QLineEdit(QString::fromStdString(FormatFixed(Values[k], 2)), box);
        edLimit[k]->setGeometry(76, y, 100, 22);
        edLimit[k]->setAlignment(Qt::AlignRight);
        auto* unit = new QLabel(QString::fromStdString(units[k]), box);
        unit->setGeometry(182, y + 2, 40, 18);
        connect(edLimit[k], &QLineEdit::editingFinished, this,
                [this, k] { Values[k] = ValidateFloatEdit(edLimit[k], 2, Values[k]); });
    }
    btOk = new QPushButton("Ok", this);
    btOk->setGeometry(74, 154, 80, 25);
    btCancel = new QPushButton("Отменить", this);
    btCancel->setGeometry(162, 154, 80, 25);
    connect(btOk, &QPushButton::clicked, this, [this] {
        // An edit still being typed in counts.
        for (size_t k = 0; k < 4; ++k) Values[k] = ValidateFloatEdit(edLimit[k], 2, Values[k]);
        done(mrOk);
    });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int ExecuteRangeDialog(const TRangeDialogTexts& texts, bool equalScale, TDrawBounds& range,
                       QWidget* parent) {
    TFormRangeIZ form(texts, range, parent ? parent : QApplication::activeWindow());
    if (form.exec() != mrOk) return mrCancel;
    const auto& v = form.Values;
    // Values holds both X limits and then both Y limits, while the bounds take the two minima
    // first, hence the crossed indices.
    range = OrderedRange({v[0], v[2], v[1], v[3]}, equalScale);
    return mrOk;
}

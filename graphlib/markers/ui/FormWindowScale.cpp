/*
 * Edits working copies of one sub-window's scale, limits and height in a modal form. SetMode keeps
 * the radio buttons, the stored mode and the enabled edits in step. Text goes into the copies when
 * an edit is left and once more in done(), which keeps the form open if a value is not taken.
 * ExecuteWindowScaleDialog then compares the copies with the caller's values to decide which
 * display modes change, and only after that overwrites them.
 */
#include "graphlib/markers/ui/FormWindowScale.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "platform/ColorContrast.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"

using namespace DialogKit;

namespace {

// Used both to write the numbers into the edits and to take them back, so the text shown and the
// value read go by the same number of digits.
constexpr int kDigits = 4;
constexpr int32_t kMaxHeight = 1000;  // [px]
constexpr double kMaxScale = 1000;

}  // namespace

TFormWindowScale::TFormWindowScale(const TTexts& legend, TColor background, double max, double min,
                                   double scale, int32_t scaleMode, int32_t extra, int32_t height,
                                   QWidget* parent)
    : QDialog(parent), Max(max), Min(min), Scale(scale), ScaleMode(scaleMode), Height(height) {
    ApplyDialogFont(this);
    setWindowTitle(QString::fromUtf8("Масштаб подокна"));

    edName = Named(new QLineEdit(Q(legend.Text)), "edName");
    edName->setReadOnly(true);
    QPalette pal = edName->palette();
    // The name is shown in the legend's own colour on the display's background, passed through
    // LegibleOn so that the text keeps its contrast there.
    pal.setColor(QPalette::Text, ToQColor(LegibleOn(legend.Colour, background, kTextContrast)));
    pal.setColor(QPalette::Base, ToQColor(background));
    edName->setPalette(pal);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(Colon("Наименование")));
    nameRow->addWidget(edName, 1);

    auto* scaleGroup = Named(new QGroupBox(QString::fromUtf8("Масштаб")), "gbScale");
    rbAuto = Named(new QRadioButton(QString::fromUtf8("Автомасштаб")), "rbAutoScaleY");
    rbScale = Named(new QRadioButton(QString::fromUtf8("Масштаб:")), "rbScaleY");
    rbLimit = Named(new QRadioButton(Colon("Границы")), "rbLimitY");
    edScale = Named(new QLineEdit(Q(FormatFixed(scale, kDigits))), "edScale");
    edMin = Named(new QLineEdit(Q(FormatFixed(min, kDigits))), "edMin");
    edMax = Named(new QLineEdit(Q(FormatFixed(max, kDigits))), "edMax");
    auto* sg = new QGridLayout(scaleGroup);
    sg->addWidget(rbAuto, 0, 0, 1, 3);
    sg->addWidget(rbScale, 1, 0);
    sg->addWidget(edScale, 1, 1);
    sg->addWidget(rbLimit, 2, 0);
    sg->addWidget(new QLabel(Colon("минимум")), 2, 1);
    sg->addWidget(edMin, 2, 2);
    sg->addWidget(new QLabel(QString::fromUtf8("максимум:")), 3, 1);
    sg->addWidget(edMax, 3, 2);

    auto* heightGroup = Named(new QGroupBox(QString::fromUtf8("Высота")), "gbHeight");
    edHeight = Named(new QLineEdit(QString::number(height)), "edHeight");
    // The height with the layout's addition: an extra of 40 and a height of 100 show 140. The edit
    // is disabled because this number is a result and is not read back.
    edActual = Named(new QLineEdit(QString::number(extra + height)), "edActual");
    edActual->setEnabled(false);
    auto* hg = new QGridLayout(heightGroup);
    hg->addWidget(new QLabel(Colon("Минимальная")), 0, 0);
    hg->addWidget(edHeight, 0, 1);
    hg->addWidget(new QLabel(Colon("Фактическая")), 1, 0);
    hg->addWidget(edActual, 1, 1);

    auto* ok = Named(new QPushButton("Ok"), "btOk");
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(QString::fromUtf8("Отменить")), "btCancel");
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(scaleGroup);
    layout->addWidget(heightGroup);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked comes from the user only, not from setChecked, so the setChecked calls in SetMode do
    // not lead back into these handlers.
    connect(rbAuto, &QRadioButton::clicked, this, &TFormWindowScale::rbAutoScaleYClick);
    connect(rbScale, &QRadioButton::clicked, this, &TFormWindowScale::rbScaleYClick);
    connect(rbLimit, &QRadioButton::clicked, this, &TFormWindowScale::rbLimitYClick);
    for (QLineEdit* e : {edScale, edMin, edMax, edHeight})
        connect(e, &QLineEdit::editingFinished, this, &TFormWindowScale::edParamExit);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it works on the buttons and edits created above.
    SetMode(scaleMode);
}

// The one place that changes ScaleMode after construction, so the edits enabled match the mode
// TakeEdits goes by. A starting mode outside 0 to 2 leaves all three buttons off and the scale and
// limit edits disabled.
void TFormWindowScale::SetMode(int mode) {
    ScaleMode = mode;
    rbAuto->setChecked(mode == 0);
    rbScale->setChecked(mode == 1);
    rbLimit->setChecked(mode == 2);
    edScale->setEnabled(mode == 1);
    edMin->setEnabled(mode == 2);
    edMax->setEnabled(mode == 2);
}

void TFormWindowScale::rbAutoScaleYClick() {
    SetMode(0);
}
void TFormWindowScale::rbScaleYClick() {
    SetMode(1);
}
void TFormWindowScale::rbLimitYClick() {
    SetMode(2);
}

// Takes the height and the edits of the current mode into the form's copies; false if one of them
// was not taken quietly, which stops OK from closing the form.
bool TFormWindowScale::TakeEdits() {
    // The edits of the other scaling modes are disabled and keep what they were given.
    bool quiet = TakeInt(edHeight, ConfigGraph.MinWindowHeight, kMaxHeight, Height);
    // The call stands to the left of && so that it runs even after the height has given false; the
    // other way round, the scale would be skipped. The limits below follow the same order.
    if (ScaleMode == 1) quiet = TakeFloat(edScale, kDigits, kMaxScale, 0, Scale) && quiet;
    if (ScaleMode == 2) {
        quiet = TakeFloat(edMin, kDigits, Min) && quiet;
        quiet = TakeFloat(edMax, kDigits, Max) && quiet;
    }
    return quiet;
}

// Finds the edit through sender(), which is set only while a signal is being delivered; called
// directly, this does nothing. The results are ignored here, since leaving an edit has nothing to
// hold back.
void TFormWindowScale::edParamExit() {
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (edit == edHeight)
        TakeInt(edHeight, ConfigGraph.MinWindowHeight, kMaxHeight, Height);
    else if (edit == edScale)
        TakeFloat(edScale, kDigits, kMaxScale, 0, Scale);
    else if (edit == edMin)
        TakeFloat(edMin, kDigits, Min);
    else if (edit == edMax)
        TakeFloat(edMax, kDigits, Max);
}

// Both OK and Cancel arrive here. Only OK takes the edits, so Cancel closes the form whatever they
// contain.
void TFormWindowScale::done(int result) {
    if (result == QDialog::Accepted && !TakeEdits()) return;
    QDialog::done(result);
}

int ExecuteWindowScaleDialog(TConfigGraph& Config, const TTexts& Legend, TColor Background,
                             double& Max, double& Min, double& Scale, int32_t& ScaleMode,
                             int32_t Extra, int32_t& Height, QWidget* parent) {
    TFormWindowScale form(Legend, Background, Max, Min, Scale, ScaleMode, Extra, Height,
                          parent ? parent : QApplication::activeWindow());
    CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Compared before it is overwritten: a height changed from 100 to 120 switches the whole
    // display to separate heights, while one left at 100 keeps HeightMode as it was. The scaling
    // mode below works the same way.
    if (form.Height != Height) {
        Height = form.Height;
        Config.HeightMode = 2;
    }
    if (form.ScaleMode != ScaleMode) {
        ScaleMode = form.ScaleMode;
        Config.AxisY.ScaleMode = 3;
    }
    // Written back in each mode, so a number taken before the user switched modes is kept too.
    Scale = form.Scale;
    Min = form.Min;
    Max = form.Max;
    return mrOk;
}

/*
 * Builds the impedance hodograph dialog around the record, signal and colour controls of
 * TFormGodBase and adds the tolerance, the line angle and a zone preview. The dialog edits its own
 * values: tolerance_ and lineAngle_ start from the given config and zones_ from the header of an
 * open hodograph. The two number fields pass their values on when an edit finishes, and
 * btZonesClick runs the zone editor on zones_. Header and config are written only by
 * ExecuteImpedanceHodographDialog, after Ok, so Cancel needs no undo.
 */
#include "oscillograph/ui/FormGodographZ.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "graphlib/record/FileHeadGraph.h"
#include "oscillograph/ui/FormZona.h"
#include "oscillograph/ui/ZonePreviewBox.h"
#include "platform/MessageService.h"

namespace {

using DialogKit::Named;
using DialogKit::Q;

// Decimals of the two number fields. Formatting and validation share each constant, so a shown
// value can be read back with the same precision.
constexpr int kToleranceDigits = 6;
constexpr int kAngleDigits = 2;

/// An edit followed by its unit.
QWidget* WithUnit(QWidget* edit, const char* unit) {
    // The row has no parent yet; QFormLayout::addRow adopts it, and the row's own layout adopts
    // the edit and the label.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(new QLabel(Q(unit)));
    return row;
}

}  // namespace

TFormGodographZ::TFormGodographZ(TFileHeadGraph* head, const TConfigGraph& config, QWidget* parent)
    : TFormGodBase(head, "Напряжение", "Ток", true, parent),
      tolerance_(config.CurrentTolerance),
      lineAngle_(config.LineAngle) {
    if (head) zones_.Assign(*head->Zones);
    setWindowTitle(Editing() ? "Редактирование годографа сопротивления"
                             : "Построение годографа сопротивления");

    edTolerance = Named(new QLineEdit(Q(FormatFixed(tolerance_, kToleranceDigits))), "edTolerance");
    // The tolerance can be changed only for a new hodograph. When editing an open one, Tolerance()
    // still returns the value taken from the config.
    edTolerance->setEnabled(!Editing());
    edTolerance->setMinimumWidth(90);
    connect(edTolerance, &QLineEdit::editingFinished, this,
            [this] { tolerance_ = ValidateFloatEdit(edTolerance, kToleranceDigits, tolerance_); });
    edLineAngle = Named(new QLineEdit(Q(FormatFixed(lineAngle_, kAngleDigits))), "edLineAngle");
    edLineAngle->setMinimumWidth(90);
    connect(edLineAngle, &QLineEdit::editingFinished, this, [this] {
        lineAngle_ = ValidateFloatEditRange(edLineAngle, kAngleDigits, "", 360, -360, lineAngle_);
    });
    auto* gbParams = Named(new QGroupBox("Параметры"), "gbParams");
    auto* form = new QFormLayout(gbParams);
    form->addRow(Q("Погрешность по току для Z=U/I:"), WithUnit(edTolerance, "% Imax"));
    form->addRow(Q("Угол линии:"), WithUnit(edLineAngle, "°"));
    // The colour panel and button come from TFormGodBase; adding them to this layout moves them
    // into the row, and the base's pointers to them stay valid.
    auto* colour = new QWidget;
    auto* ch = new QHBoxLayout(colour);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->addWidget(pnColour, 1);
    ch->addWidget(btColour);
    form->addRow(Q("Цвет годографа:"), colour);

    auto* gbZones = Named(new QGroupBox("Зоны срабатывания"), "gbZones");
    btZones = Named(new QPushButton("Построение / Выбор ..."), "btZones");
    // Push buttons in a QDialog are auto-default; without this, Enter could open the zone editor
    // instead of pressing the dialog's default button.
    btZones->setAutoDefault(false);
    connect(btZones, &QPushButton::clicked, this, &TFormGodographZ::btZonesClick);
    pbZones = Named(new TZonePreviewBox, "pbZones");
    pbZones->setMinimumSize(260, 200);
    pbZones->OnPaint = [this](Canvas& c, int w, int h) {
        TZonaPaintStyle style;
        style.BackgroundColour = ConfigGraph.BackgroundColor;
        style.AxisColour = ConfigGraph.AxesColor;
        style.TextColour = ConfigGraph.TextColor;
        style.GridColour = ConfigGraph.GridColor;
        // These flags are set on zones_ itself, not on a temporary copy, so each paint of the
        // preview changes the dialog's set.
        zones_.AutoScale = true;
        zones_.ShowPoints = zones_.ShowTrajectory = false;
        zones_.Paint(c, TZonaPaintTarget::Screen, w, h, style, -1, lineAngle_, {}, 1);
    };
    auto* zv = new QVBoxLayout(gbZones);
    zv->addWidget(btZones, 0, Qt::AlignLeft);
    zv->addWidget(pbZones, 1);

    // The colours are read from the program-wide ConfigGraph when the editor opens, not from the
    // constructor's config.
    ZonesDialog = [this](TZonaData& zones, QWidget* preview) {
        return ExecuteZonesDialog(&zones, primary_, preview, true, false, false,
                                  ConfigGraph.BackgroundColor, ConfigGraph.AxesColor,
                                  ConfigGraph.ContrastColor, this);
    };

    auto* left = new QVBoxLayout;
    left->addWidget(gbFile);
    left->addWidget(gbSignal[0]);
    left->addWidget(gbSignal[1]);
    left->addWidget(gbParams);
    left->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(gbZones, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(DialogKit::OkCancelButtons(this));
    DialogKit::CentreDialog(this, true);
}

void TFormGodographZ::btZonesClick() {
    if (ZonesDialog(zones_, pbZones) != mrOk) return;
    // setText does not emit editingFinished, so the member and the field are both set here. The
    // field shows two decimals while lineAngle_ keeps the full value.
    lineAngle_ = zones_.LineAngle;
    edLineAngle->setText(Q(FormatFixed(lineAngle_, kAngleDigits)));
    pbZones->update();
}

int ExecuteImpedanceHodographDialog(TFileHeadGraph* Head, TConfigGraph& Config, QWidget* parent) {
    TFormGodographZ form(Head, Config, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Read after exec, because a new hodograph starts without a header and gets one when a record
    // is read.
    TFileHeadGraph* head = form.Head();
    if (!head) return mrOk;
    head->HodographColour = form.Colour();
    Config.CurrentTolerance = form.Tolerance();
    Config.LineAngle = form.LineAngle();
    if (!head->Zones) head->Zones = std::make_unique<TZonaData>();
    head->Zones->Assign(form.Zones());
    return mrOk;
}

/*
 * Edits an ellipse zone through a form bound to a private copy, zone_, and redraws a preview as
 * values change. The constructor copies the caller's zone first, then hands that copy to the
 * parameter box and the number edits, along with one shared repaint callback. ExecuteEllipseDialog
 * assigns the copy back only after Ok, so Cancel leaves the caller's zone unchanged.
 */
#include "oscillograph/ui/FormEllipse.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "graphlib/core/ui/DialogKit.h"
#include "oscillograph/ui/ZoneParamsBox.h"
#include "oscillograph/ui/ZonePreviewBox.h"
#include "platform/MessageService.h"

TFormEllipse::TFormEllipse(const TZonaEllipse& zone, TColor background, TColor colour2,
                           TColor colour3, QWidget* parent)
    : QDialog(parent) {
    zone_.Assign(zone);
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Элипс");
    preview_ = DialogKit::Named(new TZonePreviewBox(this), "pbPreview");
    preview_->setMinimumSize(220, 220);
    // zone_ is read at every paint, so the picture follows the edits made so far. The background
    // is filled over the whole area first because the shape is drawn on top of it.
    preview_->OnPaint = [this, background, colour2](Canvas& c, int w, int h) {
        c.brush = {background, BrushStyle::Solid};
        c.FillRect({0, 0, w, h});
        zone_.PaintPreview(c, w, h, background, colour2, 1, 0);
    };
    (void)colour3;
    // update() only queues a paint, so several changes handled together can end in a single
    // redraw.
    const auto repaint = [this] { preview_->update(); };

    params_ = new TZoneParamsBox(this, zone_);
    params_->OnChanged = repaint;
    edReach = DialogKit::Named(NumberEdit(this, zone_.Reach, 2, repaint), "edReach");
    edAngle = DialogKit::Named(NumberEdit(this, zone_.Angle, 2, repaint), "edAngle");
    edOffset = DialogKit::Named(NumberEdit(this, zone_.Offset, 2, repaint), "edOffset");
    edRatio = DialogKit::Named(NumberEdit(this, zone_.WidthRatio, 2, repaint), "edRatio");

    auto* gbParams = DialogKit::Named(new QGroupBox("Параметры"), "gbParams");
    auto* form = new QFormLayout(gbParams);
    // Rows appear in the order of these calls, which is how the rows of params_ end up around the
    // four edits made here; moving a call moves its row.
    params_->AddNameRow(form);
    AddRow(form, "Рассчетное сопротивление", edReach, "Ом");
    AddRow(form, "Угол м.ч.", edAngle, "°");
    AddRow(form, "Смещение", edOffset, "%");
    AddRow(form, "Соотношение сторон элипса", edRatio, "в.о");
    params_->AddTripRows(form);
    params_->AddTolerances(form);
    params_->AddOutlineRows(form);

    auto* gbPreview = DialogKit::Named(new QGroupBox("Образец"), "gbPreview");
    auto* pv = new QVBoxLayout(gbPreview);
    pv->addWidget(preview_);

    auto* top = new QHBoxLayout;
    top->addWidget(gbParams);
    top->addWidget(gbPreview, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(DialogKit::OkCancelButtons(this));
    DialogKit::CentreDialog(this, true);
}

int ExecuteEllipseDialog(TZonaEllipse& zone, TColor background, TColor colour2, TColor colour3,
                         QWidget* parent) {
    TFormEllipse form(zone, background, colour2, colour3, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    zone.Assign(form.Zone());
    return mrOk;
}

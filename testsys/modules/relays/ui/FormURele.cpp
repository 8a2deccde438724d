/*
 * Builds the settings and result window for a relay whose kind_, fixed at construction, chooses
 * the captions, unit, file extension and connection list. Data runs both ways: FillControls writes
 * the object's settings into the edits, edParamExit reads an edited value back, and
 * ClampValuesToRange pulls the pickup into the object's limits. The result methods turn the
 * object's experiments into grids and line the headings up with the columns. The global FormURele
 * is set by OpenUReleModule and cleared by whichever of ForgetSingleton and the destructor comes
 * first.
 */
#include "testsys/modules/relays/ui/FormURele.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "testsys/modules/relays/DataVoltageRele.h"
#include "testsys/modules/relays/SimpleReleGrids.h"

TFormURele* FormURele = nullptr;

namespace {

QString Fixed(double x, int digits) {
    return QString::fromStdString(FormatFixed(x, digits));
}

QLabel* Heading(const QString& text, int width, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(width);
    return l;
}

}  // namespace

TFormURele* OpenUReleModule(const std::string& FileName) {
    if (FormURele) {
        FocusModuleWindow(FormURele);
        return FormURele;
    }
    // The pointer is set before OpenWith, so a call arriving while the object loads finds this
    // window instead of making a second one.
    auto* w = new TFormURele(skVoltage);
    FormURele = w;
    w->OpenWith(std::make_unique<TDataVoltageRele>(), FileName);
    return w;
}

TFormURele::TFormURele(int kind, QWidget* parent) : TFormPromRele(parent), kind_(kind) {
    // A virtual call in a constructor reaches this class's ModuleName even while a derived window
    // is being built, so the title depends on kind_, which the initializer list has already set.
    setWindowTitle(QString::fromStdString(ModuleName()));
    // Always AC, and the kind is the module's: only the connection is chosen.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lbTypCurrent, cbTypCurrent, lbKindRele, cbKindRele})
        w->setVisible(false);
    if (kind_ == skFrequency)
        for (QWidget* w : std::initializer_list<QWidget*>{lbFS, edFS, sbFS, lbFSUnit})
            w->setVisible(false);
    FillConnectionItems(kind_);

    const char* letter = kind_ == skCurrent ? "I" : kind_ == skFrequency ? "f" : "U";
    const char* unit = kind_ == skCurrent ? "А" : kind_ == skFrequency ? "Гц" : "В";
    gbUst = new QGroupBox("Уставки реле", testLeft_);
    new QGridLayout(gbUst);
    edUUst = AddEditRow(gbUst, 0, QString(letter) + " срабатывания:", unit, &lbUUst, &lbUUstUnit);
    edKUst = AddEditRow(gbUst, 1, "K возврата:", "");
    edTimeTripUst = AddEditRow(gbUst, 2, "Время срабатывания:", "сек");
    edTimeReturnUst = AddEditRow(gbUst, 3, "Время возврата:", "сек");
    testLeft_->layout()->addWidget(gbUst);

    // Headings over the value and the time columns of the experiment grid.
    const char* value = kind_ == skCurrent     ? "Ток, А (Погрешность, %)"
                        : kind_ == skFrequency ? "Частота, Гц (Погрешность, %)"
                                               : "Напряжение, В (Погрешность, %)";
    // gridHeader_ must already have a box layout, because the result of the cast is used at once.
    auto* h = qobject_cast<QBoxLayout*>(gridHeader_->layout());
    lead_ = new QWidget(gridHeader_);  // over the number and setting columns
    h->addWidget(lead_);
    // These widths, 256 and 192 pixels, are only a start: FillResultGrid replaces them with the
    // real column widths.
    pnV = Heading(value, 90 + 70 + 96, gridHeader_);
    pnT = Heading("Время, сек (Погрешность, %)", 96 + 96, gridHeader_);
    h->addWidget(pnV);
    h->addWidget(pnT);
    h->addStretch(1);
    gridHeader_->setVisible(true);
}

// The comparison matters because windows of other kinds share this destructor: closing one of them
// must not drop the pointer to an open voltage window.
TFormURele::~TFormURele() {
    if (FormURele == this) FormURele = nullptr;
}

// Once this has run, OpenUReleModule can build a new window before this one is destroyed; the
// destructor's comparison then leaves the newer pointer alone.
void TFormURele::ForgetSingleton() {
    if (FormURele == this) FormURele = nullptr;
}

std::string TFormURele::ModuleName() const {
    return kind_ == skCurrent     ? "Реле тока"
           : kind_ == skFrequency ? "Реле частоты"
                                  : "Реле напряжения";
}

int TFormURele::NameIndex() const {
    return kind_ == skCurrent ? 4 : kind_ == skFrequency ? 6 : 3;
}

std::string TFormURele::FileExtension() const {
    return kind_ == skCurrent ? "crr" : kind_ == skFrequency ? "frr" : "vtr";
}

void TFormURele::AddReport(TReportComment comment, TReportPages& pages) {
    // The cast is unchecked, so the object must be a TDataVoltageRele or derived from it, as the
    // one OpenUReleModule passes is.
    const auto& relay = static_cast<const TDataVoltageRele&>(*Object);
    relay.AddReport(kind_, comment, pages, kind_ == skFrequency ? relay.FixedVoltage : 0);
}

void TFormURele::ShowConnection() {
    // Connection serves directly as the item index, so the order of the combo's items has to match
    // its values.
    cbTypConect->setCurrentIndex(Object->Connection);
}

void TFormURele::FillControls() {
    TFormPromRele::FillControls();
    // The decimals (2, 3, 4, 4) are the same as those edParamExit passes when it validates these
    // edits.
    edUUst->setText(Fixed(Object->SetPickup, 2));
    edKUst->setText(Fixed(Object->SetKReturn, 3));
    edTimeTripUst->setText(Fixed(Object->SetPickupTime, 4));
    edTimeReturnUst->setText(Fixed(Object->SetDropoutTime, 4));
}

void TFormURele::FillResultGrid() {
    const bool any = !Object->Experiments.empty();
    btSaveResult->setEnabled(any);
    ShowGrid(sgResult, UIFReleResultGrid(*Object), any);
    // The headings stand over their columns: number and setting, values, times.
    auto span = [this](int from, int to) {
        // Both ends count: span(2, 4) adds the widths of columns 2, 3 and 4.
        int w = 0;
        for (int c = from; c <= to; ++c) w += sgResult->columnWidth(c);
        return w;
    };
    // The constructor makes lead_ and both headings together, so this one test covers all three.
    if (!lead_) return;
    // The grid's columns begin inside its frame, so the frame's width is added to keep the
    // headings from standing too far left.
    lead_->setFixedWidth(sgResult->frameWidth() + span(0, 1));
    pnV->setFixedWidth(span(2, 4));
    pnT->setFixedWidth(span(5, 6));
}

void TFormURele::FillAllResultGrid() {
    ShowGrid(sgAllResult, UIFReleAllResultGrid(*Object, false), false);
}

void TFormURele::ClampValuesToRange() {
    TFormPromRele::ClampValuesToRange();
    TDataSimpleRele& r = *Object;
    // std::clamp needs an upper limit not below the lower one, hence the inner max. With limits 5
    // and 3 the range becomes 5 to 5, and a pickup of 8 turns into 5.
    r.SetPickup =
        std::clamp(r.SetPickup, r.GetMinValue(), std::max(r.GetMinValue(), r.GetMaxValue()));
    edUUst->setText(Fixed(r.SetPickup, 2));
}

void TFormURele::edParamExit(QLineEdit* e) {
    TFormPromRele::edParamExit(e);
    if (!Object) return;
    TDataSimpleRele& r = *Object;
    // The edit is recognised by its pointer, and one that matches none of the four changes nothing
    // here. For the pickup, the upper limit is passed before the lower.
    if (e == edUUst)
        r.SetPickup =
            ValidateFloatEditRange(e, 2, "", r.GetMaxValue(), r.GetMinValue(), r.SetPickup);
    else if (e == edKUst)
        r.SetKReturn = ValidateFloatEdit(e, 3, r.SetKReturn);
    else if (e == edTimeTripUst)
        r.SetPickupTime = ValidateFloatEdit(e, 4, r.SetPickupTime);
    else if (e == edTimeReturnUst)
        r.SetDropoutTime = ValidateFloatEdit(e, 4, r.SetDropoutTime);
}

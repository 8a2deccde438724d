/*
 * Edits one line end's device settings, feeder sections and system impedance in a dialog whose
 * visible parts depend on the mode. ExecuteCfgDeviceKZDialog copies the caller's data into the
 * form, and the handlers change only these copies, which go back on OK. Field handlers store a
 * value when editing finishes, while section handlers change Device.Sections and redraw the table
 * from it. The table is display only, so Device must always be changed first and the widgets
 * refreshed afterwards.
 */
#include "faultloc/ui/FormCfgDeviceKZ.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <limits>
#include <tuple>

#include "faultloc/ui/FormCfgFiderKZ.h"
#include "faultloc/ui/KZWidgets.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

using DialogKit::Named;

namespace {

// Positions are those of the full layout with all groups visible; SetMode subtracts from them when
// groups are hidden.
constexpr int kWidth = 475, kHeight = 468;
constexpr int kNameTop = 8, kSignalTop = 63, kSystemTop = 179, kFiderTop = 249, kButtonTop = 434;
constexpr const char* kQuantity[6] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};

QString Fixed(double v, int digits) {
    return Q(FormatFixed(v, digits));
}

}  // namespace

// Builds every group regardless of mode, at its full-layout position; SetMode must follow to hide
// and move them. The widgets are children of the form or its groups, so Qt deletes them with it.
TFormCfgDeviceKZ::TFormCfgDeviceKZ(QWidget* parent) : QDialog(parent) {
    DialogKit::ApplyDialogFont(this);
    setFixedSize(kWidth, kHeight);

    gbNameFider = Named(new QGroupBox("Наименование присоединения", this), "gbNameFider");
    gbNameFider->setGeometry(8, kNameTop, 459, 47);
    edNameFider = new QLineEdit(gbNameFider);
    edNameFider->setObjectName("edNameFider");
    edNameFider->setGeometry(10, 18, 439, 21);
    connect(edNameFider, &QLineEdit::editingFinished, this, [this] { edNameFiderExit(); });

    gbSygnal = Named(new QGroupBox("Сигналы", this), "gbSygnal");
    gbSygnal->setGeometry(8, kSignalTop, 459, 110);
    for (int c = 0; c < 2; ++c) {
        const int x = 10 + 225 * c;
        KZLabel(gbSygnal, "№ канала", x + 30, 16);
        KZLabel(gbSygnal, "Масштаб", x + 110, 16);
        for (int r = 0; r < 3; ++r) {
            // The left column holds the voltages and the right one the currents: c = 1, r = 2
            // gives k = 5, which is Ic, at x = 235 and y = 80. The same k indexes Device.Channels
            // and Device.Coefficients.
            const int k = 3 * c + r, y = 32 + 24 * r;
            KZLabel(gbSygnal, QString(kQuantity[k]) + ":", x, y + 3);
            const std::string num = std::string("edNum") + kQuantity[k];
            const std::string scale = std::string("edScale") + kQuantity[k];
            edNum[k] = KZEdit(gbSygnal, num.c_str(), x + 30, y, 70);
            edScale[k] = KZEdit(gbSygnal, scale.c_str(), x + 110, y, 100);
            // The lambda captures the edit pointer by value, so one handler can tell all the
            // fields apart after the loop variable is gone.
            for (QLineEdit* e : {edNum[k], edScale[k]})
                connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });
        }
    }

    gbParamSys = Named(new QGroupBox("Параметры системы", this), "gbParamSys");
    gbParamSys->setGeometry(8, kSystemTop, 459, 64);
    KZLabel(gbParamSys, "R:", 10, 27);
    edR = KZEdit(gbParamSys, "edR", 30, 24, 100);
    KZLabel(gbParamSys, "Ом", 136, 27);
    KZLabel(gbParamSys, "X:", 235, 27);
    edX = KZEdit(gbParamSys, "edX", 255, 24, 100);
    KZLabel(gbParamSys, "Ом", 361, 27);
    for (QLineEdit* e : {edR, edX})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edParamExit(e); });

    gbFider = Named(new QGroupBox("Параметры присоединения", this), "gbFider");
    gbFider->setGeometry(8, kFiderTop, 459, 179);
    rbAbs = Named(new QRadioButton("Абсолютные", gbFider), "rbAbs");
    rbAbs->setGeometry(10, 18, 120, 19);
    rbRel = Named(new QRadioButton("Погонные", gbFider), "rbRel");
    rbRel->setGeometry(140, 18, 120, 19);
    // The clicked signal comes from user action and not from setChecked, so ShowDevice can set the
    // buttons without triggering a conversion of the sections.
    connect(rbAbs, &QRadioButton::clicked, this, [this] { rbAbsClick(); });
    connect(rbRel, &QRadioButton::clicked, this, [this] { rbRelClick(); });
    sgFider = Named(new QTableWidget(gbFider), "sgFider");
    sgFider->setGeometry(10, 42, 364, 128);
    sgFider->setColumnCount(6);
    sgFider->verticalHeader()->hide();
    sgFider->verticalHeader()->setDefaultSectionSize(16);
    sgFider->horizontalHeader()->setFixedHeight(18);
    sgFider->horizontalHeader()->setHighlightSections(false);
    sgFider->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFider->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into, because a change made there would not reach Device.Sections;
    // editing goes through the section dialog.
    sgFider->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFider->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgFider->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int widths[6] = {20, 65, 65, 65, 65, 65};
    for (int c = 0; c < 6; ++c) sgFider->setColumnWidth(c, widths[c]);
    btAdd = KZButton(gbFider, "Добавить...", "btAdd", 380, 42, 72);
    btEdit = KZButton(gbFider, "Изменить...", "btEdit", 380, 72, 72);
    btDelete = KZButton(gbFider, "Удалить", "btDelete", 380, 102, 72);
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });

    std::tie(btOk, btCancel) = KZOkCancel(this, kWidth - 8 - 178, kButtonTop);
}

// Hides the groups the mode does not need, then closes the gaps by moving the rest up. Positions
// are computed from the constants and not from the current geometry, so a repeated call does not
// add up the shifts.
void TFormCfgDeviceKZ::SetMode(int Mode, const std::string& Title) {
    const char* caption = Mode == kzDeviceSignals ? "Конфигурация устройства"
                          : Mode == kzDeviceLine  ? "Параметры присоединения"
                                                 : "Конфигурация устройства и параметры сети";
    setWindowTitle(Q(caption) + " " + Q(Title));
    gbNameFider->setVisible(Mode != kzDeviceSignals);
    gbSygnal->setVisible(Mode != kzDeviceLine);
    gbParamSys->setVisible(Mode == kzDeviceBranched);
    gbFider->setVisible(Mode != kzDeviceSignals);
    // These are the pixels by which the signal group, the section group and the bottom edge with
    // the buttons move up. In the kzDeviceSignals mode the signal group lands at 63 - 55 = 8, the
    // buttons at 434 - 300 = 134, and the form becomes 468 - 300 = 168 high.
    int signalUp = 0, fiderUp = 0, bottomUp = 0;
    switch (Mode) {
        case kzDeviceOneEnded:
            fiderUp = bottomUp = 70;
            break;
        case kzDeviceSignals:
            signalUp = 55;
            bottomUp = 300;
            break;
        case kzDeviceLine:
            fiderUp = bottomUp = 194;
            break;
        default:
            break;
    }
    gbSygnal->move(8, kSignalTop - signalUp);
    gbFider->move(8, kFiderTop - fiderUp);
    btOk->move(btOk->x(), kButtonTop - bottomUp);
    btCancel->move(btCancel->x(), kButtonTop - bottomUp);
    setFixedSize(kWidth, kHeight - bottomUp);
}

// Rewrites every field from Device and SystemRX, including those in hidden groups. Rounding to 6
// or 3 decimals affects only the text; the stored numbers keep their precision until a field is
// edited.
void TFormCfgDeviceKZ::ShowDevice() {
    edNameFider->setText(Q(Device.Name));
    for (size_t k = 0; k < 6; ++k) {
        edNum[k]->setText(QString::number(Device.Channels[k]));
        edScale[k]->setText(Fixed(Device.Coefficients[k], 6));
    }
    edR->setText(Fixed(SystemRX.real(), 3));
    edX->setText(Fixed(SystemRX.imag(), 3));
    (Device.PerKm ? rbRel : rbAbs)->setChecked(true);
    ShowSections();
}

// Rebuilds the table from Device.Sections, with PerKm choosing both the units in the headings and
// the set of values shown.
void TFormCfgDeviceKZ::ShowSections() {
    const bool perKm = Device.PerKm != 0;
    const char* unit = perKm ? ", Ом/км" : ", Ом";
    const QStringList heads = {"№",
                               QString("R1") + unit,
                               QString("X1") + unit,
                               QString("R0") + unit,
                               QString("X0") + unit,
                               "L, км"};
    sgFider->setHorizontalHeaderLabels(heads);
    // The current row is read before the table is resized, so the selection can be restored at the
    // end.
    const int current = sgFider->currentRow();
    sgFider->clearContents();
    // An empty list still shows one blank row. That row has no section behind it, which is why the
    // edit and delete handlers check the list itself.
    const int rows = std::max<int>(1, static_cast<int>(Device.Sections.size()));
    sgFider->setRowCount(rows);
    for (int r = 0; r < static_cast<int>(Device.Sections.size()); ++r) {
        const TCfgFider& s = Device.Sections[static_cast<size_t>(r)];
        const double v[5] = {perKm ? s.R1km : s.R1, perKm ? s.X1km : s.X1, perKm ? s.R0km : s.R0,
                             perKm ? s.X0km : s.X0, s.L};
        sgFider->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(Fixed(v[c], 3));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sgFider->setItem(r, c + 1, item);
        }
    }
    // A fresh table reports row -1, which becomes 0. After the last of three sections is deleted,
    // the old row 2 becomes 1. The minimum of one row keeps the upper bound from falling below the
    // lower.
    sgFider->setCurrentCell(std::clamp(current, 0, rows - 1), 0);
}

// PerKm must already hold the new setting when this is called, since it selects the direction of
// the conversion: the values of the chosen form are derived from those of the other.
void TFormCfgDeviceKZ::ConvertSections() {
    for (TCfgFider& s : Device.Sections) {
        if (s.L == 0) continue;  // nothing to divide by, and nothing to multiply away
        if (Device.PerKm)
            s.TotalsToPerKm();
        else
            s.PerKmToTotals();
    }
}

void TFormCfgDeviceKZ::edNameFiderExit() {
    Device.Name = S(edNameFider->text());
}

// Serves all the numeric fields: the pointer comparison finds which one was edited, and its
// current stored value is handed to the validator along with the limits.
void TFormCfgDeviceKZ::edParamExit(QLineEdit* edit) {
    for (size_t k = 0; k < 6; ++k) {
        // Channel numbers start at 1. The upper limit is not tied to any record, and
        // MapDeviceChannels leaves a quantity empty if its number exceeds the record's channel
        // count.
        if (edit == edNum[k])
            Device.Channels[k] = ValidateIntEditRange(edit, 1, std::numeric_limits<int32_t>::max(),
                                                      Device.Channels[k], "");
        // Negative coefficients are accepted, unlike R and X below, whose lower limit is 0. The
        // float validator takes the upper limit before the lower one, the reverse of the integer
        // validator.
        if (edit == edScale[k])
            Device.Coefficients[k] =
                ValidateFloatEditRange(edit, 6, "", kKZHuge, -kKZHuge, Device.Coefficients[k]);
    }
    if (edit == edR)
        SystemRX.real(ValidateFloatEditRange(edit, 3, "", kKZHuge, 0, SystemRX.real()));
    if (edit == edX)
        SystemRX.imag(ValidateFloatEditRange(edit, 3, "", kKZHuge, 0, SystemRX.imag()));
}

// The new section lives in a local until the dialog is accepted, so Cancel leaves the list
// untouched.
void TFormCfgDeviceKZ::btAddClick() {
    TCfgFider s;
    if (ExecuteCfgFiderKZDialog(Device.PerKm, s, this) != mrOk) return;
    Device.Sections.push_back(s);
    ShowDevice();
    // This must follow ShowDevice, which creates the new row and restores the earlier selection;
    // the added section is then selected instead.
    sgFider->setCurrentCell(static_cast<int>(Device.Sections.size()) - 1, 0);
}

void TFormCfgDeviceKZ::btEditClick() {
    // The row number equals the section index because ShowSections fills the table in list order.
    const int row = sgFider->currentRow();
    if (Device.Sections.empty() || row < 0 || row >= static_cast<int>(Device.Sections.size()))
        return;
    if (ExecuteCfgFiderKZDialog(Device.PerKm, Device.Sections[static_cast<size_t>(row)], this) ==
        mrOk)
        ShowDevice();
}

void TFormCfgDeviceKZ::btDeleteClick() {
    const int row = sgFider->currentRow();
    if (Device.Sections.empty() || row < 0 || row >= static_cast<int>(Device.Sections.size()))
        return;
    // The sections after the erased one move down by one index, so the table has to be rebuilt for
    // rows and indices to match again.
    Device.Sections.erase(Device.Sections.begin() + row);
    ShowDevice();
}

void TFormCfgDeviceKZ::rbAbsClick() {
    // Clicking a button that is already checked emits clicked again; without this test the
    // sections would be converted anew although the form of the values had not changed.
    if (!Device.PerKm) return;
    Device.PerKm = 0;
    ConvertSections();
    ShowSections();
}

void TFormCfgDeviceKZ::rbRelClick() {
    if (Device.PerKm) return;
    // The flag is set before ConvertSections, which reads it to choose the direction, and before
    // ShowSections, which reads it for units and values.
    Device.PerKm = 1;
    ConvertSections();
    ShowSections();
}

// Device and SystemRX are both input and output, and are written only when the dialog is accepted.
// SystemRX passes through unchanged in modes that hide its group.
int ExecuteCfgDeviceKZDialog(int Mode, TCfgDevice& Device, TKZComplex& SystemRX,
                             const std::string& Title, QWidget* parent) {
    TFormCfgDeviceKZ form(parent ? parent : QApplication::activeWindow());
    form.Device.Assign(Device);
    form.SystemRX = SystemRX;
    // Mode and contents are set before centring, because SetMode changes the size of the form.
    form.SetMode(Mode, Title);
    form.ShowDevice();
    DialogKit::CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    Device.Assign(form.Device);
    SystemRX = form.SystemRX;
    return mrOk;
}

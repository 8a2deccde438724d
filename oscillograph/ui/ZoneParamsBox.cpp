/*
 * Binds one zone's fields to Qt controls. The constructor fills the controls from the zone; after
 * that a user's edit runs from the control into the zone field, then through Changed to OnChanged,
 * with no separate apply step. The Add...Row(s) methods only place controls that already exist, so
 * a dialog chooses which groups appear and in what order. Apart from ShowColour, nothing here
 * refreshes a control when the zone is altered elsewhere.
 */
#include "oscillograph/ui/ZoneParamsBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"

namespace {

constexpr int kStyleCount = 5;  // solid, dash, dot, dash-dot, dash-dot-dot

/// A picture of a line in a pen style for the style list.
QIcon PenStyleIcon(int style) {
    QPixmap p(60, 12);
    p.fill(Qt::white);
    QPainter painter(&p);
    static const Qt::PenStyle styles[kStyleCount] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                     Qt::DashDotLine, Qt::DashDotDotLine};
    // The list index chooses the pen here and cbPen stores the same index as the zone's PenStyle,
    // so the array must keep the order of that enum's first five values.
    painter.setPen(QPen(Qt::black, 1, styles[style]));
    painter.drawLine(2, 6, 58, 6);
    return QIcon(p);
}

QComboBox* NameList(QWidget* owner, void (*name)(int32_t, std::string&), int count) {
    auto* combo = new QComboBox(owner);
    for (int k = 0; k < count; ++k) {
        std::string text;
        name(k, text);
        combo->addItem(Q(text));
    }
    return combo;
}

}  // namespace

QLineEdit* NumberEdit(QWidget* owner, double& value, int digits, std::function<void()> changed) {
    auto* edit = new QLineEdit(Q(FormatFixed(value, digits)), owner);
    // The lambda holds a reference to value, so the number must outlive the edit.
    QObject::connect(edit, &QLineEdit::editingFinished, owner,
                     [edit, &value, digits, changed = std::move(changed)] {
                         const double v = ValidateFloatEdit(edit, digits, value);
                         // editingFinished also comes when an untouched edit loses focus; an equal
                         // number stops here, so changed runs only for a new value.
                         if (v == value) return;
                         value = v;
                         if (changed) changed();
                     });
    return edit;
}

void AddRow(QFormLayout* form, const char* label, QWidget* field, const char* unit) {
    QWidget* row = field;
    // With a unit, edit and label share a wrapper widget as the row's one field; the edit's
    // stretch of 1 gives it the spare width.
    if (unit) {
        row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(field, 1);
        auto* u = new QLabel(Q(unit));
        u->setMinimumWidth(30);
        h->addWidget(u);
    }
    form->addRow(Q(std::string(label) + ":"), row);
}

TZoneParamsBox::TZoneParamsBox(QWidget* owner, TZonaGeneral& zone) : QObject(owner), zone_(zone) {
    // Passed to the number edits, whose connections hang on owner and not on this box: the box
    // must live as long as they do.
    const auto changed = [this] { Changed(); };
    edName = new QLineEdit(Q(zone.Name), owner);
    edName->setObjectName("edName");
    connect(edName, &QLineEdit::editingFinished, this, [this] {
        zone_.Name = edName->text().toStdString();
        Changed();
    });
    edTime = NumberEdit(owner, zone.TripTime, 3, changed);
    edTime->setObjectName("edTime");
    cbLoop = NameList(owner, GetFaultLoopName, 10);
    cbLoop->setObjectName("cbLoop");
    // A value outside 0..9 selects nothing, and the zone keeps it until the user picks an entry.
    cbLoop->setCurrentIndex(zone.FaultLoop >= 0 && zone.FaultLoop < 10 ? zone.FaultLoop : -1);
    connect(cbLoop, &QComboBox::activated, this, [this](int k) {
        zone_.FaultLoop = k;
        Changed();
    });
    cbType = NameList(owner, GetZoneTypeName, 4);
    cbType->setObjectName("cbType");
    cbType->setCurrentIndex(zone.ZoneType >= 0 && zone.ZoneType < 4 ? zone.ZoneType : -1);
    connect(cbType, &QComboBox::activated, this, [this](int k) {
        zone_.ZoneType = k;
        Changed();
    });
    // This order decides which tolerance edTol[k] edits; AddTolerances labels them by the same
    // indices, so change both together.
    double* tolerances[5] = {&zone.ZTolRel, &zone.ZTolAbs, &zone.TTolRel, &zone.TTolPlus,
                             &zone.TTolMinus};
    for (int k = 0; k < 5; ++k) edTol[k] = NumberEdit(owner, *tolerances[k], 2, changed);
    cbPen = new QComboBox(owner);
    cbPen->setObjectName("cbPen");
    cbPen->setIconSize(QSize(60, 12));
    for (int k = 0; k < kStyleCount; ++k) cbPen->addItem(PenStyleIcon(k), {});
    // Clear (5) and InsideFrame (6) have no entry and show as solid; the zone keeps its own style
    // until the user picks another.
    const int style = static_cast<int>(zone.PenStyle);
    cbPen->setCurrentIndex(style < kStyleCount ? style : 0);
    connect(cbPen, &QComboBox::activated, this, [this](int k) {
        zone_.PenStyle = static_cast<::PenStyle>(k);
        Changed();
    });
    pnColour = new QWidget(owner);
    pnColour->setObjectName("pnColour");
    pnColour->setAutoFillBackground(true);
    pnColour->setMinimumSize(40, 18);
    btColour = new QPushButton("...", owner);
    btColour->setObjectName("btColour");
    // In a dialog an auto-default button can be pressed by Enter, which here also finishes an
    // edit.
    btColour->setAutoDefault(false);
    btColour->setFixedWidth(28);
    connect(btColour, &QPushButton::clicked, this, &TZoneParamsBox::btColourClick);
    // A cancelled dialog returns an invalid colour; it becomes nullopt, on which btColourClick
    // leaves the zone alone.
    PickColor = [owner](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), owner);
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    ShowColour();
}

void TZoneParamsBox::AddNameRow(QFormLayout* form) {
    AddRow(form, "Наименование", edName);
}

void TZoneParamsBox::AddTripRows(QFormLayout* form) {
    AddRow(form, "Время срабатывания", edTime, "сек");
    AddRow(form, "Вид повреждения", cbLoop);
    AddRow(form, "Тип зоны", cbType);
}

void TZoneParamsBox::AddTolerances(QFormLayout* form) {
    AddRow(form, "Относительная погрешность по Z", edTol[0], "%");
    AddRow(form, "Абсолютная погрешность по Z", edTol[1], "Ом");
    AddRow(form, "Относительная погрешность по T", edTol[2], "%");
    AddRow(form, "Абсолютная погрешность по T + ", edTol[3], "сек");
    AddRow(form, "Абсолютная погрешность по T - ", edTol[4], "сек");
}

void TZoneParamsBox::AddOutlineRows(QFormLayout* form) {
    AddRow(form, "Тип контура", cbPen);
    auto* colour = new QWidget;
    auto* h = new QHBoxLayout(colour);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(pnColour, 1);
    h->addWidget(btColour);
    AddRow(form, "Цвет контура", colour);
}

void TZoneParamsBox::btColourClick() {
    // An unset PickColor counts as a cancel.
    const auto c = PickColor ? PickColor(zone_.Colour) : std::nullopt;
    if (!c) return;
    zone_.Colour = *c;
    ShowColour();
    Changed();
}

void TZoneParamsBox::ShowColour() {
    QPalette p = pnColour->palette();
    p.setColor(QPalette::Window, ToQColor(zone_.Colour));
    pnColour->setPalette(p);
}

void TZoneParamsBox::Changed() {
    if (OnChanged) OnChanged();
}

/*
 * Lets the user edit a set of automatic zone search parameters and its list of zones in Qt
 * dialogs. The main form writes its fields straight into the caller's data as each edit is
 * finished, so closing it by any route keeps them. Zones are handled differently: adding and
 * editing work on a separate zone that reaches the list only when the zone dialog returns mrOk.
 * After a change to the list the table is rebuilt from the data, and its row index is the index of
 * the zone.
 */
#include "testsys/modules/distance/ui/FormAutoZones.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "graphlib/zones/ZonaGeneral.h"
#include "platform/MessageService.h"
#include "testsys/shell/config/ConfigGeneral.h"

namespace {

QString Fixed(double x, int digits) {
    return QString::fromStdString(FormatFixed(x, digits));
}

// The position in this array is the value stored in LoopSet, so reordering the items would change
// the meaning of zones already set.
constexpr const char* kLoopItems[10] = {"Однофазні",   "Міжфазні",    "Всі види",    "Однофазні А",
                                        "Однофазні B", "Однофазні C", "Міжфазні AB", "Міжфазні BC",
                                        "Міжфазні CA", "Трифазні"};

}  // namespace

// ---- one zone ----

TFormParamAZone::TFormParamAZone(TParamZone& zone, QWidget* parent) : QDialog(parent), Zone(zone) {
    setWindowTitle("Параметри зони");
    setFixedSize(340, 170);
    auto label = [this](const char* text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(8, y + 2, 190, 18);
    };
    label("Вид пошкодження:", 10);
    cbLoop = new QComboBox(this);
    cbLoop->setGeometry(200, 10, 130, 22);
    for (const char* item : kLoopItems) cbLoop->addItem(item);
    // Keeps the index within the ten items: a LoopSet of 12 shows the last one. LoopSet itself
    // stays as it was until the user chooses an item, because only then does activated fire.
    cbLoop->setCurrentIndex(std::clamp(zone.LoopSet, 0, 9));
    connect(cbLoop, &QComboBox::activated, this, [this](int i) { Zone.LoopSet = i; });
    label("Час спрацювання (сек):", 40);
    edTime = new QLineEdit(Fixed(zone.TripTime, 3), this);
    edTime->setGeometry(200, 40, 130, 22);
    label("Похибка за опором (Ом):", 70);
    edTolZ = new QLineEdit(Fixed(zone.TolZ, 2), this);
    edTolZ->setGeometry(200, 70, 130, 22);
    label("Похибка за часом (%):", 100);
    edTolT = new QLineEdit(Fixed(zone.TolT, 2), this);
    edTolT->setGeometry(200, 100, 130, 22);
    connect(edTime, &QLineEdit::editingFinished, this,
            [this] { Zone.TripTime = ValidateFloatEdit(edTime, 3, Zone.TripTime); });
    connect(edTolZ, &QLineEdit::editingFinished, this,
            [this] { Zone.TolZ = ValidateFloatEdit(edTolZ, 2, Zone.TolZ); });
    connect(edTolT, &QLineEdit::editingFinished, this,
            [this] { Zone.TolT = ValidateFloatEdit(edTolT, 2, Zone.TolT); });
    btOk = new QPushButton("Застосувати", this);
    btOk->setGeometry(150, 136, 90, 25);
    btCancel = new QPushButton("Скасувати", this);
    btCancel->setGeometry(246, 136, 86, 25);
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int ExecuteZoneParamDialog(TParamZone& zone, QWidget* parent) {
    TFormParamAZone form(zone, parent ? parent : QApplication::activeWindow());
    // Escape or the window's close button ends exec with Qt's own rejected code, so whatever is
    // not mrOk is turned into mrCancel.
    return form.exec() == mrOk ? mrOk : mrCancel;
}

// ---- the parameters ----

TFormAutoZones::TFormAutoZones(TDataAutoZones& zones, const TConfigGeneral& config, QWidget* parent)
    : QDialog(parent), Zones(zones), Config(config) {
    setWindowTitle("Визначення зон");
    setFixedSize(560, 330);
    auto* box = new QGroupBox("Параметри", this);
    box->setGeometry(8, 4, 260, 150);
    // The edit pointer is taken by reference, so each call leaves the new widget in the form's
    // member for edExit to compare with later.
    auto row = [box](const char* text, int y, QLineEdit*& edit) {
        auto* l = new QLabel(text, box);
        l->setGeometry(8, y + 2, 120, 18);
        edit = new QLineEdit(box);
        edit->setGeometry(130, y, 110, 22);
        edit->setAlignment(Qt::AlignRight);
    };
    row("| Zo | (Ом):", 20, edZo);
    row("φo:", 46, edFi);
    row("Δφ:", 72, edDFi);
    row("Iфіксоване (A):", 98, edI);
    auto* lc = new QLabel("Контакт:", box);
    lc->setGeometry(8, 126, 120, 18);
    cbContact = new QComboBox(box);
    cbContact->setGeometry(130, 124, 110, 22);
    // The pointer e is captured by value, giving each connection its own edit rather than the loop
    // variable.
    for (QLineEdit* e : {edZo, edFi, edDFi, edI})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { edExit(e); });
    connect(cbContact, &QComboBox::activated, this,
            [this](int) { Zones.ContactNumber = cbContact->currentData().toInt(); });

    auto* zonesBox = new QGroupBox("Зони", this);
    zonesBox->setGeometry(8, 158, 544, 130);
    sgZones = new QTableWidget(zonesBox);
    sgZones->setGeometry(8, 18, 420, 104);
    sgZones->verticalHeader()->hide();
    sgZones->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgZones->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgZones->setColumnCount(6);
    sgZones->setHorizontalHeaderLabels({"", "№", "Вид КЗ", "Час (сек)", "Похибка Z", "Похибка T"});
    const int widths[6] = {20, 28, 110, 80, 80, 80};
    for (int c = 0; c < 6; ++c) sgZones->setColumnWidth(c, widths[c]);
    // Cells have no edit triggers, so a press in the first column is how the active mark is
    // switched.
    connect(sgZones, &QTableWidget::cellPressed, this, [this](int row, int column) {
        if (column == 0) ToggleActive(row);
    });
    btAdd = new QPushButton("Додати...", zonesBox);
    btAdd->setGeometry(436, 18, 100, 25);
    btEdit = new QPushButton("Редагувати...", zonesBox);
    btEdit->setGeometry(436, 48, 100, 25);
    btDelete = new QPushButton("Вилучити", zonesBox);
    btDelete->setGeometry(436, 78, 100, 25);
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btEdit, &QPushButton::clicked, this, [this] { btEditClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });

    // The zone picture, the run and the library entry of the design have no action.
    auto* picture = new QGroupBox("Зони спрацювання", this);
    picture->setGeometry(276, 4, 276, 150);
    auto* start = new QPushButton("Старт", picture);
    start->setGeometry(8, 116, 80, 25);
    auto* library = new QPushButton("Запис у бібліотеку", picture);
    library->setGeometry(96, 116, 170, 25);

    btClose = new QPushButton("Ok", this);
    btClose->setGeometry(472, 296, 80, 25);
    connect(btClose, &QPushButton::clicked, this, [this] { done(mrOk); });
    // Both zone buttons call the dialog through this member, so a replacement serves adding and
    // editing alike. If it is empty, they do nothing.
    ZoneDialog = [this](TParamZone& z) { return ExecuteZoneParamDialog(z, this); };
    ShowParams();
    FillZones();
}

void TFormAutoZones::ShowParams() {
    edZo->setText(Fixed(Zones.ZoneReachMax, 3));
    edFi->setText(Fixed(Zones.SearchAngle, 3));
    edDFi->setText(Fixed(Zones.SearchAngleStep, 3));
    edI->setText(Fixed(Zones.FixedCurrent, 2));
    cbContact->clear();
    // Contacts are numbered from 1. With only inputs 1 and 4 enabled, the items at index 0 and 1
    // carry data 1 and 4.
    for (int k = 0; k < 8; ++k)
        if (Config.BinaryIn[static_cast<size_t>(k)].Enabled)
            cbContact->addItem(QString::number(k + 1), k + 1);
    // If the stored contact is not enabled, findData gives -1 and the box shows no choice, while
    // ContactNumber keeps its value. Without this call Qt would show the first item as chosen.
    cbContact->setCurrentIndex(cbContact->findData(Zones.ContactNumber));
}

void TFormAutoZones::FillZones() {
    // An empty list still shows one blank row. A valid table row may therefore have no zone behind
    // it, which is why the handlers check the row against the list size.
    const int rows = std::max<int>(1, static_cast<int>(Zones.Zones.size()));
    sgZones->setRowCount(rows);
    sgZones->clearContents();
    for (size_t k = 0; k < Zones.Zones.size(); ++k) {
        const TParamZone& z = *Zones.Zones[k];
        std::string loop;
        GetFaultLoopName(z.LoopSet, loop);
        const QString cells[6] = {
            z.Active ? "✔" : "",  QString::number(k + 1), QString::fromStdString(loop),
            Fixed(z.TripTime, 3), Fixed(z.TolZ, 2),       Fixed(z.TolT, 2)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 0) item->setBackground(Qt::white);
            // The table takes ownership of the item, and clearContents deletes it at the next
            // refill.
            sgZones->setItem(static_cast<int>(k), c, item);
        }
    }
}

// Which parameter is meant follows from the identity of the edit. In the range checks the upper
// bound is passed before the lower one.
void TFormAutoZones::edExit(QLineEdit* e) {
    double limit = 0;
    if (e == edZo) {
        const double v = ValidateFloatEdit(edZo, 3, Zones.ZoneReachMax);
        // Leaving the field with the same value ends here, so merely passing through it brings no
        // warning about a current that is not set.
        if (v == Zones.ZoneReachMax) return;
        // The reach is bounded by a limit that needs the fixed current. When there is none, the
        // entered reach is dropped to 0 and the user is asked for the current first; limit is read
        // only on success.
        if (!Zones.ReachLimit(Config, limit)) {
            ShowWarning("Задайте спочатку значення струму!");
            Zones.ZoneReachMax = 0;
        } else {
            Zones.ZoneReachMax =
                ValidateFloatEditRange(edZo, 3, " Unom/Iфіксоване=", limit, 0, Zones.ZoneReachMax);
        }
        edZo->setText(Fixed(Zones.ZoneReachMax, 3));
    } else if (e == edFi) {
        Zones.SearchAngle = ValidateFloatEditRange(edFi, 3, "", 360, -360, Zones.SearchAngle);
    } else if (e == edDFi) {
        Zones.SearchAngleStep =
            ValidateFloatEditRange(edDFi, 3, "", 360, -360, Zones.SearchAngleStep);
    } else if (e == edI) {
        Zones.FixedCurrent =
            ValidateFloatEditRange(edI, 2, "", Config.RangeAC.IRange.Max, 0, Zones.FixedCurrent);
        // The new current has to be stored before this call, because the reach limit depends on
        // it. The reach field is then rewritten, as ZoneReachMax may have changed with it.
        Zones.ApplyLimits(Config);
        edZo->setText(Fixed(Zones.ZoneReachMax, 3));
    }
}

void TFormAutoZones::ToggleActive(int row) {
    if (row < 0 || row >= static_cast<int>(Zones.Zones.size())) return;
    TParamZone& z = *Zones.Zones[static_cast<size_t>(row)];
    z.Active = !z.Active;
    FillZones();
}

void TFormAutoZones::btAddClick() {
    auto zone = std::make_unique<TParamZone>();
    // The zone joins the list only on mrOk; otherwise the unique pointer frees it when the method
    // returns.
    if (ZoneDialog && ZoneDialog(*zone) == mrOk) {
        Zones.Zones.push_back(std::move(zone));
        FillZones();
    }
}

void TFormAutoZones::btEditClick() {
    const int row = sgZones->currentRow();
    // currentRow is -1 when no cell is current, and row 0 may be the blank one of an empty list.
    if (Zones.Zones.empty() || row < 0 || row >= static_cast<int>(Zones.Zones.size())) return;
    TParamZone copy = *Zones.Zones[static_cast<size_t>(row)];
    if (ZoneDialog && ZoneDialog(copy) == mrOk) {
        // Assigns into the existing object instead of replacing it, so the zone keeps its place
        // and its address in the list.
        Zones.Zones[static_cast<size_t>(row)]->Assign(copy);
        FillZones();
    }
}

void TFormAutoZones::btDeleteClick() {
    const int row = sgZones->currentRow();
    if (Zones.Zones.empty() || row < 0 || row >= static_cast<int>(Zones.Zones.size())) return;
    // Later zones move up by one, and the refill numbers them anew: removing the second of three
    // turns number 3 into number 2.
    Zones.Zones.erase(Zones.Zones.begin() + row);
    FillZones();
}

int ExecuteAutoZonesDialog(TDataAutoZones& zones, const TConfigGeneral& config, QWidget* parent) {
    // Limits are applied before the form is built, so ShowParams already displays the adjusted
    // values. This alters the caller's data even if the user then edits nothing.
    zones.ApplyLimits(config);
    TFormAutoZones form(zones, config, parent ? parent : QApplication::activeWindow());
    return form.exec() == mrOk ? mrOk : mrCancel;
}

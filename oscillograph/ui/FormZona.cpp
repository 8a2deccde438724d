/*
 * Edits a set of protection zones, ellipses and polylines, on a private copy, and gives it back
 * only when the user confirms. The constructor copies the caller's set into zones_ and builds one
 * group per zone list, each with a grid, a preview and four buttons, plus a page of default
 * tolerances. Handlers take the list as a parameter, change zones_ and then call FillGrid, which
 * redraws the rows from the set; the previews look up the current zone each time they paint.
 * Loading a file also refreshes the tolerance page through ShowDefaults. ExecuteZonesDialog copies
 * the set and the coordinate choice back after Ok.
 */
#include "oscillograph/ui/FormZona.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/zones/RioReplacements.h"
#include "oscillograph/ZoneEditing.h"
#include "oscillograph/ui/FormEllipse.h"
#include "oscillograph/ui/FormPolyLine.h"
#include "oscillograph/ui/ZoneParamsBox.h"
#include "oscillograph/ui/ZonePreviewBox.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

using DialogKit::Named;
using DialogKit::Q;

// Widths in px of the mark, name, type, time and loop columns. The first leaves room for the 12 px
// icon; the last is only a starting value, since the last section stretches.
constexpr int kColumnWidths[5] = {16, 100, 110, 50, 110};

// Tick shown in the first column of an active zone. The pixmap is filled first because a new one
// has undefined contents.
QIcon ActiveMark() {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(QPen(Qt::black, 2));
    const QPoint tick[] = {{2, 6}, {5, 9}, {10, 3}};
    painter.drawPolyline(tick, 3);
    return QIcon(p);
}

QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

/// The patterns of a "text|pattern|..." filter as the toolkit's name filters, in both cases.
QString NameFilters(const std::string& filter) {
    const QStringList parts = Q(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].left(parts[i].indexOf('(')).trimmed();
        out << QString("%1 (%2 %3)").arg(text, parts[i + 1], parts[i + 1].toLower());
    }
    return out.join(";;");
}

// Picks the list by zone type at compile time. A run-time choice would not do in btAddClick,
// because each list takes only its own kind of zone and both branches would have to compile.
template <class T>
auto& ListOf(TZonaData& set) {
    if constexpr (std::is_same_v<T, TZonaEllipse>)
        return set.Ellipses;
    else
        return set.PolyLines;
}

}  // namespace

TFormZona::TFormZona(const TZonaData* zones, bool primary, bool showFileButtons, bool showSettings,
                     bool showCoordinates, TColor background, TColor colour2, TColor colour3,
                     QWidget* parent)
    : QDialog(parent), background_(background), colour2_(colour2) {
    // Without a set from the caller the dialog starts with an empty one and still works.
    if (zones) zones_.Assign(*zones);
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Зоны срабатывания ступеней защиты");

    auto* zonesPage = new QWidget;
    auto* zv = new QVBoxLayout(zonesPage);
    zv->addWidget(ZoneGroup(zlEllipse, "Элипс"));
    zv->addWidget(ZoneGroup(zlPolyLine, "Полилиния"));
    pcPages = Named(new QTabWidget, "pcPages");
    pcPages->addTab(zonesPage, "Зоны");
    // The page is built even when the settings are not shown, because ShowDefaults writes to its
    // fields after each load. In that case it becomes a hidden child of the dialog, which then
    // owns and deletes it.
    tsTolerances = TolerancePage();
    if (showSettings) {
        pcPages->addTab(tsTolerances, "Погрешности");
    } else {
        tsTolerances->setParent(this);
        tsTolerances->hide();
    }

    gbCoordinates = Named(new QGroupBox("Координаты"), "gbCoordinates");
    rbPrimary = Named(new QRadioButton("Первичные"), "rbPrimary");
    rbSecondary = Named(new QRadioButton("Вторичные"), "rbSecondary");
    (primary ? rbPrimary : rbSecondary)->setChecked(true);
    auto* cv = new QHBoxLayout(gbCoordinates);
    cv->addWidget(rbPrimary);
    cv->addWidget(rbSecondary);
    cv->addStretch(1);
    // Hidden or not, the radio buttons keep the state set above, so Primary() returns the caller's
    // value unchanged when the choice is not offered.
    gbCoordinates->setVisible(showCoordinates);

    btSave = Named(new QPushButton("Сохранить..."), "btSave");
    btLoad = Named(new QPushButton("Загрузить..."), "btLoad");
    connect(btSave, &QPushButton::clicked, this, &TFormZona::btSaveClick);
    connect(btLoad, &QPushButton::clicked, this, &TFormZona::btLoadClick);
    auto* bottom = DialogKit::OkCancelButtons(this);
    // Each button is inserted at position 0, so the later one, btSave, ends up leftmost, before
    // btLoad.
    for (QPushButton* b : {btLoad, btSave}) {
        // Push buttons in a QDialog are auto-default unless told otherwise; Enter would then press
        // the focused file button instead of Ok.
        b->setAutoDefault(false);
        b->setVisible(showFileButtons);
        bottom->insertWidget(0, b);
    }

    // The zone dialogs and the file dialog are kept as replaceable functions. colour3 is captured
    // by value because, unlike the other two colours, it is not kept in a member.
    EllipseDialog = [this, colour3](TZonaEllipse& z) {
        return ExecuteEllipseDialog(z, background_, colour2_, colour3, this);
    };
    PolyLineDialog = [this, colour3](TZonaPolyLine& z) {
        return ExecutePolyLineDialog(z, background_, colour2_, colour3, this);
    };
    FileDialog = [this](const std::string& filter, const std::string& ext, bool save) {
        QFileDialog dialog(this);
        dialog.setNameFilter(NameFilters(filter));
        // The suffix is added when the user types a name without an extension.
        dialog.setDefaultSuffix(Q(ext));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return dialog.selectedFiles().front().toStdString();
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages);
    layout->addWidget(gbCoordinates);
    layout->addLayout(bottom);
    // Needs Grid and PreviewBox of the list, so it can run only after ZoneGroup has made both.
    FillGrid(zlEllipse);
    FillGrid(zlPolyLine);
    DialogKit::CentreDialog(this, true);
}

// Builds the controls of one list and stores them under the index list, which the other methods
// use to find them. The lambdas capture list by value, so one set of handlers serves both groups.
QGroupBox* TFormZona::ZoneGroup(TZoneList list, const char* title) {
    auto* group = new QGroupBox(Q(title));
    group->setObjectName(list == zlEllipse ? "gbEllipse" : "gbPolyLine");
    auto* grid = new QTableWidget(1, 5);
    grid->setObjectName(list == zlEllipse ? "sgEllipse" : "sgPolyLine");
    grid->setHorizontalHeaderLabels({"", "Наименование", "Тип", "T, сек", "Повреждение"});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < 5; ++c) grid->setColumnWidth(c, kColumnWidths[c]);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setIconSize(QSize(12, 12));
    grid->setMinimumWidth(400);
    connect(grid, &QTableWidget::cellClicked, this,
            [this, list](int row, int column) { GridClick(list, row, column); });
    // PreviewBox[list] is looked up when the signal arrives, not here; it is assigned further
    // down, before FillGrid makes a cell current for the first time.
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, list] { PreviewBox[list]->update(); });
    Grid[list] = grid;

    auto* box = new TZonePreviewBox;
    box->setObjectName(list == zlEllipse ? "pbEllipse" : "pbPolyLine");
    box->setFixedSize(150, 150);
    // The zone is looked up at each painting, so no pointer to a deleted or replaced zone is kept.
    // The background is filled first, and with no current zone the box stays plain.
    box->OnPaint = [this, list](Canvas& c, int w, int h) {
        c.brush = {background_, BrushStyle::Solid};
        c.FillRect({0, 0, w, h});
        if (TZonaGeneral* z = ZoneAt(list, CurrentZone(list)))
            z->PaintPreview(c, w, h, background_, colour2_, 1, 0);
    };
    PreviewBox[list] = box;

    btAdd[list] = Named(new QPushButton("Добавить..."), list == zlEllipse ? "btAddE" : "btAddP");
    btEdit[list] = Named(new QPushButton("Изменить..."), list == zlEllipse ? "btEditE" : "btEditP");
    btDelete[list] = Named(new QPushButton("Удалить"), list == zlEllipse ? "btDelE" : "btDelP");
    btCopy[list] = Named(new QPushButton("Копировать"), list == zlEllipse ? "btCopyE" : "btCopyP");
    connect(btAdd[list], &QPushButton::clicked, this, [this, list] { btAddClick(list); });
    connect(btEdit[list], &QPushButton::clicked, this, [this, list] { btEditClick(list); });
    connect(btDelete[list], &QPushButton::clicked, this, [this, list] { btDeleteClick(list); });
    connect(btCopy[list], &QPushButton::clicked, this, [this, list] { btCopyClick(list); });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btAdd[list], btEdit[list], btDelete[list], btCopy[list]}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* h = new QHBoxLayout(group);
    h->addWidget(grid, 1);
    h->addWidget(box);
    h->addLayout(buttons);
    return group;
}

QWidget* TFormZona::TolerancePage() {
    auto* page = new QWidget;
    auto* group = Named(new QGroupBox("Погрешности реле"), "gbTolerances");
    auto* form = new QFormLayout(group);
    // The order of the five values has to match labels, edTol and the array in ShowDefaults; a new
    // tolerance must take the same place in all of them.
    double* defaults[5] = {&zones_.ZTolRel, &zones_.ZTolAbs, &zones_.TTolRel, &zones_.TTolPlus,
                           &zones_.TTolMinus};
    static const char* const labels[5][2] = {{"Относительная погрешность по Z", "%"},
                                             {"Абсолютная погрешность по Z", "Ом"},
                                             {"Относительная погрешность по T", "%"},
                                             {"Абсолютная погрешность по T + ", "сек"},
                                             {"Абсолютная погрешность по T - ", "сек"}};
    for (int k = 0; k < 5; ++k) {
        edTol[k] = NumberEdit(this, *defaults[k], 2, {});
        AddRow(form, labels[k][0], edTol[k], labels[k][1]);
    }
    btAllZones = Named(new QPushButton("Для всех зон"), "btAllZones");
    btAllZones->setAutoDefault(false);
    connect(btAllZones, &QPushButton::clicked, this, &TFormZona::btAllZonesClick);
    form->addRow(btAllZones);
    cbShowTolerance = Named(new QCheckBox("Отображение погрешностей"), "cbShowTolerance");
    cbShowTolerance->setChecked(zones_.ShowTolerance);
    // clicked is sent only for the user's action, not by setChecked. So when ShowDefaults sets the
    // box after a load, the flag is not pushed onto the zones just read.
    connect(cbShowTolerance, &QCheckBox::clicked, this, &TFormZona::cbShowToleranceClick);
    auto* v = new QVBoxLayout(page);
    v->addWidget(group);
    v->addWidget(cbShowTolerance);
    v->addStretch(1);
    return page;
}

// Brings the page into line with zones_ after a load has replaced the defaults; values are shown
// with two decimals, as when the page was built.
void TFormZona::ShowDefaults() {
    const double defaults[5] = {zones_.ZTolRel, zones_.ZTolAbs, zones_.TTolRel, zones_.TTolPlus,
                                zones_.TTolMinus};
    for (int k = 0; k < 5; ++k) edTol[k]->setText(Q(FormatFixed(defaults[k], 2)));
    cbShowTolerance->setChecked(zones_.ShowTolerance);
}

bool TFormZona::Primary() const {
    return rbPrimary->isChecked();
}

// --- Zone lists --------------------------------------------------------------------------------

int TFormZona::ZoneCount(TZoneList list) const {
    return static_cast<int>(list == zlEllipse ? zones_.Ellipses.size() : zones_.PolyLines.size());
}

// Returns nullptr for a row without a zone, such as the blank row of an empty list. The zone stays
// owned by zones_, so the pointer must not outlive a removal, a replacement or a load.
TZonaGeneral* TFormZona::ZoneAt(TZoneList list, int row) const {
    if (row < 0 || row >= ZoneCount(list)) return nullptr;
    if (list == zlEllipse) return zones_.Ellipses[static_cast<size_t>(row)].get();
    return zones_.PolyLines[static_cast<size_t>(row)].get();
}

// An empty list still has one grid row, which can be current; the check against ZoneCount turns it
// into -1, and the edit, delete and copy handlers then do nothing.
int TFormZona::CurrentZone(TZoneList list) const {
    const int row = Grid[list]->currentRow();
    return row >= 0 && row < ZoneCount(list) ? row : -1;
}

void TFormZona::FillGrid(TZoneList list) {
    QTableWidget* grid = Grid[list];
    // Read before the row count changes, since shrinking the grid can move the current cell.
    const int row = grid->currentRow();
    grid->clearContents();
    const int n = ZoneCount(list);
    // An empty list keeps one blank row.
    grid->setRowCount(std::max(1, n));
    for (int r = 0; r < n; ++r) {
        const TZoneRow z = ZoneRowOf(*ZoneAt(list, r));
        auto* mark = Cell({});
        if (z.Active) mark->setIcon(ActiveMark());
        grid->setItem(r, 0, mark);
        grid->setItem(r, 1, Cell(z.Name));
        grid->setItem(r, 2, Cell(z.Type));
        grid->setItem(r, 3, Cell(z.Time));
        grid->setItem(r, 4, Cell(z.Loop));
    }
    // Keeps the selection as near as possible to where it was: after deleting the last of 3 zones,
    // row 2 is clamped to 1. With no current row yet (-1), or with an empty list, row 0 is
    // selected.
    SelectRow(list, std::clamp(row, 0, std::max(0, n - 1)));
    PreviewBox[list]->update();
}

void TFormZona::SelectRow(TZoneList list, int row) {
    Grid[list]->setCurrentCell(row, 1);
    // The row may be the same as before but hold another zone, and then the grid sends no change
    // signal, so the repaint is asked for here.
    PreviewBox[list]->update();
}

// The row must be valid; callers get it from CurrentZone and stop at -1. Erasing also destroys the
// zone.
void TFormZona::RemoveZone(TZoneList list, int row) {
    if (list == zlEllipse)
        zones_.Ellipses.erase(zones_.Ellipses.begin() + row);
    else
        zones_.PolyLines.erase(zones_.PolyLines.begin() + row);
}

void TFormZona::GridClick(TZoneList list, int row, int column) {
    TZonaGeneral* zone = ZoneAt(list, row);
    // Only the mark column switches a zone on and off; a click elsewhere just selects the row.
    if (column != 0 || !zone) return;
    zone->Active = !zone->Active;
    FillGrid(list);
}

void TFormZona::btAddClick(TZoneList list) {
    // One body for both kinds of zone. The new zone gets the default tolerances and the display
    // flag before its dialog opens, so the user starts from them. It joins the set only after Ok;
    // on any other result the unique_ptr deletes it.
    const auto add = [this, list](auto zone, const auto& dialog) {
        zones_.CopyDefaultTolerancesTo(*zone);
        zone->ShowTolerance = zones_.ShowTolerance;
        // A polyline confirmed without a segment is not added.
        if (dialog(*zone) != mrOk || (list == zlPolyLine && !zone->HasShape())) return;
        using T = typename decltype(zone)::element_type;
        ListOf<T>(zones_).push_back(std::move(zone));
        FillGrid(list);
        // FillGrid keeps the old selection, so the new zone at the end has to be selected
        // afterwards.
        SelectRow(list, ZoneCount(list) - 1);
    };
    if (list == zlEllipse)
        add(std::make_unique<TZonaEllipse>(), EllipseDialog);
    else
        add(std::make_unique<TZonaPolyLine>(), PolyLineDialog);
}

void TFormZona::btEditClick(TZoneList list) {
    const int row = CurrentZone(list);
    if (row < 0) return;
    if (list == zlEllipse) {
        // The dialog works directly on the zone in the set, so after Ok only the grid has to be
        // refreshed.
        if (EllipseDialog(*zones_.Ellipses[static_cast<size_t>(row)]) == mrOk) FillGrid(list);
        return;
    }
    // The polyline is edited as a copy: Cancel leaves the one in the set as it was, and Ok either
    // swaps the copy in or, if no elements are left, removes the zone.
    auto copy = std::make_unique<TZonaPolyLine>();
    copy->Assign(*zones_.PolyLines[static_cast<size_t>(row)]);
    if (PolyLineDialog(*copy) != mrOk) return;
    // A polyline left without segments goes from the set.
    if (copy->Elements.empty())
        RemoveZone(list, row);
    else
        zones_.PolyLines[static_cast<size_t>(row)] = std::move(copy);
    FillGrid(list);
}

void TFormZona::btDeleteClick(TZoneList list) {
    const int row = CurrentZone(list);
    if (row < 0) return;
    RemoveZone(list, row);
    FillGrid(list);
}

// Appends a new zone filled by Assign from the current one, then selects it. The two branches
// differ only in type, because each list owns objects of its own class.
void TFormZona::btCopyClick(TZoneList list) {
    const int row = CurrentZone(list);
    if (row < 0) return;
    if (list == zlEllipse) {
        auto copy = std::make_unique<TZonaEllipse>();
        copy->Assign(*zones_.Ellipses[static_cast<size_t>(row)]);
        zones_.Ellipses.push_back(std::move(copy));
    } else {
        auto copy = std::make_unique<TZonaPolyLine>();
        copy->Assign(*zones_.PolyLines[static_cast<size_t>(row)]);
        zones_.PolyLines.push_back(std::move(copy));
    }
    FillGrid(list);
    SelectRow(list, ZoneCount(list) - 1);
}

// --- Tolerances --------------------------------------------------------------------------------

void TFormZona::btAllZonesClick() {
    if (AskQuestion(kApplyToAllZonesText, mbYesNo) != mrYes) return;
    zones_.ApplyDefaultTolerances();
}

// The flag is kept in the set, where btAddClick takes it for new zones, and is then passed to the
// zones already there.
void TFormZona::cbShowToleranceClick(bool checked) {
    zones_.ShowTolerance = checked;
    zones_.ApplyShowTolerance();
}

// --- Files -------------------------------------------------------------------------------------

void TFormZona::btSaveClick() {
    const std::string name = FileDialog(kZoneLibraryFilter, "LZN", true);
    // An empty name means that the dialog was cancelled. The zones as edited so far are written,
    // even though the caller's set does not have them until Ok.
    if (!name.empty()) zones_.SaveLibrary(name);
}

void TFormZona::btLoadClick() {
    const std::string name = FileDialog(kZoneLoadFilter, "LZN", false);
    if (name.empty()) return;
    // Upper case makes "a.lzn" and "A.LZN" choose the same reader.
    const QString ext = Q(ExtractFileExt(name)).toUpper();
    // Starting value for a name with neither extension: no reader runs, and neither message below
    // applies.
    OwnFileRead read = OwnFileRead::Mismatch;
    std::vector<std::string> replaced;
    if (ext == ".LZN")
        read = zones_.LoadLibrary(name);
    else if (ext == ".RIO")
        read = zones_.ImportRio(name, &replaced);
    // Both grids and the defaults are shown again whatever the result, so the dialog matches what
    // the set holds after the attempt.
    FillGrid(zlEllipse);
    FillGrid(zlPolyLine);
    ShowDefaults();
    if (read == OwnFileRead::Failed) ShowError(kZoneReadErrorText);
    // An import can succeed and still have replaced something; the list collected by ImportRio is
    // then shown as a warning, not as an error.
    if (read == OwnFileRead::Read && !replaced.empty())
        ShowWarning(RioReplacementsText(name, replaced));
}

int ExecuteZonesDialog(TZonaData* Zones, bool& Primary, QWidget* Preview, bool ShowFileButtons,
                       bool ShowSettings, bool ShowCoordinates, TColor Background, TColor Colour2,
                       TColor Colour3, QWidget* parent) {
    TFormZona form(Zones, Primary, ShowFileButtons, ShowSettings, ShowCoordinates, Background,
                   Colour2, Colour3, parent);
    // On Cancel the function leaves here, before Zones, Primary or Preview is touched.
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Zones may be null; the coordinate choice is returned all the same. The preview is repainted
    // last, once the new set is in place.
    if (Zones) Zones->Assign(form.Zones());
    Primary = form.Primary();
    if (Preview) Preview->update();
    return mrOk;
}

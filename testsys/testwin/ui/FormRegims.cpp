/*
 * Lets the user assemble a sequence of library regimes and keeps the grid, the contact combos and
 * the synthesised preview in line with ListRegimsGeneral. The step commands change ActiveSteps and
 * then call ShowCompositeRegime, which builds the waveform, refills the grid and rebuilds the
 * combos. Typed durations travel the other way, from the cells into the steps through
 * sgrRegimsExit. The filling_ flag marks cell writes made by the code, so that they are not read
 * back as the user's edits. Library entries are referenced by the steps, not owned.
 */
#include "testsys/testwin/ui/FormRegims.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/BusyCursor.h"
#include "platform/MessageService.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/ui/FormRegimsGeneral.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/testwin/CompositeSteps.h"
#include "testsys/testwin/ObjGlobal.h"
#include "testsys/testwin/ui/PageWidgets.h"

namespace {

constexpr int kColumnWidths[kStepColumns] = {16, 22, 96, 86, 60, 112, 60};
constexpr int kRowHeight = 16;
constexpr const char* kRowMarker = "►";

}  // namespace

TFormRegims::TFormRegims(QWidget* parent) : TFormGenDC(parent) {
    BuildPage();
    RegimeChooser = [this](int& index, TRegimKind filter, int compositeKind,
                           bool includeIndependent, bool allowDelete, const std::string& folder) {
        return ExecuteRegimeChooser(index, filter, compositeKind, includeIndependent, allowDelete,
                                    folder, this);
    };
}

void TFormRegims::BuildPage() {
    pageRegims = new QWidget;
    QWidget* p = pageRegims;
    gbRegims = PlaceGroup(p, "Формирование режима", 5, 5, 506, 258);

    sgrRegims = Place(new QTableWidget(1, kStepColumns), gbRegims, 8, 20, 490, 196);
    sgrRegims->verticalHeader()->hide();
    sgrRegims->verticalHeader()->setDefaultSectionSize(kRowHeight);
    sgrRegims->verticalHeader()->setMinimumSectionSize(kRowHeight);
    sgrRegims->horizontalHeader()->setFixedHeight(18);
    sgrRegims->horizontalHeader()->setHighlightSections(false);
    sgrRegims->horizontalHeader()->setStretchLastSection(true);
    sgrRegims->setSelectionMode(QAbstractItemView::SingleSelection);
    sgrRegims->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgrRegims->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgrRegims->setEditTriggers(QAbstractItemView::AllEditTriggers);
    QStringList headers;
    for (const char* h : kStepHeaders) headers << h;
    sgrRegims->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < kStepColumns; ++c) sgrRegims->setColumnWidth(c, kColumnWidths[c]);
    // Qt reports the row before the column; the handler takes them the other way round.
    connect(sgrRegims, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { sgrRegimsSelectCell(column, row); });
    // itemChanged also fires when the code writes a cell, so filling_ is checked to let the user's
    // edits alone reach the steps.
    connect(sgrRegims, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        if (!filling_) sgrRegimsExit();
    });

    btAddReg = PlaceButton(gbRegims, "Добавить...", 8, 224);
    btChangeRegim = PlaceButton(gbRegims, "Заменить...", 98, 224);
    btDeleteReg = PlaceButton(gbRegims, "Удалить", 188, 224);
    rbAC = Place(new QRadioButton("Переменный"), gbRegims, 290, 222, 150, 18);
    rbDC = Place(new QRadioButton("Постоянный"), gbRegims, 290, 240, 150, 18);
    rbAC->setChecked(true);
    connect(btAddReg, &QPushButton::clicked, this, [this] { btAddRegClick(); });
    connect(btChangeRegim, &QPushButton::clicked, this, [this] { btChangeRegimClick(); });
    connect(btDeleteReg, &QPushButton::clicked, this, [this] { btDeleteRegClick(); });
    connect(rbAC, &QRadioButton::clicked, this, [this] { rbACClick(); });
    connect(rbDC, &QRadioButton::clicked, this, [this] { rbDCClick(); });

    // The run buttons stay outside the step editor, which a run disables.
    btStartRegims = PlaceButton(p, "Режим", 13, 268);
    QFont bold = btStartRegims->font();
    bold.setBold(true);
    btStartRegims->setFont(bold);
    btStopRegims = PlaceButton(p, "Отменить", 103, 268);
    btStopRegims->setEnabled(false);
    pnTimeRegims = PlaceTimePanel(p, 193, 268, 90, 27);
    connect(btStartRegims, &QPushButton::clicked, this, [this] { btStartRegimsClick(); });
    connect(btStopRegims, &QPushButton::clicked, this, [this] { btStopRegimsClick(); });
    auto* preview = Place(new QFrame, p, 5, 302, 1290, 278);
    preview->setFrameShape(QFrame::StyledPanel);
    pnPreviewRegims = preview;
    pageMain->addTab(pageRegims, "Составной режим");
}

std::string TFormRegims::WorkDir() const {
    if (TestObject) return TestObject->GetWorkDir();
    return TObjGlobal().GetWorkDir();
}

TPoleCreate* TFormRegims::CompositePreview() const {
    return ListRegimsGeneral ? ListRegimsGeneral->Preview : nullptr;
}

int TFormRegims::CurrentStep() const {
    // Without a current cell Qt gives row -1, which becomes step 0. The grid keeps one blank row
    // even without steps, so a result of 0 does not prove that a step exists; callers check the
    // list for being empty first.
    return std::max(sgrRegims->currentRow(), 0);
}

void TFormRegims::SetCurrentStep(int step) {
    // A row the grid does not have is ignored, so after an insertion the grid must be refilled
    // before the new step can be selected.
    if (step < 0 || step >= sgrRegims->rowCount()) return;
    sgrRegims->setCurrentCell(step, scNumber);
}

// ---- filling ---------------------------------------------------------------------------------

void TFormRegims::FillGrid() {
    // Needs ListRegimsGeneral to be set; ShowCompositeRegime checks that before calling.
    const TRegimSteps& steps = ListRegimsGeneral->ActiveSteps();
    filling_ = true;
    const int current = sgrRegims->currentRow();
    // An empty sequence still gets one row, whose blank cells are selectable but not editable.
    sgrRegims->setRowCount(std::max<int>(1, static_cast<int>(steps.size())));
    for (int r = 0; r < sgrRegims->rowCount(); ++r) {
        std::array<std::string, kStepColumns> cells{};
        if (r < static_cast<int>(steps.size()))
            cells = StepRow(*steps[static_cast<size_t>(r)], r + 1, ListRegimsGeneral->Kind);
        for (int c = 0; c < kStepColumns; ++c) {
            auto* item =
                new QTableWidgetItem(QString::fromStdString(cells[static_cast<size_t>(c)]));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The bounds test comes first because the blank row of an empty sequence has no step
            // to ask.
            if (r < static_cast<int>(steps.size()) &&
                StepCellEditable(*steps[static_cast<size_t>(r)], c))
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (c == scT || c == scDT) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the new item and deletes the one it replaces, so no
            // item pointer may be kept across a refill.
            sgrRegims->setItem(r, c, item);
        }
    }
    // The current row may have disappeared with a deleted step, and the column is -1 when no cell
    // was current; column 0 is used then.
    if (current >= 0 && current < sgrRegims->rowCount())
        sgrRegims->setCurrentCell(current, std::max(sgrRegims->currentColumn(), 0));
    filling_ = false;
    // Selecting the cell that is already current emits no signal, so the marker in the freshly
    // made cells has to be set by a direct call.
    sgrRegimsSelectCell(sgrRegims->currentColumn(), sgrRegims->currentRow());
}

void TFormRegims::ShowCompositeRegime(bool resetZoom) {
    if (!ListRegimsGeneral) return;
    const QSignalBlocker blockAC(rbAC), blockDC(rbDC);
    (ListRegimsGeneral->Kind == 1 ? rbDC : rbAC)->setChecked(true);
    // Without a configuration nothing is synthesised and BuildContactCombos returns at once, yet
    // the grid still lists the steps.
    if (Config) ListRegimsGeneral->BuildWaveform(WorkDir(), *Config, resetZoom);
    FillGrid();
    // The combos come after the grid because they are placed in its rows and stop at its row
    // count.
    BuildContactCombos();
}

void TFormRegims::BuildContactCombos() {
    if (!ListRegimsGeneral || !Config) return;
    for (QComboBox* c : ContactCombos) {
        // deleteLater keeps a combo alive until control returns to the event loop. Disconnecting
        // it first stops it from reporting a choice under a step number that may no longer fit.
        c->disconnect(this);
        c->deleteLater();
    }
    ContactCombos.clear();
    for (int r = 0; r < sgrRegims->rowCount(); ++r) sgrRegims->removeCellWidget(r, scContact);
    TRegimSteps& steps = ListRegimsGeneral->ActiveSteps();
    const std::vector<std::string> items = ContactComboItems(*Config);
    for (size_t s = 0; s < steps.size() && static_cast<int>(s) < sgrRegims->rowCount(); ++s) {
        auto* combo = new QComboBox;
        for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
        combo->setCurrentIndex(ContactComboIndex(*steps[s], items));
        // A rebuild while the step editor is disabled, as during a run, must not produce combos
        // that can be used.
        combo->setEnabled(gbRegims->isEnabled());
        const int step = static_cast<int>(s);
        // activated reports the user's choices only, so setCurrentIndex above writes nothing into
        // the step. The step number is captured by value and holds until the list changes, which
        // is why the step commands rebuild the combos after changing it.
        connect(combo, &QComboBox::activated, this,
                [this, step](int index) { cbContactChange(step, index); });
        sgrRegims->setCellWidget(static_cast<int>(s), scContact, combo);
        ContactCombos.push_back(combo);
    }
    // rowAt counts from 0 and LastTopRow from 1: with the third row at the top, rowAt(0) gives 2
    // and 3 is stored.
    LastTopRow = sgrRegims->rowAt(0) + 1;
}

// ---- handlers --------------------------------------------------------------------------------

void TFormRegims::cbContactChange(int step, int index) {
    if (!ListRegimsGeneral) return;
    TRegimSteps& steps = ListRegimsGeneral->ActiveSteps();
    // The number was captured when the combos were built, so it is checked against the present
    // list before use.
    if (step < 0 || step >= static_cast<int>(steps.size())) return;
    QComboBox* combo =
        step < static_cast<int>(ContactCombos.size()) ? ContactCombos[step] : nullptr;
    // Combos are stored in step order, so the step number also finds the combo. The item's text
    // goes along with its index; it is empty when there is no combo or the index is negative.
    const std::string text = combo && index >= 0 ? combo->itemText(index).toStdString() : "";
    ApplyContactChoice(*steps[static_cast<size_t>(step)], index, text);
}

void TFormRegims::sgrRegimsSelectCell(int column, int row) {
    // The marker follows the current row.
    filling_ = true;
    // The blank row of an empty sequence gets no marker, even when it is current.
    const bool any = ListRegimsGeneral && !ListRegimsGeneral->ActiveSteps().empty();
    for (int r = 0; r < sgrRegims->rowCount(); ++r)
        if (QTableWidgetItem* item = sgrRegims->item(r, scMarker))
            item->setText(any && r == row ? kRowMarker : "");
    filling_ = false;
    (void)column;
}

void TFormRegims::sgrRegimsExit() {
    if (!ListRegimsGeneral) return;
    // The T and dT cells of all step rows are read back, not just the one edited, so the steps
    // agree with the whole grid afterwards.
    TRegimSteps& steps = ListRegimsGeneral->ActiveSteps();
    bool changed = false;
    filling_ = true;
    for (size_t s = 0; s < steps.size() && static_cast<int>(s) < sgrRegims->rowCount(); ++s) {
        TRegimGeneral& step = *steps[s];
        for (int column : {scT, scDT}) {
            QTableWidgetItem* item = sgrRegims->item(static_cast<int>(s), column);
            if (!item) continue;
            // A reference into the step itself: assigning to value below changes the step
            // directly.
            double& value = column == scT ? step.T : step.dT;
            const std::optional<double> v = ParseStepTime(item->text().trimmed().toStdString());
            if (!v) {
                // On a text that does not parse, the step keeps its old duration, the cell shows
                // it again, and the loop goes on with the remaining cells.
                ShowError(kBadNumberText);
                item->setText(QString::fromStdString(FormatFixed(value, 4)));
                continue;
            }
            // Both durations are stored, but only T asks for a new waveform. The tolerance lies
            // well below the last decimal shown: going from 1.0000 to 1.0001 differs by 1e-4 and
            // counts as a change.
            if (column == scT && std::fabs(*v - value) > 1e-6) changed = true;
            value = *v;
            item->setText(QString::fromStdString(FormatFixed(value, 4)));
        }
    }
    filling_ = false;
    // Only the preview is rebuilt here. Refilling the grid would delete the very item whose change
    // is being handled.
    if (changed && Config) ListRegimsGeneral->BuildWaveform(WorkDir(), *Config, true);
}

void TFormRegims::RefreshAfterChooser(bool added, int newRow) {
    {
        // The inner scope limits the busy cursor to the rebuild.
        BusyCursor busy;
        ShowCompositeRegime(true);
    }
    // The new row exists only after the rebuild; selecting it earlier could fall outside the grid
    // and be ignored.
    if (added) SetCurrentStep(newRow);
    sgrRegims->viewport()->update();
}

void TFormRegims::btAddRegClick() {
    if (!ListRegimsGeneral || !RegimeChooser) return;
    TRegimSteps& steps = ListRegimsGeneral->ActiveSteps();
    // The limit is checked before the chooser opens, so the user does not pick a regime that could
    // not be added.
    if (steps.size() >= kMaxCompositeSteps) {
        ShowWarning(kTooManyStepsText);
        return;
    }
    // The position is taken before the chooser runs, because the cleanup after it may change the
    // list.
    const int p = steps.empty() ? 0 : CurrentStep();
    int index = -1;
    const int result = RegimeChooser(index, rkAny, ListRegimsGeneral->Kind, true, true, WorkDir());
    // The user may have deleted library entries in the chooser.
    const bool removed = ListRegimsGeneral->RemoveMissingSteps();
    // Composite regimes in the process library can refer to the deleted entries as well, so they
    // are cleaned too.
    const bool compositesChanged = LibProcess && LibProcess->RemoveMissingSteps();
    bool added = false;
    TRegimSteps& list = ListRegimsGeneral->ActiveSteps();
    if (result == mrOk && index >= 0 && LibRegimsGeneral &&
        index < static_cast<int>(LibRegimsGeneral->Entries.size())) {
        auto step = std::make_unique<TRegimGeneral>();
        // The step only points at the library's entry, which the library goes on owning. That is
        // why steps of deleted entries have to be removed above.
        step->Regime = LibRegimsGeneral->Entries[static_cast<size_t>(index)].get();
        // The new step goes after the current one: with three steps and p = 1 it lands at index 2,
        // before the old third step. The clamp covers a list that the removal has shortened, and
        // an empty list takes the step at 0.
        const size_t at =
            list.empty() ? 0 : std::min<size_t>(static_cast<size_t>(p) + 1, list.size());
        list.insert(list.begin() + static_cast<long>(at), std::move(step));
        added = true;
    }
    // A cancelled chooser still leads to a refresh when entries were deleted in it.
    if (added || removed || compositesChanged)
        RefreshAfterChooser(added, list.size() == 1 ? 0 : p + 1);
}

void TFormRegims::btChangeRegimClick() {
    if (!ListRegimsGeneral || !RegimeChooser) return;
    TRegimSteps& steps = ListRegimsGeneral->ActiveSteps();
    if (steps.empty()) return;
    // The chooser is opened below with deletion switched off, so this index and the steps
    // reference remain valid after it returns.
    const int s = std::min<int>(CurrentStep(), static_cast<int>(steps.size()) - 1);
    int index = -1;
    const int result = RegimeChooser(index, rkAny, ListRegimsGeneral->Kind, true, false, WorkDir());
    if (result == mrOk && index >= 0 && LibRegimsGeneral &&
        index < static_cast<int>(LibRegimsGeneral->Entries.size())) {
        TRegimGeneral& old = *steps[static_cast<size_t>(s)];
        // The new step starts as a copy of the old one, so its own settings carry over and only
        // the library regime is exchanged.
        auto step = std::make_unique<TRegimGeneral>(old);
        step->Regime = LibRegimsGeneral->Entries[static_cast<size_t>(index)].get();
        steps[static_cast<size_t>(s)] = std::move(step);
    }
    ShowCompositeRegime(true);
    SetCurrentStep(s);
}

void TFormRegims::btDeleteRegClick() {
    if (!ListRegimsGeneral) return;
    TRegimSteps& steps = ListRegimsGeneral->ActiveSteps();
    if (steps.empty()) return;
    const int s = std::min<int>(CurrentStep(), static_cast<int>(steps.size()) - 1);
    steps.erase(steps.begin() + s);
    ShowCompositeRegime(true);
    // Deleting the last of three steps (s = 2) leaves two rows and selects row 1. Deleting the
    // only step leaves the blank row 0.
    SetCurrentStep(std::min<int>(s, sgrRegims->rowCount() - 1));
}

void TFormRegims::rbACClick() {
    if (!ListRegimsGeneral) return;
    // Kind is 0 for AC and 1 for DC. It is set first because the refresh reads it for the radio
    // buttons and for the text of the step rows.
    ListRegimsGeneral->Kind = 0;
    ShowCompositeRegime(true);
}

void TFormRegims::rbDCClick() {
    if (!ListRegimsGeneral) return;
    ListRegimsGeneral->Kind = 1;
    ShowCompositeRegime(true);
}

void TFormRegims::cbRegInChange(int i) {
    // The base handles the input's action first, since the combo items are then drawn up from the
    // configuration.
    TFormGenDC::cbRegInChange(i);
    BuildContactCombos();
}

void TFormRegims::edCfgRangeExit(int tag) {
    TFormGenDC::edCfgRangeExit(tag);
    // A changed ratio matters only while values are shown in primary units; changed ranges count
    // in either mode.
    const bool ratios = Config && Config->Primary && RatioChanged;
    if (!(ACRangeChanged || DCRangeChanged || ratios) || !Config) return;
    // The zoom is not reset here, unlike after a change of the step list, as the sequence itself
    // is the same.
    if (ListRegimsGeneral) ListRegimsGeneral->BuildWaveform(WorkDir(), *Config, false);
    if (Digram) Digram->UpdateGraph(*Config, false);
}

// ---- after a run -----------------------------------------------------------------------------

void TFormRegims::ShowStepTripTimes(TTripContact* trips, bool store) {
    if (!ListRegimsGeneral || !trips || !Config) return;
    for (const TStepTripTime& t : StepTripTimes(*ListRegimsGeneral, *trips, *Config, store)) {
        QLabel* panel = pnTimeIn[static_cast<size_t>(t.Input)];
        panel->setText(QString::fromStdString(FormatFixed(t.Time, 3)));
        // The panel keeps its background and only its text turns red. Panels of inputs that are
        // not in the result are left alone.
        SetPanelColors(panel, PanelColor(panel), RGB(255, 0, 0));
    }
}

double TFormRegims::GetContactTripTime(const TTripContact& trips, int input) const {
    // A result of -1 stands for no time when there is no composite regime or no configuration.
    if (!ListRegimsGeneral || !Config) return -1.0;
    return ContactTripTime(*ListRegimsGeneral, trips, *Config, input);
}

/*
 * Shows the COMTRADE export parameters as editable texts and drives the export command.
 * RunComtradeExport fills the parameters from a display, passes them through the modal form, asks
 * the caller for a file name and then exports under a progress window. The form keeps its own copy
 * of the parameters and replaces it only when every text has been accepted, so a cancelled or
 * rejected entry never reaches the caller. The folder of the last successful export is kept
 * program-wide and is preferred when the next save folder is chosen.
 */
#include "graphlib/files/ui/ComtradeExportDialog.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/files/ComtradeExport.h"
#include "graphlib/record/FileHeadGraph.h"
#include "graphlib/record/PoleGraph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

using DialogKit::Colon;
using DialogKit::Named;
using DialogKit::Q;

namespace {

constexpr int kRowHeight = 16;
// Least widths in column order, the number column first. The entries must match the titles given
// to the grids, because SizeColumns reads one for each column.
constexpr int kAnalogWidths[10] = {30, 130, 60, 70, 80, 100, 90, 90, 60, 60};
constexpr int kDigitalWidths[3] = {30, 130, 80};

/// Columns as wide as their contents, and at least the given widths.
void SizeColumns(QTableWidget* g, const int* widths) {
    g->resizeColumnsToContents();
    for (int c = 0; c < g->columnCount(); ++c)
        g->setColumnWidth(c, std::max(g->columnWidth(c), widths[c]));
}

QTableWidget* Grid(const char* name, const QStringList& titles) {
    auto* g = Named(new QTableWidget(0, static_cast<int>(titles.size())), name);
    g->setHorizontalHeaderLabels(titles);
    g->verticalHeader()->hide();
    // The smallest allowed section is lowered along with the default, so that a larger minimum
    // from the style does not stand in the way of the low rows.
    g->verticalHeader()->setMinimumSectionSize(kRowHeight);
    g->verticalHeader()->setDefaultSectionSize(kRowHeight);
    g->horizontalHeader()->setHighlightSections(false);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                       QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    return g;
}

/// A row: its number from 1 (not editable), then the texts (editable).
template <size_t N>
void AddRow(QTableWidget* g, int row, const std::array<std::string, N>& texts) {
    g->insertRow(row);
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    // Enabled alone leaves out the editable and selectable flags, so the number cell can be
    // neither changed nor selected.
    number->setFlags(Qt::ItemIsEnabled);
    g->setItem(row, 0, number);
    for (size_t c = 0; c < N; ++c)
        g->setItem(row, static_cast<int>(c) + 1, new QTableWidgetItem(Q(texts[c])));
}

// The inverse of AddRow: text c comes from column c + 1, since column 0 holds the row number. A
// cell without an item gives an empty string.
template <size_t N>
std::array<std::string, N> RowTexts(const QTableWidget* g, int row) {
    std::array<std::string, N> texts;
    for (size_t c = 0; c < N; ++c)
        if (const QTableWidgetItem* item = g->item(row, static_cast<int>(c) + 1))
            texts[c] = item->text().toStdString();
    return texts;
}

QLineEdit* Edit(const char* name, const std::string& text) {
    auto* e = Named(new QLineEdit(Q(text)), name);
    return e;
}

}  // namespace

TFormComtrade::TFormComtrade(const TDataComtrade& data, QWidget* parent)
    : QDialog(parent), data_(data) {
    DialogKit::ApplyDialogFont(this);
    setWindowTitle("Параметры формата Comtrade");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The fields and grids are filled from the form's own copy, not from the caller's object.
    const TComtradeDialogTexts t = ComtradeDialogTexts(data_);

    auto* general = Named(new QGroupBox("Общие параметры"), "gbGeneral");
    edStation = Edit("edStation", t.StationName);
    edDevice = Edit("edDevice", t.DeviceNumber);
    edLineFrequency = Edit("edLineFrequency", t.LineFrequency);
    edSampleRate = Edit("edSampleRate", t.SampleRate);
    auto* g = new QGridLayout(general);
    g->addWidget(new QLabel(Colon("Наименование")), 0, 0);
    g->addWidget(edStation, 0, 1, 1, 2);
    g->addWidget(new QLabel(Colon("Номер устройства")), 1, 0);
    g->addWidget(edDevice, 1, 1);
    g->addWidget(new QLabel(Colon("Частота сети")), 2, 0);
    g->addWidget(edLineFrequency, 2, 1);
    g->addWidget(new QLabel("Гц"), 2, 2);
    g->addWidget(new QLabel(Colon("Частота дискретизации")), 3, 0);
    g->addWidget(edSampleRate, 3, 1);
    g->addWidget(new QLabel("Гц"), 3, 2);

    auto* stamps =
        Named(new QGroupBox("Дата/время в формате:  mm/dd/yy,hh:mm:ss.ssssss"), "gbStamps");
    edStartStamp = Edit("edStartStamp", t.StartStamp);
    edTriggerStamp = Edit("edTriggerStamp", t.TriggerStamp);
    auto* s = new QGridLayout(stamps);
    s->addWidget(new QLabel(Colon("Записи")), 0, 0);
    s->addWidget(edStartStamp, 0, 1);
    s->addWidget(new QLabel(Colon("Срабатывания")), 1, 0);
    s->addWidget(edTriggerStamp, 1, 1);

    auto* analogs = Named(new QGroupBox("Аналоговые сигналы"), "gbAnalog");
    auto* rule = Named(new QLabel("Преобразование сигнала: Y = int ((X - B) / A), где X - входной "
                                  "сигнал;  A, B - коэффициенты преобразования"),
                       "lbRule");
    sgAnalog = Grid("sgAnalog", {"№", "Наименование", "Фаза", "Единицы", "Компонент",
                                 "Смещение (мкс)", "A", "B", "Min", "Max"});
    auto* a = new QVBoxLayout(analogs);
    a->addWidget(rule);
    a->addWidget(sgAnalog);

    auto* digitals = Named(new QGroupBox("Дискретные сигналы"), "gbDigital");
    sgDigital = Grid("sgDigital", {"№", "Наименование", "Положение"});
    auto* d = new QVBoxLayout(digitals);
    d->addWidget(sgDigital);

    // The rows must be in place before the columns are sized, because the widths follow the
    // contents.
    FillGrids(t);
    SizeColumns(sgAnalog, kAnalogWidths);
    SizeColumns(sgDigital, kDigitalWidths);
    // Makes the analog grid wide enough to show all its columns without sideways scrolling; the
    // extra 20 pixels are spare room beside the frame. The least column widths add up to 770, so
    // the minimum is never below 790 plus the frame.
    int width = 2 * sgAnalog->frameWidth() + 20;
    for (int c = 0; c < sgAnalog->columnCount(); ++c) width += sgAnalog->columnWidth(c);
    sgAnalog->setMinimumWidth(width);

    auto* top = new QHBoxLayout;
    top->addWidget(general);
    top->addWidget(stamps);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Spare height is shared 2 to 1 between the analog and the digital grid.
    layout->addWidget(analogs, 2);
    layout->addWidget(digitals, 1);
    layout->addLayout(DialogKit::OkCancelButtons(this));
}

void TFormComtrade::FillGrids(const TComtradeDialogTexts& t) {
    for (size_t i = 0; i < t.Analogs.size(); ++i)
        AddRow(sgAnalog, static_cast<int>(i), t.Analogs[i]);
    for (size_t i = 0; i < t.Digitals.size(); ++i)
        AddRow(sgDigital, static_cast<int>(i), t.Digitals[i]);
}

// Collects the texts exactly as typed, without checking them. The template arguments are the
// column counts less the number column: 9 of 10 for analog, 2 of 3 for digital.
TComtradeDialogTexts TFormComtrade::Texts() const {
    TComtradeDialogTexts t;
    t.StationName = edStation->text().toStdString();
    t.DeviceNumber = edDevice->text().toStdString();
    t.LineFrequency = edLineFrequency->text().toStdString();
    t.SampleRate = edSampleRate->text().toStdString();
    t.StartStamp = edStartStamp->text().toStdString();
    t.TriggerStamp = edTriggerStamp->text().toStdString();
    for (int r = 0; r < sgAnalog->rowCount(); ++r) t.Analogs.push_back(RowTexts<9>(sgAnalog, r));
    for (int r = 0; r < sgDigital->rowCount(); ++r) t.Digitals.push_back(RowTexts<2>(sgDigital, r));
    return t;
}

// QDialog routes both accept and reject through done, so this is the one place where closing can
// be held back. A cancel skips the check and leaves data_ as it was.
void TFormComtrade::done(int result) {
    if (result == QDialog::Accepted) {
        // The texts are taken into a copy, so a check that fails halfway cannot leave data_ partly
        // changed.
        TDataComtrade taken = data_;
        const TComtradeDialogCheck check = TakeComtradeDialogTexts(Texts(), taken);
        if (!check.Ok()) {
            ShowError(check.Message);
            if (check.Fault == TComtradeDialogCheck::LineFrequency ||
                check.Fault == TComtradeDialogCheck::SampleRate) {
                // The field at fault gets the focus with its text selected, so typing replaces it
                // at once.
                QLineEdit* e = check.Fault == TComtradeDialogCheck::SampleRate ? edSampleRate
                                                                               : edLineFrequency;
                e->setFocus();
                e->selectAll();
            } else {
                // Any other fault is shown in the analog grid at the row reported by the check.
                // The + 1 steps over the number column, as acA counts from the first text column.
                sgAnalog->setCurrentCell(check.Row, acA + 1);
                sgAnalog->setFocus();
            }
            // Returning without calling QDialog::done keeps the dialog open with everything the
            // user has typed.
            return;
        }
        data_ = std::move(taken);
    }
    QDialog::done(result);
}

std::string LastComtradeFolder;

std::string ChooseComtradeFileName(QWidget* parent, const std::string& folder) {
    return DialogKit::AskSaveFileName(parent, folder, kComtradeFileFilters);
}

// The folder of the last export wins over the record's own, so repeated exports stay together even
// when the displays belong to different records.
std::string ComtradeSaveFolder(const TPoleGraph& Display) {
    if (!LastComtradeFolder.empty()) return LastComtradeFolder;
    return Display.Head ? Display.Head->Folder : std::string();
}

// The name is worked out by ComtradeFileNames, so the caption shows the configuration file's name
// and not the raw choice; the data file name is not needed here.
std::string ComtradeExportCaption(const std::string& FileName) {
    std::string cfg, dat;
    ComtradeFileNames(FileName, cfg, dat);
    return "Экспорт в Comtrade: " + ExtractFileName(cfg);
}

// Data is overwritten only after acceptance; on cancel the caller's parameters stay as they were.
int ExecuteComtradeDialog(TDataComtrade& Data, QWidget* parent) {
    TFormComtrade form(Data, parent);
    DialogKit::CentreDialog(&form, false);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    Data = form.Data();
    return mrOk;
}

// Each step can end the command with false: an unsuitable display, a cancelled dialog, no file
// name, or an export that did not complete.
bool RunComtradeExport(const TPoleGraph& Display,
                       const std::function<std::string()>& ChooseFileName, QWidget* parent) {
    if (Display.Kind != 1 || Display.SubKind != 1) return false;
    TDataComtrade data;
    data.FillFromPole(Display);
    if (ExecuteComtradeDialog(data, parent) != mrOk) return false;
    // An empty std::function would throw when called, so a missing chooser is treated like a
    // cancelled save dialog.
    const std::string name = ChooseFileName ? ChooseFileName() : std::string();
    if (name.empty()) return false;
    // The progress object lives until the function returns, so it outlasts the export that reports
    // through it.
    TWorkProgress work(parent, ComtradeExportCaption(name), true);
    if (!ExportComtrade(Display, data, name, work.Progress())) return false;
    // Set only after a successful export, so a failed or cancelled one does not change where the
    // next save dialog opens.
    LastComtradeFolder = ExtractFilePath(name);
    return true;
}

/*
 * Chooses a record, two of its channels and a colour for a hodograph. TFormGodBase owns the logic
 * and creates the controls, while TFormGodograph supplies titles and lays them out. Given a
 * record, the form is in editing mode and only the colour can change; without one, a file must be
 * read before the signal buttons open. Chosen channel numbers go straight into the record, but the
 * colour waits in colour_ until ExecuteHodographDialog stores it after Ok.
 */
#include "oscillograph/ui/FormGodograph.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/files/ui/OpenRecordDialog.h"
#include "graphlib/record/FileHeadGraph.h"
#include "oscillograph/HodographRecord.h"
#include "oscillograph/ui/FormGodData.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"

namespace {

using DialogKit::Named;
using DialogKit::Q;

/// A read-only edit and its "···" button in a group.
QGroupBox* ChoiceGroup(const char* title, QLineEdit*& edit, QPushButton*& button) {
    // The edit and button are handed back through the reference parameters, and the row layout
    // makes them children of the group once it is attached.
    auto* group = new QGroupBox(Q(title));
    edit = new QLineEdit;
    edit->setReadOnly(true);
    button = new QPushButton("···");
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    auto* row = new QHBoxLayout(group);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return group;
}

// Covers both an unset index such as -1 and one past the end of the channel list; with 8 channels,
// 0 to 7 pass.
bool IsChannel(const TFileHeadGraph& head, int index) {
    return index >= 0 && index < static_cast<int>(head.Channels.size());
}

std::string ChannelName(const TFileHeadGraph& head, int index) {
    return IsChannel(head, index) ? head.Channels[static_cast<size_t>(index)].Name : std::string();
}

}  // namespace

// The groups and colour controls are created without a parent, so a derived form has to put them
// into its layout to show them and have them owned. The colour starts from the record being
// edited, or from the first channel colour when there is none.
TFormGodBase::TFormGodBase(TFileHeadGraph* head, const char* firstSignal, const char* secondSignal,
                           bool markCurrent, QWidget* parent)
    : QDialog(parent),
      head_(head),
      editing_(head != nullptr),
      markCurrent_(markCurrent),
      colour_(head ? head->HodographColour : ConfigGraph.ChannelColors[0]) {
    DialogKit::ApplyDialogFont(this);
    gbFile = Named(ChoiceGroup("Файл", edFile, btFile), "gbFile");
    Named(edFile, "edFile");
    Named(btFile, "btFile");
    const char* titles[2] = {firstSignal, secondSignal};
    for (int k = 0; k < 2; ++k) {
        gbSignal[k] = ChoiceGroup(titles[k], edSignal[k], btSignal[k]);
        edSignal[k]->setObjectName(k == 0 ? "edSignalX" : "edSignalY");
        btSignal[k]->setObjectName(k == 0 ? "btSignalX" : "btSignalY");
        connect(btSignal[k], &QPushButton::clicked, this, [this, k] { btSignalClick(k); });
    }
    connect(btFile, &QPushButton::clicked, this, &TFormGodBase::btFileClick);
    pnColour = Named(new QWidget, "pnColour");
    // A plain child widget does not paint its own background; ShowColour changes the Window colour
    // and depends on this being on.
    pnColour->setAutoFillBackground(true);
    pnColour->setMinimumSize(60, 18);
    btColour = Named(new QPushButton("..."), "btColour");
    btColour->setAutoDefault(false);
    btColour->setFixedWidth(28);
    connect(btColour, &QPushButton::clicked, this, &TFormGodBase::btColourClick);

    // The three dialogs are reached through replaceable function members, so the click handlers
    // can run without opening a real window.
    OpenRecordDialog = [this](std::string& name, const std::string& filter, int& index) {
        return ExecuteOpenRecordDialog(name, filter, index, this);
    };
    ChannelDialog = [this](TFileHeadGraph& h, int& index) {
        return ExecuteHodographChannelDialog(h, index, this);
    };
    PickColor = [this](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), this);
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    btFile->setEnabled(!editing_);
    // Both calls use controls created above, so they must stay at the end.
    ShowRecord();
    ShowColour();
}

// Rebuilds the three texts and the button states from head_, so it must follow each change of the
// record or its channels. A channel number that is out of range shows as an empty name.
void TFormGodBase::ShowRecord() {
    edFile->setText(head_ ? Q(head_->FileName) : QString());
    edSignal[0]->setText(head_ ? Q(ChannelName(*head_, head_->HodographX)) : QString());
    edSignal[1]->setText(head_ ? Q(ChannelName(*head_, head_->HodographY)) : QString());
    const bool choose = !editing_ && !edFile->text().isEmpty();
    for (QPushButton* b : btSignal) b->setEnabled(choose);
}

void TFormGodBase::done(int result) {
    // The null test comes first because no file may have been read yet. Editing skips the check,
    // as the channels cannot be changed there.
    if (result == QDialog::Accepted && !editing_ &&
        !(head_ && IsChannel(*head_, head_->HodographX) && IsChannel(*head_, head_->HodographY))) {
        ShowError(kNoSelectedSignalsText);
        return;
    }
    QDialog::done(result);
}

void TFormGodBase::ShowColour() {
    QPalette p = pnColour->palette();
    p.setColor(QPalette::Window, ToQColor(colour_));
    pnColour->setPalette(p);
}

void TFormGodBase::btFileClick() {
    // Filter indices start at 1, so record format 0 selects filter 1. A result outside the range,
    // such as 0 from a format of -1, falls back to all formats.
    int index = ConfigGraph.AllFormats ? kHodographAllFormatsIndex : ConfigGraph.RecordFormat + 1;
    if (index < 1 || index > kHodographAllFormatsIndex) index = kHodographAllFormatsIndex;
    std::string name;
    if (OpenRecordDialog(name, HodographOpenFilter(), index) != mrOk) return;
    if (name.empty()) return;
    // The old pointer is kept to tell two failures apart: if its FileName is still filled, the old
    // record stays listed; if it was emptied, head_ becomes null and the signal buttons close.
    TFileHeadGraph* before = head_;
    TFileHeadGraph* read = ReadHodographRecord(head_, name, index, ConfigGraph);
    // A record that was released without another read in its place leaves nothing listed.
    if (read || (before && before->FileName.empty())) head_ = read;
    ShowRecord();
}

void TFormGodBase::btSignalClick(int k) {
    if (!head_) return;
    // With markCurrent_ false the channel list opens with nothing marked, even if this axis
    // already has a channel.
    int index = markCurrent_ ? (k == 0 ? head_->HodographX : head_->HodographY) : -1;
    // index is a local copy because the channel dialog sets it to -1 on Cancel; the record's axis
    // is written only after an accepted, valid choice.
    if (ChannelDialog(*head_, index) != mrOk || index < 0) return;
    (k == 0 ? head_->HodographX : head_->HodographY) = index;
    ShowRecord();
}

void TFormGodBase::btColourClick() {
    const auto c = PickColor ? PickColor(colour_) : std::nullopt;
    if (!c) return;
    colour_ = *c;
    ShowColour();
}

// Passes false for markCurrent. The base has already built every shared control by the time this
// body runs, so only the colour group and the layout are added.
TFormGodograph::TFormGodograph(TFileHeadGraph* head, QWidget* parent)
    : TFormGodBase(head, "Ось абсцис", "Ось ординат", false, parent) {
    setWindowTitle(Editing() ? "Редактирование годографа" : "Построение годографа");
    auto* gbColour = Named(new QGroupBox("Цвет"), "gbColour");
    auto* colourRow = new QHBoxLayout(gbColour);
    colourRow->addWidget(pnColour, 1);
    colourRow->addWidget(btColour);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbFile);
    layout->addWidget(gbSignal[0]);
    layout->addWidget(gbSignal[1]);
    layout->addWidget(gbColour);
    layout->addLayout(DialogKit::OkCancelButtons(this));
    setMinimumWidth(360);
    DialogKit::CentreDialog(this, true);
}

int ExecuteHodographDialog(TFileHeadGraph* Head, QWidget* parent) {
    TFormGodograph form(Head, parent);
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // The head is taken from the form and not from the Head parameter, which is null when a new
    // hodograph is built and does not follow a file read in the dialog.
    if (TFileHeadGraph* head = form.Head()) head->HodographColour = form.Colour();
    return mrOk;
}

/*
 * Adds the page on which each of the six outputs is given a recorded signal. BuildPage creates the
 * controls, and a "..." button leads through btSelectGraph to SignalChooser, which works on the
 * regime in `Digram`. ShowDigramChannels then rewrites the edits from the regime's data, so they
 * mirror that data and are never read back. Without a regime both methods do nothing.
 */
#include "testsys/testwin/ui/FormDigram.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "graphlib/config/ConfigGraph.h"
#include "platform/MessageService.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ui/SignalChoiceDialog.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/PageWidgets.h"

namespace {

constexpr TColor kNoSignalBackground = RGB(128, 128, 128);
constexpr TColor kChoosingBackground = RGB(255, 255, 0);

}  // namespace

TFormDigram::TFormDigram(QWidget* parent) : TFormPHarmonic(parent) {
    BuildPage();
    // Config is read when a signal is chosen, not here, so it may be set after construction. While
    // it is null the choice counts as cancelled.
    SignalChooser = [this](TDigram& digram, int channel) {
        if (!Config) return int(mrCancel);
        return ChooseDigramSignal(digram, channel, Settings.StoredConfigGraph, *Config, this);
    };
}

void TFormDigram::BuildPage() {
    pageDigram = new QWidget;
    QWidget* p = pageDigram;
    gbUDG = PlaceGroup(p, "Напряжение", 5, 5, 362, 102);
    gbIDG = PlaceGroup(p, "Ток", 5, 110, 362, 102);
    for (int k = 0; k < 6; ++k) {
        QGroupBox* g = k < 3 ? gbUDG : gbIDG;
        const int y = 20 + (k % 3) * 27;
        lbNameDg[k] = PlaceLabel(g, kOutputNames[k], 8, y + 2, 24);
        edSignal[k] = Place(new QLineEdit, g, 34, y, 290, 22);
        // The edit only displays the name; a signal is changed through the button beside it.
        edSignal[k]->setEnabled(false);
        btSignal[k] = PlaceButton(g, "...", 328, y, 26, 22);
        connect(btSignal[k], &QPushButton::clicked, this, [this, k] { btSelectGraph(k); });
    }
    btStartDG = PlaceButton(p, "Старт", 5, 218);
    QFont bold = btStartDG->font();
    bold.setBold(true);
    btStartDG->setFont(bold);
    btStopDG = PlaceButton(p, "Отменить", 95, 218);
    btStopDG->setEnabled(false);
    pnTimeDG = PlaceTimePanel(p, 185, 218, 90, 27);
    connect(btStartDG, &QPushButton::clicked, this, [this] { btStartDGClick(); });
    connect(btStopDG, &QPushButton::clicked, this, [this] { btStopDGClick(); });
    pnPreviewDigram = Place(new QFrame, p, 5, 252, 1290, 330);
    static_cast<QFrame*>(pnPreviewDigram)->setFrameShape(QFrame::StyledPanel);

    pageMain->addTab(pageDigram, "Цифрограммы");
}

void TFormDigram::ShowDigramChannels() {
    if (!Digram) return;
    for (int k = 0; k < 6; ++k) {
        QLineEdit* e = edSignal[static_cast<size_t>(k)];
        // Both branches set colours as well as text, so a channel that gains or loses its signal,
        // or was marked yellow during a choice, ends up with the right look.
        if (!Digram->Data.IsEmpty(k)) {
            SetEditColors(e, clWindow, clWindowText);
            e->setText(QString::fromStdString(Digram->Data.Names[static_cast<size_t>(k)]));
        } else {
            SetEditColors(e, kNoSignalBackground, clWhite);
            e->setText(kNoSignalText);
        }
    }
}

void TFormDigram::ApplyLabelColors() {
    for (size_t k = 0; k < 6; ++k) SetLabelColor(lbNameDg[k], Settings.DisplayColors[k]);
}

void TFormDigram::btSelectGraph(int channel) {
    if (!Digram || channel < 0 || channel > 5 || !SignalChooser) return;
    QLineEdit* e = edSignal[static_cast<size_t>(channel)];
    // Yellow marks the channel while the chooser is open; the text colour is kept.
    SetEditColors(e, kChoosingBackground, EditTextColor(e));
    SignalChooser(*Digram, channel);
    // Runs whatever the chooser returned, because a cancelled choice must also remove the yellow
    // mark.
    ShowDigramChannels();
}

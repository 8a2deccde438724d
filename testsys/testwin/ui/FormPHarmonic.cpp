/*
 * Adds the harmonics page to the module window: amplitude, phase and signal for three voltages and
 * three currents, a coupling mode per group, the frequency, and two previews. VectHarmonic holds
 * the regime, and the controls only mirror it. Handlers check the input, write it to the regime
 * and then refresh either the touched control and preview or, through ShowHarmonicRegime, the
 * whole page. Channels are numbered alike throughout: 0 to 2 are voltages, 3 to 5 currents.
 * Handlers that need the regime do nothing while VectHarmonic is null.
 */
#include "testsys/testwin/ui/FormPHarmonic.h"

#include <cmath>

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"
#include "testsys/regimes/ui/FormHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

// The three rows of a group lie at y = 20, 47 and 74; the last edit ends at 96, just above the
// mode combo at 101.
constexpr int kRowTop = 20;
constexpr int kRowStep = 27;
constexpr TColor kNoSignalBackground = RGB(128, 128, 128);
constexpr TColor kChoosingBackground = RGB(255, 255, 0);
constexpr const char* kLegendNames[6] = {"ua", "ub", "uc", "ia", "ib", "ic"};

}  // namespace

// The base constructor must have created pageMain by now, because BuildPage adds its tab there.
// The chooser is a replaceable callback, so btUIGarClick does not depend on the dialog itself.
TFormPHarmonic::TFormPHarmonic(QWidget* parent) : TFormVectorsDC(parent) {
    BuildPage();
    HarmonicChooser = [this](int& index) { return ExecuteHarmonicChooser(index, this); };
}

// ---- the page --------------------------------------------------------------------------------

void TFormPHarmonic::BuildHarmonicGroup(QGroupBox* g, int first) {
    // The row r gives the position and the phase letter, while k = first + r gives the channel:
    // with first = 3, the second row is channel 4.
    for (int r = 0; r < 3; ++r) {
        const int k = first + r;
        const int y = kRowTop + r * kRowStep;
        lbNameH[k] = PlaceLabel(g, kOutputNames[k], 8, y + 2, 24);
        edAmplG[k] = Place(new QLineEdit, g, 34, y, 72, 22);
        lbUnitG[k] = PlaceLabel(g, k < 3 ? "В" : "A", 110, y + 2, 26);
        lbFiG[k] = PlaceLabel(g, "φ", 142, y + 1, 12);
        lbPhaseG[k] = PlaceLabel(g, kPhaseLetters[r], 152, y + 7, 10, 14);
        edPhaseG[k] = Place(new QLineEdit, g, 166, y, 72, 22);
        PlaceLabel(g, "°", 242, y + 2, 12);
        edGar[k] = Place(new QLineEdit, g, 258, y, 176, 22);
        // The signal name is never typed: the button beside it picks the signal and
        // ShowHarmonicRegime writes the text.
        edGar[k]->setEnabled(false);
        btGar[k] = PlaceButton(g, "...", 438, y, 26, 22);
        edAmplG[k]->setAlignment(Qt::AlignRight);
        edPhaseG[k]->setAlignment(Qt::AlignRight);
        // k is captured by value, so each handler keeps its own channel after the loop has ended.
        connect(edAmplG[k], &QLineEdit::editingFinished, this, [this, k] { edUIHExit(k, false); });
        connect(edPhaseG[k], &QLineEdit::editingFinished, this, [this, k] { edUIHExit(k, true); });
        connect(btGar[k], &QPushButton::clicked, this, [this, k] { btUIGarClick(k); });
    }
}

void TFormPHarmonic::BuildPage() {
    pageHarmonic = new QWidget;
    QWidget* p = pageHarmonic;
    gbHarU = PlaceGroup(p, "Напряжение", 5, 5, 472, 130);
    gbHarI = PlaceGroup(p, "Ток", 5, 138, 472, 130);
    BuildHarmonicGroup(gbHarU, 0);
    BuildHarmonicGroup(gbHarI, 3);
    lbRegimHarU = PlaceLabel(gbHarU, "Режим:", 8, 104);
    lbRegimHarI = PlaceLabel(gbHarI, "Режим:", 8, 104);
    cbRegimGarU = Place(new QComboBox, gbHarU, 70, 101, 130, 22);
    cbRegimGarI = Place(new QComboBox, gbHarI, 70, 101, 130, 22);
    for (QComboBox* c : {cbRegimGarU, cbRegimGarI})
        for (const char* item : kHarmonicModeItems) c->addItem(item);
    // activated comes only from the user's choice, so setting the index from code does not call
    // the handler.
    connect(cbRegimGarU, &QComboBox::activated, this, [this](int) { cbRegimGarUChange(); });
    connect(cbRegimGarI, &QComboBox::activated, this, [this](int) { cbRegimGarIChange(); });

    gbHarF = PlaceGroup(p, "Частота, Гц", 5, 268, 130, 50);
    edFH = Place(new QLineEdit, gbHarF, 8, 20, 88, 22);
    edFH->setAlignment(Qt::AlignRight);
    spFH = Place(new TSpinButton, gbHarF, 98, 18, 20, 26);
    connect(edFH, &QLineEdit::editingFinished, this, [this] { edFHExit(); });
    connect(spFH, &TSpinButton::downClick, this, [this] { spFHDownClick(); });
    connect(spFH, &TSpinButton::upClick, this, [this] { spFHUpClick(); });

    btStartH = PlaceButton(p, "Старт", 145, 284);
    QFont bold = btStartH->font();
    bold.setBold(true);
    btStartH->setFont(bold);
    connect(btStartH, &QPushButton::clicked, this, [this] { btStartHClick(); });
    pnTimeH = PlaceTimePanel(p, 236, 284, 90, 27);

    // The previews side by side end above the binary-input box the page shows at (5, 320).
    gbGarPreview = PlaceGroup(p, "Образец", 485, 5, 700, 308);
    pnU = PlacePicturePanel(gbGarPreview, 8, 20, 338, 254);
    pnNameU = Place(new QFrame, gbGarPreview, 8, 278, 338, 22);
    pnI = PlacePicturePanel(gbGarPreview, 354, 20, 338, 254);
    pnNameI = Place(new QFrame, gbGarPreview, 354, 278, 338, 22);
    pbGarU = Place(new TDirectPaintBoxQt, pnU, 2, 2, 334, 250);
    pbGarI = Place(new TDirectPaintBoxQt, pnI, 2, 2, 334, 250);
    for (TDirectPaintBoxQt* box : {pbGarU, pbGarI}) {
        // The preview is only looked at: it takes its parent's cursor and gets no mouse moves
        // unless a button is held.
        box->unsetCursor();
        box->setMouseTracking(false);
    }
    pbGarU->OnPaint = [this](Canvas& c) { pbGarUPaint(c); };
    pbGarI->OnPaint = [this](Canvas& c) { pbGarIPaint(c); };
    // k % 3 puts the legends at x = 60, 150 and 240 in both panels.
    for (int k = 0; k < 6; ++k)
        lbLegend[k] =
            PlaceLabel(k < 3 ? pnNameU : pnNameI, kLegendNames[k], 60 + (k % 3) * 90, 2, 30);
    for (QFrame* legend : {pnNameU, pnNameI}) SetPanelColors(legend, clBlack);

    pageMain->addTab(pageHarmonic, "Гармоники");
}

// ---- operations ------------------------------------------------------------------------------

void TFormPHarmonic::ShowGroupCoupling(bool voltages) {
    // The first channel of the group (0 or 3) stays editable; the two after it are locked while
    // coupled. ApplyHarmonicCoupling works on the regime itself, so their texts are read back from
    // it afterwards. The caller must have checked VectHarmonic.
    const int a = voltages ? 0 : 3;
    const bool coupled = ApplyHarmonicCoupling(*VectHarmonic, voltages);
    for (int k = a + 1; k < a + 3; ++k) {
        edAmplG[k]->setEnabled(!coupled);
        edPhaseG[k]->setEnabled(!coupled);
        btGar[k]->setEnabled(!coupled);
        // Uncoupled values keep the texts that ShowHarmonicRegime has just written.
        if (!coupled) continue;
        edAmplG[k]->setText(Q(FormatFixed(VectHarmonic->Ampl[k], voltages ? 2 : 3)));
        edPhaseG[k]->setText(Q(FormatFixed(VectHarmonic->Phase[k], 2)));
    }
}

void TFormPHarmonic::ShowHarmonicRegime() {
    if (!VectHarmonic) return;
    const bool primary = Config && Config->Primary;
    for (int k = 0; k < 6; ++k)
        lbUnitG[k]->setText(k < 3 ? (primary ? "кВ" : "В") : (primary ? "кА" : "А"));

    const TVectHarmonic& h = *VectHarmonic;
    // All the values are written first and the coupling is applied after the modes are shown,
    // since ShowGroupCoupling overwrites the texts of the dependent channels.
    edFH->setText(Q(FormatFixed(h.Frequency, 2)));
    for (int k = 0; k < 6; ++k) {
        edAmplG[k]->setText(Q(FormatFixed(h.Ampl[k], k < 3 ? 2 : 3)));
        edPhaseG[k]->setText(Q(FormatFixed(h.Phase[k], 2)));
    }
    {
        const QSignalBlocker bu(cbRegimGarU), bi(cbRegimGarI);
        // The stored mode is used directly as the combo index, so the order of kHarmonicModeItems
        // must match the mode values.
        cbRegimGarU->setCurrentIndex(h.UMode);
        cbRegimGarI->setCurrentIndex(h.IMode);
    }
    ShowGroupCoupling(true);
    ShowGroupCoupling(false);

    for (size_t k = 0; k < 6; ++k) {
        // A null Signal means that the channel has none; it is shown by a grey edit with a fixed
        // text.
        if (const TListHarmonic* s = h.Signal[k]) {
            SetEditColors(edGar[k], clWindow, clWindowText);
            edGar[k]->setText(Q(s->Name));
        } else {
            SetEditColors(edGar[k], kNoSignalBackground, clWhite);
            edGar[k]->setText(kNoHarmonicSignalText);
        }
    }
    pbGarU->update();
    pbGarI->update();
}

void TFormPHarmonic::ApplyLabelColors() {
    // The legends lie on the graph background colour so that they match the curves they name;
    // DisplayColors 0 to 5 follow the channel numbers.
    const TColor background = Settings.StoredConfigGraph.BackgroundColor;
    for (size_t k = 0; k < 6; ++k) {
        const TColor c = Settings.DisplayColors[k];
        SetLabelColor(lbNameH[k], c);
        SetLabelColor(lbFiG[k], c);
        SetLabelColor(lbPhaseG[k], c);
        SetLabelColor(lbLegend[k], c);
    }
    SetPanelColors(pnNameU, background);
    SetPanelColors(pnNameI, background);
}

// ---- handlers --------------------------------------------------------------------------------

void TFormPHarmonic::edUIHExit(int k, bool angle) {
    if (!VectHarmonic || k < 0 || k > 5) return;
    QLineEdit* edit = angle ? edPhaseG[static_cast<size_t>(k)] : edAmplG[static_cast<size_t>(k)];
    const std::string text = edit->text().toStdString();
    // Text that is not a number is reported and left in the edit, and the regime keeps its old
    // value.
    if (!ParseHarmonicValue(text)) {
        ShowError(NotANumberText(text));
        return;
    }
    double& field = (angle ? VectHarmonic->Phase : VectHarmonic->Ampl)[static_cast<size_t>(k)];
    // Without a configuration there is no magnitude limit, hence HUGE_VAL.
    const double limit = Config ? HarmonicMagnitudeLimit(*Config, k) : HUGE_VAL;
    const TEditResult r = HarmonicValueEdit(text, k, angle, limit, field);
    for (const std::string& m : r.Messages) ShowError(m);
    // The edit and the regime both take the result of HarmonicValueEdit, not the raw text, so they
    // stay in step when it alters the input.
    edit->setText(Q(r.Text));
    field = r.Value;
    (k < 3 ? pbGarU : pbGarI)->update();
    // In three-phase mode other channels may depend on this one, so the whole page is shown again,
    // which also reapplies the coupling.
    if (VectHarmonic->UMode == hmThreePhase || VectHarmonic->IMode == hmThreePhase)
        ShowHarmonicRegime();
}

void TFormPHarmonic::edFHExit() {
    if (!VectHarmonic) return;
    const TFrequencyEdit r =
        EditFrequency(edFH->text().toStdString(), VectHarmonic->Frequency, DeviceRangeTable.FreqMin,
                      DeviceRangeTable.FreqMax, RussianFrequencyTexts());
    // Text is optional: when it is empty the edit stays as typed. The regime is written only when
    // Changed is set.
    if (r.Text) edFH->setText(Q(*r.Text));
    for (const std::string& m : r.Messages) ShowError(m);
    if (r.Changed) VectHarmonic->Frequency = r.Value;
}

void TFormPHarmonic::StepFrequencyBy(bool up) {
    if (!VectHarmonic || !Config) return;
    // The step is the configuration's FreqDeviation, which is why Config is needed here. The edit
    // is rewritten only when StepFrequency reports true.
    if (StepFrequency(VectHarmonic->Frequency, Config->FreqDeviation, up, DeviceRangeTable.FreqMin,
                      DeviceRangeTable.FreqMax))
        edFH->setText(Q(FormatFixed(VectHarmonic->Frequency, 2)));
}

void TFormPHarmonic::spFHDownClick() {
    StepFrequencyBy(false);
}

void TFormPHarmonic::spFHUpClick() {
    StepFrequencyBy(true);
}

void TFormPHarmonic::btUIGarClick(int k) {
    if (!VectHarmonic || k < 0 || k > 5 || !HarmonicChooser) return;
    QLineEdit* edit = edGar[static_cast<size_t>(k)];
    // Yellow marks the channel being chosen for while the dialog is open.
    SetEditColors(edit, kChoosingBackground, EditTextColor(edit));
    // If the dialog ends with Ok and the index is still -1, the channel is left without a signal.
    int index = -1;
    const int result = HarmonicChooser(index);
    SetEditColors(edit, clWindow, EditTextColor(edit));
    // Signals deleted in the dialog go from the regime whatever the dialog's result.
    VectHarmonic->ClearMissingSignals();
    if (result == mrOk)
        VectHarmonic->Signal[static_cast<size_t>(k)] =
            index >= 0 && LibHarmonics ? LibHarmonics->At(index) : nullptr;
    ShowHarmonicRegime();
}

void TFormPHarmonic::ModeChanged(QComboBox* combo, bool voltages) {
    if (!VectHarmonic) return;
    int32_t& mode = voltages ? VectHarmonic->UMode : VectHarmonic->IMode;
    // currentIndex is -1 when nothing is selected, and that must not reach the regime as a mode.
    const int chosen = combo->currentIndex();
    if (chosen < 0) return;
    const int32_t previous = mode;
    mode = chosen;
    // Picking the same mode again changes nothing, so the page is not rebuilt.
    if (mode != previous) ShowHarmonicRegime();
}

void TFormPHarmonic::cbRegimGarUChange() {
    ModeChanged(cbRegimGarU, true);
}

void TFormPHarmonic::cbRegimGarIChange() {
    ModeChanged(cbRegimGarI, false);
}

void TFormPHarmonic::pbGarUPaint(Canvas& canvas) {
    // Nothing is drawn until both the regime and the configuration exist; the box's current size
    // is passed at each paint.
    if (VectHarmonic && Config)
        VectHarmonic->DrawPreview('U', *Config, pbGarU->width(), pbGarU->height(), canvas, false);
}

void TFormPHarmonic::pbGarIPaint(Canvas& canvas) {
    if (VectHarmonic && Config)
        VectHarmonic->DrawPreview('I', *Config, pbGarI->width(), pbGarI->height(), canvas, false);
}

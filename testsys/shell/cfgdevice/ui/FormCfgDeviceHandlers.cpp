// The module window base: filling its pages from the configuration and the handlers of its
// controls, each handing the control's text or state to the model.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"
#include "testsys/shell/cfgdevice/ui/ContactStateBox.h"
#include "testsys/shell/cfgdevice/ui/FormCfgDevice.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/shell/link/DataModuleCom.h"

namespace {

// Widths of an input's name panel in the design's font, whose characters are about 5 pixels
// wide; scaled to the font in use so that as many characters fit.
constexpr int kNameEnabledWidth = 65;
constexpr int kNameDisabledWidth = 140;
constexpr double kDesignCharWidth = 5.0;

// The factor never drops below 1, so a narrow font keeps the design width. With an average
// character width of 8 pixels the factor is 1.6, and the enabled width of 65 becomes 104; the
// added 0.5 rounds to the nearest pixel.
int ScaledWidth(const QWidget* w, int designWidth) {
    const double k = std::max(1.0, w->fontMetrics().averageCharWidth() / kDesignCharWidth);
    return static_cast<int>(designWidth * k + 0.5);
}

void ShowMessages(const std::vector<std::string>& messages) {
    for (const std::string& m : messages) ShowError(m);
}

/// Sets the items and the text of an editable combo without firing its handlers.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items, const std::string& text) {
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& item : items) combo->addItem(Q(item));
    // The text is set last because the first item added to an empty combo becomes current and
    // writes its own text into the edit.
    combo->setEditText(Q(text));
}

// Copies the widget's own colour of another role into Window. The callers pass Base or Button,
// which this never alters, so a panel can be switched back and forth.
void SetPanelColor(QWidget* w, QPalette::ColorRole role) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, w->palette().color(role));
    w->setPalette(pal);
}

}  // namespace

// ---- filling the pages -----------------------------------------------------------------------

void TFormCfgDevice::ShowRangeEdit(int tag) {
    // Model values are shown with two decimals. A tag outside the edit table is ignored, so a
    // refresh list can be walked without further tests.
    if (!Config || tag < 0 || tag >= kCfgRangeEditCount) return;
    edRange[tag]->setText(Q(FormatFixed(CfgRangeEditValue(*Config, tag), 2)));
}

void TFormCfgDevice::ShowConfig() {
    if (!Config) return;
    const TConfigGeneral& c = *Config;
    edNameStation->setText(Q(c.NameStation));
    edNameFider->setText(Q(c.NameFider));
    edNameDevice->setText(Q(c.NameDevice));
    edNameControl->setText(Q(c.NameControl));
    for (int tag = 0; tag < kCfgRangeEditCount; ++tag) ShowRangeEdit(tag);
    eddUFi->setText(Q(FormatFixed(c.RangeAC.UAngleRange.Step, 2)));

    for (int i = 0; i < 8; ++i) {
        const TContact& in = c.BinaryIn[i];
        // setChecked and setCurrentIndex emit change signals; unblocked, they would run as if the
        // user had edited a half-filled page.
        const QSignalBlocker b1(cbIn[i]), b2(cbReg[i]);
        cbIn[i]->setChecked(in.Enabled);
        edNameIn[i]->setText(Q(in.Name));
        // An action outside 0..3 selects no entry. The stored value itself is not changed by
        // showing it.
        cbReg[i]->setCurrentIndex(in.Action >= 0 && in.Action <= 3 ? in.Action : -1);
        pbStanIn[i]->update();
    }
    for (int j = 0; j < 8; ++j) {
        const TContact& o = c.BinaryOut[j];
        const QSignalBlocker b1(cbOut[j]), b2(cbStanOut[j]);
        cbOut[j]->setChecked(o.Enabled);
        edNameOut[j]->setText(Q(o.Name));
        cbStanOut[j]->setCurrentIndex(o.State != 0 ? 1 : 0);
        edTimeOut[j]->setText(Q(FormatFixed(o.Pulse, 4)));
        // The lamp follows the present state, while the combo above shows the start state; the two
        // can differ once an output has switched.
        SetOutputLamp(j, o.Present != 0);
    }
    // These three read Config again rather than the controls filled above, and they block or need
    // no signals of their own.
    FillInputTimeCombos();
    FillOutputModeCombos();
    UpdateGeneralPage();
}

void TFormCfgDevice::FillInputTimeCombos() {
    if (!Config) return;
    // The list is built anew for each input because the items depend on which input asks.
    for (int i = 0; i < 8; ++i) FillCombo(cbTime[i], InputTimeItems(*Config, i), InputTimeText(i));
}

void TFormCfgDevice::FillOutputModeCombos() {
    if (!Config) return;
    // Unlike the input times, one list serves all eight outputs, so it is built once; only the
    // text differs.
    const std::vector<std::string> items = OutputModeItems(*Config);
    for (int j = 0; j < 8; ++j) FillCombo(cbRegOut[j], items, OutputModeText(j));
}

// Changes visibility, names and colours but not the lamp pictures, which arrive through the lamp
// hooks. A disabled input loses its lamp and time panels and its name panel widens; a disabled
// output keeps its greyed panel and hides just the picture.
void TFormCfgDevice::UpdateGeneralPage() {
    if (!Config) return;
    for (int i = 0; i < 8; ++i) {
        const TContact& in = Config->BinaryIn[i];
        pnLampIn[i]->setVisible(in.Enabled);
        pnTimeIn[i]->setVisible(in.Enabled);
        pnNameIn[i]->setText(in.Enabled ? Q(in.Name) : QString());
        pnNameIn[i]->setFixedWidth(
            ScaledWidth(pnNameIn[i], in.Enabled ? kNameEnabledWidth : kNameDisabledWidth));
        // The enabled name panel is narrow and may cut a long name, so the tool tip carries it
        // whole.
        pnNameIn[i]->setToolTip(in.Enabled ? Q(in.Name) : QString());
        SetPanelColor(pnNameIn[i], in.Enabled ? QPalette::Base : QPalette::Button);
    }
    for (int j = 0; j < 8; ++j) {
        const bool on = Config->BinaryOut[j].Enabled;
        imLampOut[j]->setVisible(on);
        SetPanelColor(pnLampOut[j], on ? QPalette::Base : QPalette::Button);
    }
}

void TFormCfgDevice::ShowInputTripTimes(const TTripContact* Trips, bool Show) {
    if (!Trips) return;
    for (int i = 0; i < 8; ++i) {
        QLabel* panel = pnTimeIn[i];
        // With Show false the default text object is used, which has no trip time to display and
        // so clears the panel.
        const TTripTimeText t = Show ? InputTripTimeText(Trips->TripsIn[i]) : TTripTimeText{};
        if (t.Color) {
            const QColor color = ToQColor(*t.Color);
            // Palette and text are set only when they differ, which spares needless repaints when
            // the times are refreshed repeatedly. A text without a colour leaves the previous
            // colour in place.
            if (panel->palette().color(QPalette::WindowText) != color) {
                QPalette pal = panel->palette();
                pal.setColor(QPalette::WindowText, color);
                panel->setPalette(pal);
            }
        }
        if (panel->text() != Q(t.Text)) panel->setText(Q(t.Text));
    }
}

// ---- the model's hooks -----------------------------------------------------------------------

void TFormCfgDevice::InputLampChanged(int i, int state) {
    SetInputLamp(i, state != 0);
}

void TFormCfgDevice::OutputLampChanged(int j, bool on) {
    SetOutputLamp(j, on);
}

void TFormCfgDevice::InputContactChanged(int i) {
    pbStanIn[i]->update();
}

void TFormCfgDevice::OutputStartStateChanged(int j) {
    // Unblocked, showing the model's new state would emit the combo's change signal as though the
    // user had chosen it.
    const QSignalBlocker block(cbStanOut[j]);
    cbStanOut[j]->setCurrentIndex(Config && Config->BinaryOut[j].State != 0 ? 1 : 0);
}

bool TFormCfgDevice::ConfigPageActive() const {
    return pageMain->currentWidget() == pageConfig;
}

// ---- handlers --------------------------------------------------------------------------------

void TFormCfgDevice::pageConfigShow() {
    if (DataModuleCom) DataModuleCom->SendStateRequest();
}

void TFormCfgDevice::edNameExit(int field) {
    if (!Config) return;
    // The two tables are paired by index and must keep the same order, or a name would be stored
    // in another name's field.
    std::string* names[4] = {&Config->NameStation, &Config->NameFider, &Config->NameDevice,
                             &Config->NameControl};
    QLineEdit* edits[4] = {edNameStation, edNameFider, edNameDevice, edNameControl};
    if (field < 0 || field > 3) return;
    *names[field] = S(edits[field]->text());
}

void TFormCfgDevice::edCfgRangeExit(int tag) {
    if (tag < 0 || tag >= kCfgRangeEditCount) return;
    // The model judges the text and returns what the edit must show, the tags of other edits to
    // redraw and the messages for the user.
    const TCfgRangeEditResult r = EditRange(tag, S(edRange[tag]->text()));
    // The text goes back before the messages: the focus the message box takes must find the
    // accepted text.
    edRange[tag]->setText(Q(r.Text));
    for (int other : r.Refresh) ShowRangeEdit(other);
    ShowMessages(r.Messages);
}

void TFormCfgDevice::cbInClick(int i) {
    // The model is changed first, since the three fills below read the new flag from Config.
    SetInputEnabled(i, cbIn[i]->isChecked());
    FillInputTimeCombos();
    FillOutputModeCombos();
    UpdateGeneralPage();
}

void TFormCfgDevice::cbOutClick(int j) {
    SetOutputEnabled(j, cbOut[j]->isChecked());
    UpdateGeneralPage();
}

void TFormCfgDevice::edNameInExit(int i) {
    // A false result ends the handler before the combos and the General page are rebuilt.
    if (!SetInputName(i, S(edNameIn[i]->text()))) return;
    FillInputTimeCombos();
    FillOutputModeCombos();
    UpdateGeneralPage();
}

void TFormCfgDevice::edNameOutExit(int j) {
    if (SetOutputName(j, S(edNameOut[j]->text()))) UpdateGeneralPage();
}

void TFormCfgDevice::cbFixTimeExit(int i) {
    const TModeChoice r = ApplyInputTime(i, S(cbTime[i]->currentText()));
    // The block lasts to the end of the method, so it also covers the time the message boxes are
    // open.
    const QSignalBlocker block(cbTime[i]);
    cbTime[i]->setEditText(Q(r.Text));
    ShowMessages(r.Messages);
}

void TFormCfgDevice::cbRegInChange(int i) {
    // The combo index is used directly as the action code, as in ShowConfig, so the entries must
    // stay in the order of the InputAction constants.
    SetInputAction(i, cbReg[i]->currentIndex());
}

void TFormCfgDevice::cbRegOutExit(int j) {
    const TModeChoice r = ApplyOutputMode(j, S(cbRegOut[j]->currentText()));
    const QSignalBlocker block(cbRegOut[j]);
    cbRegOut[j]->setEditText(Q(r.Text));
    ShowMessages(r.Messages);
}

void TFormCfgDevice::edTimeOutExit(int j) {
    const TCfgRangeEditResult r = EditPulse(j, S(edTimeOut[j]->text()));
    // The returned text replaces the typed one in either case, so the edit shows what the model
    // settled on.
    edTimeOut[j]->setText(Q(r.Text));
    ShowMessages(r.Messages);
}

void TFormCfgDevice::BinarOutChange(int j, int comboIndex) {
    if (!Config || j < 0 || j >= 8) return;
    // An index from the combo is taken as it is; -1 inverts the stored start state, so State 1
    // gives 0 and State 0 gives 1. The inversion starts from State, not from the lamp's present
    // state.
    const int state = comboIndex >= 0 ? comboIndex : (Config->BinaryOut[j].State != 0 ? 0 : 1);
    SwitchOutputManually(j, state);
}

/*
 * Extends the base graphics configuration form with signal and contact colours and with a choice
 * between two colour sets, screen and report. The form edits copies: the screen set's common
 * colours and grid live in Config, while the report set and the signal and contact colours of both
 * sets live in SettingsCopy. Each edit is written at once to the set on show, so switching sets
 * loses nothing. ExecuteConfigTest fills the copies, prepares and shows the form, and stores them
 * back when the dialog is accepted.
 */
#include "testsys/shell/config/ui/ConfigTestDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "graphlib/drawing/GraphObject.h"
#include "platform/MessageService.h"

namespace {

// These sizes fix the index layout shared by buttons_, panels_ and the colour sets: 0..5 signals,
// 6..13 inputs, 14..21 outputs. Output 3 (k = 2), for example, is at 6 + 8 + 2 = 16.
constexpr int kSignals = 6;
constexpr int kContacts = 8;

}  // namespace

TFormConfigTest::TFormConfigTest(QWidget* parent) : TFormConfig(parent) {
    setWindowTitle("Конфигурация графики");

    static const char* const kSignalNames[kSignals] = {"Ua", "Ub", "Uc", "Ia", "Ib", "Ic"};
    gbSignals = new QGroupBox("Сигналы");
    gbSignals->setObjectName("gbSignals");
    auto* signalGrid = new QGridLayout(gbSignals);
    for (int i = 0; i < kSignals; ++i)
        buttons_[i] = AddColorRow(signalGrid, i, 0, kSignalNames[i], kSignalNames[i], &panels_[i]);

    gbInputs = new QGroupBox("Бинарные входы");
    gbInputs->setObjectName("gbInputs");
    auto* inputGrid = new QGridLayout(gbInputs);
    gbOutputs = new QGroupBox("Бинарные выходы");
    gbOutputs->setObjectName("gbOutputs");
    auto* outputGrid = new QGridLayout(gbOutputs);
    for (int k = 0; k < kContacts; ++k) {
        const QString n = QString::number(k + 1);
        buttons_[kSignals + k] = AddColorRow(inputGrid, k, 0, n, "In" + n, &panels_[kSignals + k]);
        buttons_[kSignals + kContacts + k] =
            AddColorRow(outputGrid, k, 0, n, "Out" + n, &panels_[kSignals + kContacts + k]);
    }
    // Row 8 lies below the last contact row, 7, and takes the spare height, so the six signal rows
    // stay level with the first contact rows.
    for (QGridLayout* g : {signalGrid, inputGrid, outputGrid}) g->setRowStretch(kContacts, 1);

    rbColorDisplay = new QRadioButton("Экран");
    rbColorDisplay->setObjectName("rbColorDisplay");
    rbColorReport = new QRadioButton("Протокол");
    rbColorReport->setObjectName("rbColorReport");
    // The handlers below listen to clicked, which setChecked does not emit, so ShowColors does not
    // run before the caller has filled Config and SettingsCopy.
    rbColorDisplay->setChecked(true);
    connect(rbColorDisplay, &QRadioButton::clicked, this, [this] {
        lbFon->setEnabled(true);
        ShowColors();
    });
    connect(rbColorReport, &QRadioButton::clicked, this, [this] {
        lbFon->setEnabled(false);
        ShowColors();
    });

    auto* sets = new QHBoxLayout;
    sets->addWidget(rbColorDisplay);
    sets->addWidget(rbColorReport);
    sets->addStretch(1);
    auto* colours = new QHBoxLayout;
    colours->addWidget(gbSignals);
    colours->addWidget(gbInputs);
    colours->addWidget(gbOutputs);
    graphicsPage_->insertLayout(0, sets);
    // Inserting at count() - 1 puts the colour groups just before the page's last item, which
    // stays last.
    graphicsPage_->insertLayout(graphicsPage_->count() - 1, colours);

    // What the test modules do not use.
    gbPalette->hide();
    gbUnits->hide();
    gbSpline->hide();
    cbCorectNull->hide();
    gbFilter->hide();
    for (int page : {pgHarmonics, pgRange, pgPrint}) pages_->setTabVisible(page, false);
    // Called once the groups and tabs above are hidden and no longer take room in the layout.
    FixSize();
}

void TFormConfigTest::PrepareTest(int kind) {
    // Kind 1 hides the signal and contact groups, but their panels still exist, so ShowColors can
    // fill them for either kind.
    if (kind == 1) {
        for (int page : {pgAxisX, pgAxisY, pgGeneral}) pages_->setTabVisible(page, false);
        gbSignals->hide();
        gbInputs->hide();
        gbOutputs->hide();
    }
    gbHeightWindow->hide();
    lbTolADC->hide();
    edTolADC->hide();
    lbPImax->hide();
}

bool TFormConfigTest::ScreenSet() const {
    return rbColorDisplay->isChecked();
}

void TFormConfigTest::ShowColors() {
    // ShowConfig has to come first: the lines below then replace the common colours and grid with
    // those of the chosen set.
    ShowConfig();
    // ShowConfig hides the zero-drift box for kinds other than 0 and 1; this form never shows it.
    cbCorectNull->hide();
    const bool screen = ScreenSet();
    const TSettings& s = SettingsCopy;
    btFon->setEnabled(screen);
    pnFon->SetColor(screen ? Config.BackgroundColor : s.ReportBackgroundColor);
    pnAxes->SetColor(screen ? Config.AxesColor : s.ReportAxesColor);
    pnText->SetColor(screen ? Config.TextColor : s.ReportTextColor);
    pnColorGrid->SetColor(screen ? Config.GridColor : s.ReportGridColor);
    cboxTypGrid->setCurrentIndex(PenStyleToIndex(screen ? Config.GridStyle : s.ReportGridStyle));
    chboxVisibleGrid->setChecked(screen ? Config.GridVisible : s.ReportGridVisible);
    const TSignalColors& set = screen ? s.DisplayColors : s.ReportColors;
    for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->SetColor(set[i]);
}

// Returns where the button's colour is stored in the set on show, or null if it has none there.
// The signal and contact buttons are looked up first because both of their sets are in
// SettingsCopy; the pointer is good while the form lives.
TColor* TFormConfigTest::SetFieldOf(QAbstractButton* button) {
    const bool screen = ScreenSet();
    TSettings& s = SettingsCopy;
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (button == buttons_[i]) return screen ? &s.DisplayColors[i] : &s.ReportColors[i];
    if (screen) return FieldOf(button);
    if (button == btFon) return &s.ReportBackgroundColor;
    if (button == btAxes) return &s.ReportAxesColor;
    if (button == btText) return &s.ReportTextColor;
    if (button == btColorGrid) return &s.ReportGridColor;
    return nullptr;
}

void TFormConfigTest::ColorButtonClicked(QAbstractButton* button) {
    ColorPanel* panel = PanelOf(button);
    // PanelOf serves the base form's buttons; the loop finds the panel of a button added here.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (button == buttons_[i]) panel = panels_[i];
    TColor* field = SetFieldOf(button);
    if (!panel || !field) return;
    // The picker starts from the colour shown. Cancelling it changes neither panel nor field;
    // otherwise both are set together, so the display matches what is stored.
    const auto chosen = PickColor(panel->Color());
    if (!chosen) return;
    panel->SetColor(*chosen);
    *field = *chosen;
}

void TFormConfigTest::GridVisibleClicked(bool on) {
    (ScreenSet() ? Config.GridVisible : SettingsCopy.ReportGridVisible) = on;
}

void TFormConfigTest::GridTypeChanged(int index) {
    (ScreenSet() ? Config.GridStyle : SettingsCopy.ReportGridStyle) = IndexToPenStyle(index);
}

int ExecuteConfigTest(TSettings& settings, int kind, QWidget* parent) {
    TFormConfigTest form(parent ? parent : QApplication::activeWindow());
    form.Config = settings.StoredConfigGraph;
    form.SettingsCopy = settings;
    form.PrepareTest(kind);
    form.ShowColors();
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // The edited Config must go into the copy before the copy replaces `settings`, or the old
    // screen configuration would be written back.
    form.SettingsCopy.StoredConfigGraph = form.Config;
    settings = form.SettingsCopy;
    // The rule first, so that the displays never get a text colour equal to their background.
    ApplyContrastAndTextColor(settings.StoredConfigGraph);
    // The global is updated after the contrast rule, so it matches the stored configuration; a
    // cancelled dialog leaves both untouched.
    ConfigGraph = settings.StoredConfigGraph;
    return mrOk;
}

/*
 * Joins the page levels of the module window into one working window, adding the results page, the
 * window menu and the two AC/DC kind boxes. A tab change first sets the menu and then runs the
 * page's show handler. The regime pages' handlers go through ShowRegimePage, which moves the
 * shared input and output boxes to the page and points ActiveTrips at its regime. Of the AC and DC
 * variants of the diagram and ramp pages one tab is kept visible, chosen by the configuration. The
 * colour and graph settings are passed from here to the controls of the levels below.
 */
#include "testsys/testwin/ui/FormResult.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "graphlib/record/PoleCreate.h"
#include "platform/qt/QtCanvas.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagram.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"
#include "testsys/regimes/ui/FormProcess.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/shell/results/ResultPole.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/FormName.h"
#include "testsys/testwin/ui/PageWidgets.h"

namespace {

/// Where each page shows its AC/DC kind box.
struct TKindBoxPlace {
    int x, y;
};
// Positions are relative to the page the box is moved to. The first two serve the diagram box
// gbTypCurrentAD, the ramp pair gbTypCurrentG.
constexpr TKindBoxPlace kKindBoxAC{140, 219};
constexpr TKindBoxPlace kKindBoxDC{200, 268};
constexpr TKindBoxPlace kKindBoxRampAC{515, 283};
constexpr TKindBoxPlace kKindBoxRampDC{405, 230};
constexpr int kKindBoxWidth = 128;
constexpr int kKindBoxHeight = 52;

}  // namespace

TFormResult::TFormResult(QWidget* parent)
    : TFormRegims(parent), tmTimePn(55), tmBlincBt(400), regimeWatch_(55) {
    BuildResultLevel();
    BuildGraphMenus();
    tmTimePn.OnTimer = [this] { tmTimePnTimer(); };
    tmBlincBt.OnTimer = [this] { tmBlincBtTimer(); };
    regimeWatch_.OnTimer = [this] { RegimeWatchTimer(); };
    // The name and process dialogs are reached through replaceable function members, as the regime
    // chooser is one level below.
    AskName = [this](const std::string& prompt, std::string& name) {
        return ExecuteNameDialog(prompt, name, this);
    };
    ProcessChooser = [this](int& index) { return ExecuteProcessChooser(index, this); };
}

TFormResult::~TFormResult() {
    // The timer callbacks hold this, so the timers are switched off before the members and base
    // levels start to be destroyed.
    tmTimePn.SetEnabled(false);
    tmBlincBt.SetEnabled(false);
    regimeWatch_.SetEnabled(false);
}

// ---- the level's controls --------------------------------------------------------------------

QGroupBox* TFormResult::KindBox(const QString& title, QComboBox*& combo) {
    // The box belongs to the window and stays hidden until ShowKindBox moves it to a page. The
    // combo's item index is the kind itself, 0 for AC and 1 for DC.
    auto* box = new QGroupBox(title, this);
    box->resize(kKindBoxWidth, kKindBoxHeight);
    combo = Place(new QComboBox, box, 8, 20, kKindBoxWidth - 16, 22);
    for (const char* item : kCurrentKindItems) combo->addItem(item);
    box->hide();
    return box;
}

void TFormResult::BuildResultLevel() {
    pageResult = new QWidget;
    auto* results = Place(new QFrame, pageResult, 5, 5, 1290, 575);
    results->setFrameShape(QFrame::StyledPanel);
    pnPreviewRes = results;
    pageMain->addTab(pageResult, "Результаты");

    gbTypCurrentAD = KindBox("Характер тока", cbTypAD);
    gbTypCurrentG = KindBox("Характер тока", cbTypCurrentG);
    // activated is not emitted by setCurrentIndex, so showing the configured kind does not run
    // these handlers.
    connect(cbTypAD, &QComboBox::activated, this, [this](int) { cbTypADChange(); });
    connect(cbTypCurrentG, &QComboBox::activated, this, [this](int) { cbTypCurrentGChange(); });

    mmWindow = new QMenuBar(this);
    miRegim = mmWindow->addMenu("Режим");
    miSaveRegim = miRegim->addAction("Сохранить");
    miSaveRegimAs = miRegim->addAction("Сохранить как...");
    miLoadRegim = miRegim->addAction("Загрузить...");
    miClose = mmWindow->addAction("Закрыть");
    // Stays disabled until pageMainChange finds a regime page or the results page in front.
    miRegim->setEnabled(false);
    connect(miRegim, &QMenu::aboutToShow, this, [this] { miRegimClick(); });
    connect(miSaveRegim, &QAction::triggered, this, [this] { miSaveRegimClick(); });
    connect(miSaveRegimAs, &QAction::triggered, this, [this] { miSaveRegimAsClick(); });
    connect(miLoadRegim, &QAction::triggered, this, [this] { miLoadRegimClick(); });
    connect(miClose, &QAction::triggered, this, [this] { miCloseClick(); });
    layout()->setMenuBar(mmWindow);

    // Both objects are watched because the tab bar takes clicks and the wheel, while the tab
    // widget itself handles keys such as Ctrl+Tab.
    pageMain->tabBar()->installEventFilter(this);
    pageMain->installEventFilter(this);
    // Connected after this level's tab is added, so adding it runs no show handler from here.
    connect(pageMain, &QTabWidget::currentChanged, this, [this](int) {
        pageMainChange();
        PageShow(pageMain->currentWidget());
    });
}

void TFormResult::miCloseClick() {
    // In an MDI area the form is the content of a sub-window, and that frame is what has to be
    // closed; a free-standing form closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool TFormResult::eventFilter(QObject* watched, QEvent* event) {
    // Only user input to the tab bar and the tab widget is swallowed. Painting and other events
    // pass, and the code can still change the page with setCurrentWidget.
    if (!PageChangeAllowed && (watched == pageMain->tabBar() || watched == pageMain)) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
                return true;  // the user may not change the page during a run
            default:
                break;
        }
    }
    return TFormRegims::eventFilter(watched, event);
}

// ---- pages -----------------------------------------------------------------------------------

bool TFormResult::IsRegimePage(const QWidget* page) const {
    // The configuration and results pages are not in this list, which is what keeps saving and
    // loading a regime off them.
    for (const QWidget* p :
         {pageVectorsAC, pageVectorsDC, pageHarmonic, pageDigram, pageGenAC, pageGenDC, pageRegims})
        if (p == page) return true;
    return false;
}

void TFormResult::pageMainChange() {
    QWidget* page = pageMain->currentWidget();
    const bool regime = IsRegimePage(page);
    const bool result = page == pageResult;
    miRegim->setEnabled(regime || result);
    miSaveRegim->setVisible(regime);
    miLoadRegim->setVisible(regime);
    // Results can be saved under a name but not loaded or saved in place, so this entry alone is
    // visible on both kinds of page.
    miSaveRegimAs->setVisible(regime || result);
}

void TFormResult::PageShow(QWidget* page) {
    if (page == pageVectorsAC) pageVectorsACShow();
    if (page == pageVectorsDC) pageVectorsDCShow();
    if (page == pageHarmonic) pageHarmonicShow();
    if (page == pageDigram) pageDigramShow();
    if (page == pageGenAC) pageGenACShow();
    if (page == pageGenDC) pageGenDCShow();
    if (page == pageRegims) pageRegimsShow();
    if (page == pageResult) pageResultShow();
    // The Configuration page has its own show handler, run by the base level.
}

void TFormResult::ShowKindBox(QGroupBox* box, bool show, QWidget* page, int x, int y) {
    if (!show) {
        box->hide();
        return;
    }
    // The order matters: setParent hides the widget and puts it at (0, 0) of the new parent, so
    // the move and the show have to follow it.
    box->setParent(page);
    box->move(x, y);
    box->show();
}

void TFormResult::HideKindBoxes() {
    // A nonzero tag leaves the diagram kind box out of this handling, here and in ShowRegimePage.
    // The ramp box has no such exception.
    if (TypCurrentADTag == 0) gbTypCurrentAD->hide();
    gbTypCurrentG->hide();
}

void TFormResult::ShowRegimePage(TRegimePage which, QWidget* page, TGeneral* regime,
                                 QLabel* timePanel) {
    // The rule supplies the page's positions and says which kind box it shows and whether its time
    // panel is cleared.
    const TPageShowRule& rule = PageShowRule(which);
    for (QGroupBox* box : {gbBinarIn, gbBinarOut}) {
        // One pair of input and output boxes serves the regime pages, so the boxes move to
        // whichever page is shown. Changing the parent hides them; show() below brings them back.
        if (box->parentWidget() != page) box->setParent(page);
        const int left = box == gbBinarIn ? rule.InLeft : rule.OutLeft;
        const int top = box == gbBinarIn ? rule.InTop : rule.OutTop;
        // A box with long input names stays clear of the page's right-hand group.
        if (box->layout()) box->layout()->activate();
        int width = box->sizeHint().width();
        // Limits the width to 5 pixels short of a right-hand neighbour that reaches below the
        // box's top: with left = 5, a group at x = 515 and a hint of 600, the width becomes 505.
        // isHidden is asked rather than isVisible, because controls of a page not yet on screen
        // are not visible although nobody hid them.
        for (QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c != gbBinarIn && c != gbBinarOut && !c->isHidden() && c->x() > left &&
                c->x() >= kRightColumnX - 1 && c->geometry().bottom() > top)
                width = std::min(width, c->x() - 5 - left);
        // The minimum size hint wins over the limit, so a box that cannot shrink that far may
        // still reach its neighbour.
        box->setGeometry(left, top, std::max(width, box->minimumSizeHint().width()),
                         box->sizeHint().height());
        box->show();
    }
    if (rule.ClearTimePanel && timePanel) timePanel->clear();
    // Borrowed from the regime, so it must not outlive it; null when the window has no such
    // regime.
    ActiveTrips = regime ? &regime->Trips : nullptr;
    if (ActiveTrips) {
        // The trips are cleared before the input panels are refreshed, so times of an earlier run
        // are not shown on the newly opened page.
        ActiveTrips->ClearTrips();
        ShowInputTripTimes(ActiveTrips, false);
    }
    if (TypCurrentADTag == 0) {
        const TKindBoxPlace at = which == TRegimePage::VectorsDC ? kKindBoxDC : kKindBoxAC;
        ShowKindBox(gbTypCurrentAD, rule.DiagramKindBox, page, at.x, at.y);
    }
    const TKindBoxPlace at = which == TRegimePage::GenDC ? kKindBoxRampDC : kKindBoxRampAC;
    // For a page that is not a ramp page the position is irrelevant, since the rule then only
    // hides the box.
    ShowKindBox(gbTypCurrentG, rule.RampKindBox, page, at.x, at.y);
}

void TFormResult::pageVectorsACShow() {
    // The focus goes to the first magnitude edit, or to the first angle edit when the magnitude is
    // disabled.
    ShowRegimePage(TRegimePage::VectorsAC, pageVectorsAC, VectDiagram, pnTimeVD);
    (edValue[0]->isEnabled() ? edValue[0] : edAngle[0])->setFocus();
}

void TFormResult::pageVectorsDCShow() {
    ShowRegimePage(TRegimePage::VectorsDC, pageVectorsDC, DiagramDirect, pnTimeDC);
    edValueD[0]->setFocus();
}

void TFormResult::pageHarmonicShow() {
    ShowRegimePage(TRegimePage::Harmonic, pageHarmonic, VectHarmonic, pnTimeH);
}

void TFormResult::pageDigramShow() {
    ShowRegimePage(TRegimePage::Digram, pageDigram, Digram, pnTimeDG);
}

void TFormResult::pageGenACShow() {
    ShowRegimePage(TRegimePage::GenAC, pageGenAC, RegimGeneratorAC, pnTimeGenAC);
    StartSet.Value[0]->setFocus();
}

void TFormResult::pageGenDCShow() {
    ShowRegimePage(TRegimePage::GenDC, pageGenDC, RegimGeneratorDC, pnTimeGenDC);
    StartSetDC.Value[0]->setFocus();
}

void TFormResult::pageRegimsShow() {
    ShowRegimePage(TRegimePage::Regims, pageRegims, ListRegimsGeneral, pnTimeRegims);
}

void TFormResult::pageResultShow() {
    HideKindBoxes();
    // No regime is in front here, so none of them stays selected for trip times.
    ActiveTrips = nullptr;
}

void TFormResult::pageConfigShow() {
    TFormRegims::pageConfigShow();
    HideKindBoxes();
    ActiveTrips = nullptr;
}

// ---- AC/DC tabs ------------------------------------------------------------------------------

void TFormResult::ShowCurrentKindAC(bool activate) {
    // Without a configuration the AC page is shown.
    const int kind = Config ? Config->CurrentKindDiagram : 0;
    if (cbTypAD->currentIndex() != kind) {
        const QSignalBlocker block(cbTypAD);
        cbTypAD->setCurrentIndex(kind);
    }
    QWidget* shown = kind == 1 ? pageVectorsDC : pageVectorsAC;
    QWidget* hidden = kind == 1 ? pageVectorsAC : pageVectorsDC;
    // The wanted tab is shown and activated before the other is hidden. Hiding the current tab
    // first would make Qt pick a neighbour and run that page's show handler.
    pageMain->setTabVisible(pageMain->indexOf(shown), true);
    if (activate) pageMain->setCurrentWidget(shown);
    pageMain->setTabVisible(pageMain->indexOf(hidden), false);
    // The caption depends on the current page, so it is renewed once the tabs have settled.
    UpdateCaption(ModuleName);
}

void TFormResult::ShowCurrentKindRamp(bool activate) {
    const int kind = Config ? Config->CurrentKindRamp : 0;
    if (cbTypCurrentG->currentIndex() != kind) {
        const QSignalBlocker block(cbTypCurrentG);
        cbTypCurrentG->setCurrentIndex(kind);
    }
    QWidget* shown = kind == 1 ? pageGenDC : pageGenAC;
    QWidget* hidden = kind == 1 ? pageGenAC : pageGenDC;
    // The start, end and current diagrams of a ramp share the page's controls.
    if (kind == 1 && RegimGeneratorDC) RegimGeneratorDC->StartDiagram->RebindControls();
    // Rebinding comes before the page is activated, because its show handler puts the focus into
    // an edit of the start set.
    if (kind != 1 && RegimGeneratorAC) RegimGeneratorAC->StartDiagram->RebindControls();
    pageMain->setTabVisible(pageMain->indexOf(shown), true);
    if (activate) pageMain->setCurrentWidget(shown);
    pageMain->setTabVisible(pageMain->indexOf(hidden), false);
}

void TFormResult::cbTypADChange() {
    // An index of -1 means no item is selected and must not get into the configuration.
    if (!Config || cbTypAD->currentIndex() < 0) return;
    // The choice is stored first, as ShowCurrentKindAC takes the kind from the configuration and
    // not from the combo.
    Config->CurrentKindDiagram = cbTypAD->currentIndex();
    ShowCurrentKindAC(true);
}

void TFormResult::cbTypCurrentGChange() {
    if (!Config || cbTypCurrentG->currentIndex() < 0) return;
    Config->CurrentKindRamp = cbTypCurrentG->currentIndex();
    ShowCurrentKindRamp(true);
    // ShowCurrentKindRamp does not renew the caption itself, unlike its diagram counterpart.
    UpdateCaption(ModuleName);
}

void TFormResult::UpdateCaption(const std::string& module) {
    const QWidget* page = pageMain->currentWidget();
    // A regime that is not set counts as one without a file name, so the caption can be built
    // before the opener supplies it.
    auto name = [](const TGeneral* g) { return g ? g->FileName : std::string(); };
    std::string caption;
    if (page == pageConfig)
        caption = WindowCaption(module, TCaptionPage::Config, "");
    else if (page == pageVectorsAC)
        caption = WindowCaption(module, TCaptionPage::VectorsAC, name(VectDiagram));
    else if (page == pageVectorsDC)
        caption = WindowCaption(module, TCaptionPage::VectorsDC, name(DiagramDirect));
    else if (page == pageHarmonic)
        caption = WindowCaption(module, TCaptionPage::Harmonic, name(VectHarmonic));
    else if (page == pageRegims)
        caption = WindowCaption(module, TCaptionPage::Regims, name(ListRegimsGeneral));
    else if (page == pageGenAC)
        caption = WindowCaption(module, TCaptionPage::GenAC, name(RegimGeneratorAC));
    else if (page == pageGenDC)
        caption = WindowCaption(module, TCaptionPage::GenDC, name(RegimGeneratorDC));
    else if (page == pageDigram)
        caption = WindowCaption(module, TCaptionPage::Digram, name(Digram));
    else if (page == pageResult)
        caption = WindowCaption(module, TCaptionPage::Result, DataResult ? DataResult->Name : "");
    else
        return;
    // Reached for the known pages only; for another page the title keeps its former text.
    setWindowTitle(QString::fromStdString(caption));
}

// ---- colours and graphs ----------------------------------------------------------------------

void TFormResult::ApplyColors() {
    const TColor background = Settings.StoredConfigGraph.BackgroundColor;
    const TSignalColors& colors = Settings.DisplayColors;

    // The levels each have their own ApplyLabelColors, so they are called by class name; an
    // unqualified call would colour one level only.
    TFormVectorsAC::ApplyLabelColors();
    SetPanelColors(pnVectDiagram, background);
    SetPanelColors(pbVectDiagram, background);
    // Labels and backgrounds are coloured even when the regime is not there yet; only the diagram
    // itself has to exist.
    if (VectDiagram) VectDiagram->SetColors(colors);

    TFormVectorsDC::ApplyLabelColors();
    SetPanelColors(pnDirect, background);
    SetPanelColors(pbDirect, background);
    if (DiagramDirect) DiagramDirect->SetColors(colors);

    TFormPHarmonic::ApplyLabelColors();
    // The frames and paint boxes are cast to QWidget because the elements of the braced list must
    // share one pointer type.
    for (QWidget* w : {static_cast<QWidget*>(pnU), static_cast<QWidget*>(pnI),
                       static_cast<QWidget*>(pbGarU), static_cast<QWidget*>(pbGarI)})
        SetPanelColors(w, background);
    // The harmonic regime gets no SetColors call, so its two previews are asked to repaint here.
    pbGarU->update();
    pbGarI->update();

    TFormDigram::ApplyLabelColors();

    TFormGenAC::ApplyLabelColors();
    SetPanelColors(pnVectDiagram1, background);
    SetPanelColors(pbVectDiagram1, background);
    if (RegimGeneratorAC) {
        // The start, end and current diagrams are drawn in the same paint box, so all three need
        // the new colours.
        RegimGeneratorAC->StartDiagram->SetColors(colors);
        RegimGeneratorAC->EndDiagram->SetColors(colors);
        RegimGeneratorAC->CurrentDiagram->SetColors(colors);
    }

    TFormGenDC::ApplyLabelColors();
    SetPanelColors(pnDiagram_d, background);
    SetPanelColors(pbDiagram_d, background);
    if (RegimGeneratorDC) {
        RegimGeneratorDC->StartDiagram->SetColors(colors);
        RegimGeneratorDC->EndDiagram->SetColors(colors);
        RegimGeneratorDC->CurrentDiagram->SetColors(colors);
    }

    const TTimePanelColors panels = TimePanelColors(background);
    for (QLabel* p :
         {pnTimeVD, pnTimeDC, pnTimeH, pnTimeDG, pnTimeGenAC, pnTimeGenDC, pnTimeRegims})
        SetPanelColors(p, panels.Panel);
    // The input panels also get a text colour, which replaces the red that ShowStepTripTimes may
    // have left on them.
    for (QLabel* p : pnTimeIn) SetPanelColors(p, panels.Panel, panels.ContactText);
}

void TFormResult::ApplyGraphSettings(TPoleCreate* graph) {
    if (!graph || !Config) return;
    ApplyResultPoleColors(*graph, *Config, false);
    // The settings are handed over before the calls below, which take no arguments and work from
    // the graph's own state. The repaint comes last, when colours, range and layout are in place.
    graph->Config = ConfigGraph;
    graph->ApplyWindowSettings();
    graph->ApplyXRange();
    graph->Arrange();
    graph->Repaint();
}

void TFormResult::ApplyAllGraphSettings() {
    if (Digram) ApplyGraphSettings(Digram->Preview);
    // The preview may be null, which ApplyGraphSettings accepts; Digram and DataResult are tested
    // here because their members are read.
    ApplyGraphSettings(CompositePreview());
    if (DataResult) ApplyGraphSettings(DataResult->Display);
}

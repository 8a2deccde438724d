// The module window chain as a whole: its pages and captions, pictures of every page with no
// text cut off, what showing a page does with the trips and the shared boxes, the AC/DC tabs,
// the colours, the page lock of a run and the run buttons' calls.

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <cmath>

#include "platform/qt/QtCanvas.h"
#include "tests/testsys/testwin/ui/chain/ChainFixture.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/shell/config/Trip.h"
#include "testsys/testwin/ui/FormName.h"
#include "testsys/testwin/ui/PageWidgets.h"

namespace {

using Pages = ChainWindow;

/// Texts of labels, buttons and group titles that do not fit the space they were given.
/// The binary-input and -output boxes of the base level (with their name panels that cut long
/// names on purpose) are left out.
std::vector<std::string> ClippedTexts(QWidget* page, const std::vector<QWidget*>& skip) {
    // Collects a readable entry for each misfit, so a failed comparison with the empty list names
    // the texts or widgets at fault.
    std::vector<std::string> clipped;
    // isAncestorOf is false for the widget itself, so this leaves out what lies inside a box but
    // not the box, whose own place on the page is still checked.
    auto skipped = [&](QWidget* w) {
        for (QWidget* s : skip)
            if (s->isAncestorOf(w)) return true;
        return false;
    };
    for (QLabel* l : page->findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show if the page did, so the check does not
        // need the page itself to be on the screen.
        if (l->text().isEmpty() || !l->isVisibleTo(page) || skipped(l)) continue;
        // The text is measured as a single line against the label's contents rectangle, which
        // excludes its frame and margins.
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            clipped.push_back(l->text().toStdString());
    }
    // Eight pixels are kept for the button's edges: a text 60 wide needs a button of at least 68.
    // Hidden buttons are measured too, since they may be shown later.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->fontMetrics().horizontalAdvance(b->text()) + 8 > b->width())
            clipped.push_back(b->text().toStdString());
    for (QComboBox* c : page->findChildren<QComboBox*>()) {
        // An editable box is passed over, because its text can scroll. In the others every item is
        // measured and not just the current one, with 28 pixels kept for the frame and the arrow.
        if (!c->isVisibleTo(page) || skipped(c) || c->isEditable()) continue;
        for (int i = 0; i < c->count(); ++i)
            if (c->fontMetrics().horizontalAdvance(c->itemText(i)) + 28 > c->width())
                clipped.push_back(c->itemText(i).toStdString());
    }
    // The title starts a little way in from the corner of the box, so 16 pixels are added to its
    // width.
    for (QGroupBox* g : page->findChildren<QGroupBox*>())
        if (g->fontMetrics().horizontalAdvance(g->title()) + 16 > g->width())
            clipped.push_back(g->title().toStdString());
    // Children that stick out of their parent.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        // Where the parent has a layout, the layout sets the positions and the check is skipped.
        // Windows are left out because their geometry is in screen coordinates.
        if (!w->isVisibleTo(page) || !parent || parent->layout() || w->isWindow()) continue;
        if (skipped(parent)) continue;
        // A child's geometry is given in its parent's coordinates, so it is held against the
        // parent's own rectangle, which starts at 0, 0.
        if (!parent->rect().contains(w->geometry()))
            clipped.push_back("geometry of " + std::string(w->metaObject()->className()) + " " +
                              (qobject_cast<QLabel*>(w)
                                   ? qobject_cast<QLabel*>(w)->text().toStdString()
                                   : std::string()));
    }
    // The boxes the page shows must not cover its own controls.
    for (QWidget* box : skip) {
        // The boxes move from page to page, so only those that now sit on this page are compared
        // with its controls.
        if (box->parentWidget() != page) continue;
        // Direct children only: they share the box's coordinate system, so the rectangles can be
        // compared as they are. The boxes themselves are left out of the comparison.
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != box && w->isVisibleTo(page) &&
                std::find(skip.begin(), skip.end(), w) == skip.end() &&
                w->geometry().intersects(box->geometry()))
                clipped.push_back("covered " + std::string(w->metaObject()->className()));
    }
    return clipped;
}

TEST_F(Pages, EveryLevelAddsItsPageWithItsRussianTab) {
    // The list is in tab order. The AC and DC pages of a pair bear the same caption, so the widget
    // is compared as well as the text.
    const std::vector<std::pair<QWidget*, std::string>> tabs = {
        {window->pageGeneral, "Загальна"},
        {window->pageConfig, "Конфигурация"},
        {window->pageVectorsAC, "Векторная диаграмма"},
        {window->pageVectorsDC, "Векторная диаграмма"},
        {window->pageHarmonic, "Гармоники"},
        {window->pageDigram, "Цифрограммы"},
        {window->pageGenAC, "Изменение координат"},
        {window->pageGenDC, "Изменение координат"},
        {window->pageRegims, "Составной режим"},
        {window->pageResult, "Результаты"},
    };
    // An ASSERT, because the loop below indexes the list by tab number and an extra tab would read
    // past its end. The count includes hidden tabs.
    ASSERT_EQ(window->pageMain->count(), static_cast<int>(tabs.size()));
    for (int i = 0; i < window->pageMain->count(); ++i) {
        EXPECT_EQ(window->pageMain->widget(i), tabs[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(window->pageMain->tabText(i).toStdString(), tabs[static_cast<size_t>(i)].second);
    }
    // The opener showed the AC tabs of the configuration's kinds only.
    EXPECT_TRUE(window->pageMain->isTabVisible(window->pageMain->indexOf(window->pageVectorsAC)));
    // The DC pages are in the tab widget from the start and are only hidden; changing the kind
    // later switches their visibility.
    EXPECT_FALSE(window->pageMain->isTabVisible(window->pageMain->indexOf(window->pageVectorsDC)));
    EXPECT_FALSE(window->pageMain->isTabVisible(window->pageMain->indexOf(window->pageGenDC)));
    EXPECT_EQ(window->btStartVD->text().toStdString(), "Старт");
    EXPECT_EQ(window->btRegimsVD->text().toStdString(), "Режим");
    EXPECT_FALSE(window->btStopVD->isEnabled());
    EXPECT_FALSE(window->btStopDG->isEnabled());
    EXPECT_EQ(window->lbUnit[0]->text().toStdString(), "В");
    // The mode combos say what the protocol prints.
    for (int mode = 0; mode < 5; ++mode) {
        // The combo's row number is the mode number, so the items must stand in the order of the
        // mode values.
        EXPECT_EQ(window->cbRegimUD->itemText(mode).toStdString(), CouplingModeDCText(mode));
        EXPECT_EQ(window->cbRegimID->itemText(mode).toStdString(), CouplingModeDCText(mode));
    }
    // One caption is also checked literally: the loop above would pass even if the combos and the
    // function were wrong in the same way.
    EXPECT_EQ(window->cbRegimUD->itemText(3).toStdString(), "A - C");
}

TEST_F(Pages, PicturesOfEveryPageShowAllTheirTexts) {
    // Channels on the recorded-waveform page and a harmonic signal, so that nothing is empty.
    object.digram.Data.Names[0] = "Ua записи";
    // 201 points one millisecond apart cover 0.2 s. At 50 Hz that is ten periods of 20 points
    // each, with an amplitude of 80.
    for (int i = 0; i <= 200; ++i) {
        object.digram.Data.Times[0].push_back(i * 0.001);
        object.digram.Data.Values[0].push_back(80 * std::sin(i * 0.001 * 2 * 3.14159265 * 50));
    }
    // The data was written straight into the arrays, so the graph is brought up to date first and
    // the channel names on the page after it.
    object.digram.UpdateGraph(object.config, true);
    window->ShowDigramChannels();
    TListHarmonic surge;
    surge.Name = "Бросок";
    surge.Components = {{1, 100, 0, 0}, {2, 40, 0, 20}};
    // The voltages get the signal and the currents none, so one picture of the page shows both
    // looks of the signal edits.
    object.harmonic.Signal = {&surge, &surge, &surge, nullptr, nullptr, nullptr};
    window->ShowHarmonicRegime();
    // Enabled inputs with names and an enabled output fill the binary boxes, which appear on the
    // pages photographed below. ShowConfig brings these settings to the window.
    object.config.BinaryIn[0] = {true, "Пуск"};
    object.config.BinaryIn[3] = {true, "Отключение"};
    object.config.BinaryOut[1].Enabled = true;
    window->ShowConfig();

    const std::vector<QWidget*> boxes = {window->gbBinarIn, window->gbBinarOut};
    const std::vector<std::pair<QWidget*, std::string>> pages = {
        {window->pageVectorsAC, "chain_vectors_ac.png"},
        {window->pageHarmonic, "chain_harmonic.png"},
        {window->pageDigram, "chain_digram.png"},
        {window->pageGenAC, "chain_ramp_ac.png"},
        {window->pageRegims, "chain_regims.png"},
        {window->pageResult, "chain_result.png"},
    };
    for (const auto& [page, file] : pages) {
        // The page is shown before it is measured, because showing it is what moves the binary
        // boxes onto it.
        ShowPage(page);
        EXPECT_EQ(ClippedTexts(page, boxes), std::vector<std::string>{}) << file;
        EXPECT_FALSE(GrabToPng(*window, file).empty());
    }
    // The DC tabs are hidden while the kinds are AC, so these two pages are reached by changing
    // the kind, each through its own call.
    object.config.CurrentKindDiagram = 1;
    object.config.CurrentKindRamp = 1;
    window->ShowCurrentKindAC(true);
    EXPECT_EQ(ClippedTexts(window->pageVectorsDC, boxes), std::vector<std::string>{});
    EXPECT_FALSE(GrabToPng(*window, "chain_vectors_dc.png").empty());
    window->ShowCurrentKindRamp(true);
    EXPECT_EQ(ClippedTexts(window->pageGenDC, boxes), std::vector<std::string>{});
    EXPECT_FALSE(GrabToPng(*window, "chain_ramp_dc.png").empty());
    // Only a picture is taken of the Configuration page; the text check is not run on it.
    ShowPage(window->pageConfig);
    EXPECT_FALSE(GrabToPng(*window, "chain_config.png").empty());
}

TEST_F(Pages, ShowingAPageMovesTheBoxesAndTakesItsRegimesTrips) {
    // One row says what a page must do with the shared boxes: where the input and output boxes go,
    // and whether the diagram-kind and the ramp-kind box appear.
    struct Row {
        QWidget* page;
        TGeneral* regime;
        QPoint in, out;
        bool diagramBox, rampBox;
    };
    object.config.CurrentKindDiagram = 0;
    // The places differ from page to page, but the output box is 107 pixels below the input box in
    // every row, for example 320 and 427.
    const std::vector<Row> rows = {
        {window->pageHarmonic, &object.harmonic, {5, 320}, {5, 427}, false, false},
        {window->pageVectorsAC, &object.vect, {5, 320}, {5, 427}, true, false},
        {window->pageDigram, &object.digram, {375, 6}, {375, 113}, false, false},
        {window->pageGenAC, &object.rampAC, {5, 368}, {5, 475}, false, true},
        {window->pageRegims, &object.composite, {516, 6}, {516, 113}, false, false},
    };
    for (const Row& r : rows) {
        // A trip is planted before the page is shown. Without it the check that the list is empty
        // afterwards would prove nothing.
        r.regime->Trips.TripsIn[2].push_back({1, 0.5, 0.5});
        ShowPage(r.page);
        // The window works on the regime's own trip record through a pointer, so the address tells
        // which regime will receive the trips.
        EXPECT_EQ(window->ActiveTrips, &r.regime->Trips);
        EXPECT_TRUE(r.regime->Trips.TripsIn[2].empty());  // emptied for the page
        EXPECT_EQ(window->gbBinarIn->parentWidget(), r.page);
        EXPECT_EQ(window->gbBinarIn->pos(), r.in);
        EXPECT_EQ(window->gbBinarOut->pos(), r.out);
        EXPECT_TRUE(window->gbBinarIn->isVisible());
        EXPECT_EQ(window->gbTypCurrentAD->isVisible(), r.diagramBox);
        EXPECT_EQ(window->gbTypCurrentG->isVisible(), r.rampBox);
        // The parent matters only where the box is visible; on the other pages it is hidden and
        // may still belong to an earlier page.
        if (r.diagramBox) EXPECT_EQ(window->gbTypCurrentAD->parentWidget(), r.page);
        // With every input disabled the input box is at its widest: it still fits.
        EXPECT_EQ(ClippedTexts(r.page, {window->gbBinarIn, window->gbBinarOut}),
                  std::vector<std::string>{});
    }
    // The Configuration and results pages have no regime to run, so the pointer must go back to
    // null and not keep the last regime's trips.
    ShowPage(window->pageConfig);
    EXPECT_EQ(window->ActiveTrips, nullptr);
    EXPECT_FALSE(window->gbTypCurrentG->isVisible());
    ShowPage(window->pageResult);
    EXPECT_EQ(window->ActiveTrips, nullptr);
    EXPECT_FALSE(window->gbTypCurrentAD->isVisible());
}

TEST_F(Pages, TimePanelsAreClearedExceptOnTheRecordedWaveformPage) {
    // The texts are set by hand in place of a finished run, so that there is something to clear or
    // to keep.
    window->pnTimeVD->setText("1.234 c");
    window->pnTimeDG->setText("2.000 c");
    ShowPage(window->pageDigram);
    EXPECT_EQ(window->pnTimeDG->text().toStdString(), "2.000 c");
    ShowPage(window->pageVectorsAC);
    EXPECT_TRUE(window->pnTimeVD->text().isEmpty());
    // The AC page puts the focus into Ua's magnitude, which the slider then drives.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(window->edValue[0]));
    // The edit is both a widget and a TVectEdit, so each comparison casts it to the type of the
    // pointer on the other side.
    EXPECT_EQ(object.vect.CurrentEdit, static_cast<TVectEdit*>(window->edValue[0]));
}

TEST_F(Pages, DuringARunThePageCannotBeChanged) {
    ShowPage(window->pageVectorsAC);
    // The AC page is already open when the lock is set, so the refused click has a known page to
    // stay on.
    window->PageChangeAllowed = false;
    QTabBar* bar = window->pageMain->tabBar();
    const int harmonic = window->pageMain->indexOf(window->pageHarmonic);
    // The click goes to the tab bar at the centre of the tab, the way a user changes pages.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(harmonic).center());
    EXPECT_EQ(window->pageMain->currentWidget(), window->pageVectorsAC);
    // The same click works once the lock is off, which shows that the first one was refused and
    // did not simply miss the tab.
    window->PageChangeAllowed = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(harmonic).center());
    EXPECT_EQ(window->pageMain->currentWidget(), window->pageHarmonic);
}

TEST_F(Pages, RegimeMenuFollowsThePage) {
    ShowPage(window->pageHarmonic);
    EXPECT_TRUE(window->miRegim->isEnabled());
    EXPECT_TRUE(window->miSaveRegim->isVisible());
    EXPECT_TRUE(window->miLoadRegim->isVisible());
    ShowPage(window->pageResult);
    // On the results page the menu stays enabled but loses the plain save and load items, keeping
    // the one that saves under a name.
    EXPECT_TRUE(window->miRegim->isEnabled());
    EXPECT_FALSE(window->miSaveRegim->isVisible());
    EXPECT_FALSE(window->miLoadRegim->isVisible());
    EXPECT_TRUE(window->miSaveRegimAs->isVisible());
    ShowPage(window->pageConfig);
    // The Configuration page has no regime, so here the menu as a whole is disabled, not just some
    // of its items.
    EXPECT_FALSE(window->miRegim->isEnabled());
    EXPECT_EQ(window->miRegim->title().toStdString(), "Режим");
    EXPECT_EQ(window->miSaveRegimAs->text().toStdString(), "Сохранить как...");
}

TEST_F(Pages, TheRegimeNamePromptReadsWhole) {
    // Its label beside the edit, and the longest of the prompts in a title bar beside the
    // bar's icon and buttons.
    TFormName prompt("Наименование диаграммы постоянного тока", "DC 1", window.get());
    // There are no shared boxes in this dialog, so nothing is left out of the check.
    EXPECT_EQ(ClippedTexts(&prompt, {}), std::vector<std::string>{});
    EXPECT_EQ(prompt.edName->width(), 200);
    EXPECT_GT(prompt.edName->x(), prompt.lbName->geometry().right());
    // The system draws the title bar, so the width of the title cannot be read from the widget.
    // The application's font in bold serves as the measure, with 100 pixels more for the icon and
    // buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(prompt.width(), QFontMetrics(bold).horizontalAdvance(prompt.windowTitle()) + 100);
    EXPECT_FALSE(GrabToPng(prompt, "regime_name_prompt.png").empty());
}

TEST_F(Pages, DCKindSwapsTheVectorTabs) {
    ShowPage(window->pageVectorsAC);
    // The index alone would not start the switch; it hangs on activated, which is emitted next and
    // has the box's new row as its argument.
    window->cbTypAD->setCurrentIndex(1);
    emit window->cbTypAD->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(object.config.CurrentKindDiagram, 1);
    QTabWidget* tabs = window->pageMain;
    // The tabs swap in visibility only, and the DC page must also become the current one, since
    // the page that was open is now hidden.
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(window->pageVectorsAC)));
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(window->pageVectorsDC)));
    EXPECT_EQ(tabs->currentWidget(), window->pageVectorsDC);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(window->pageVectorsDC)).toStdString(),
              "Векторная диаграмма");
    // The kind box went along to the DC page, still reading DC.
    EXPECT_EQ(window->gbTypCurrentAD->parentWidget(), window->pageVectorsDC);
    EXPECT_EQ(window->cbTypAD->currentIndex(), 1);
    // Both tabs have the same caption, so the mark at the end of the window title is what tells
    // the DC diagram from the AC one.
    EXPECT_EQ(window->windowTitle().toStdString(),
              "Независимый источник - векторная диаграмма [Пост]");
    // The run's trips must follow the swap, or they would be collected for the AC regime that is
    // no longer shown.
    EXPECT_EQ(window->ActiveTrips, &object.direct.Trips);
}

TEST_F(Pages, DCRampKindShowsTheDCStartDiagram) {
    ShowPage(window->pageGenAC);
    // As with the diagram kind, the box is set first and the signal that carries out the change is
    // emitted by hand.
    window->cbTypCurrentG->setCurrentIndex(1);
    emit window->cbTypCurrentG->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(object.config.CurrentKindRamp, 1);
    EXPECT_EQ(window->pageMain->currentWidget(), window->pageGenDC);
    EXPECT_EQ(window->ActiveRampDiagramDC, 1);  // its first start edit took the focus
    // The picture keeps its owner as an untyped pointer, hence the cast. It must point at the
    // start diagram, in step with the focused edit.
    EXPECT_EQ(window->pbDiagram_d->Owner,
              static_cast<const void*>(object.rampDC.StartDiagram.get()));
    EXPECT_EQ(window->windowTitle().toStdString(), "Независимый источник - изменение координат");
}

TEST_F(Pages, TaggedKindBoxIsLeftAlone) {
    // A tag of 1 tells the window to leave the box as it is. Without it, showing the AC page would
    // make the box visible again.
    window->TypCurrentADTag = 1;
    window->gbTypCurrentAD->hide();
    // Another page is opened in between, so that coming to the AC page is a real change that runs
    // the page's showing code.
    ShowPage(window->pageHarmonic);
    ShowPage(window->pageVectorsAC);
    EXPECT_FALSE(window->gbTypCurrentAD->isVisible());
}

TEST_F(Pages, WhiteBackgroundTurnsTheTimePanelsWhite) {
    Settings.StoredConfigGraph.BackgroundColor = RGB(255, 255, 255);
    // Changing the settings alone repaints nothing; the colours reach the panels and diagrams
    // through this call.
    window->ApplyColors();
    EXPECT_EQ(PanelColor(window->pnTimeVD), clWhite);
    EXPECT_EQ(PanelColor(window->pnTimeRegims), clWhite);
    EXPECT_EQ(PanelColor(window->pnTimeIn[4]), clWhite);
    // The text colour of the time panels depends on the background: dark green on white here,
    // bright green on black below, so it can be read on both.
    EXPECT_EQ(FromQColor(window->pnTimeIn[4]->palette().color(QPalette::WindowText)),
              RGB(0, 128, 0));
    EXPECT_EQ(PanelColor(window->pnNameU), RGB(255, 255, 255));
    Settings.StoredConfigGraph.BackgroundColor = clBlack;
    // Entry 1 is the colour of phase B. It has to arrive at the name and legend labels and at Ub
    // in both the AC diagram and the DC ramp's end diagram.
    Settings.DisplayColors[1] = RGB(10, 20, 30);
    window->ApplyColors();
    EXPECT_EQ(PanelColor(window->pnTimeGenDC), clBlack);
    EXPECT_EQ(FromQColor(window->pnTimeIn[0]->palette().color(QPalette::WindowText)),
              RGB(0, 255, 0));
    EXPECT_EQ(FromQColor(window->lbName[1]->palette().color(QPalette::WindowText)),
              RGB(10, 20, 30));
    EXPECT_EQ(FromQColor(window->lbLegend[1]->palette().color(QPalette::WindowText)),
              RGB(10, 20, 30));
    EXPECT_EQ(object.vect.Ub.Color, RGB(10, 20, 30));
    EXPECT_EQ(object.rampDC.EndDiagram->Ub->Colour, RGB(10, 20, 30));
}

TEST_F(Pages, GraphSettingsReachThePreviewAndTheResult) {
    auto resultView = std::make_unique<QWidget>();
    // The results graph is created on a widget local to this test, and Display is a plain pointer
    // to it.
    object.result.Display = CreateResultPole(resultView.get(), nullptr, nullptr);
    ConfigGraph.BackgroundColor = RGB(0, 0, 64);
    // The flag is turned over and not set to a fixed value, so the setting differs from its
    // starting value whatever that was.
    ConfigGraph.GridVisible = !ConfigGraph.GridVisible;
    Settings.DisplayColors[0] = RGB(200, 100, 0);
    window->ApplyAllGraphSettings();
    // Both graphs keep a configuration and channel colours of their own, so each is checked for
    // the values just set.
    for (TPoleCreate* graph : {object.digram.Preview, object.result.Display}) {
        EXPECT_EQ(graph->Config.BackgroundColor, RGB(0, 0, 64));
        EXPECT_EQ(graph->Config.GridVisible, ConfigGraph.GridVisible);
        EXPECT_EQ(graph->Head->Channels[0].Colour, RGB(200, 100, 0));
    }
    // The view goes out of scope when the test ends while the object lives on, so the pointer is
    // cleared before it can dangle.
    object.result.Display = nullptr;
}

TEST_F(Pages, RunButtonsCallTheRunControlByCaption) {
    struct Press {
        QPushButton* button;
        int32_t kind;
    };
    // The order of the rows is also the order expected in Started. The regime button of the AC
    // page has a kind of its own, apart from the plain start of that page.
    const std::vector<Press> starts = {
        {window->btStartVD, prkVectorAC},        {window->btStartDC, prkVectorDC},
        {window->btStartH, prkHarmonic},         {window->btStartDG, prkDigram},
        {window->btStartGenAC, prkRampAC},       {window->btStartGenDC, prkRampDC},
        {window->btRegimsVD, prkVectorACRegime}, {window->btStartRegims, prkComposite},
    };
    // clicked is emitted directly, so the button's slot runs whether or not its page is the one
    // shown.
    for (const Press& p : starts) emit p.button->clicked();
    std::vector<int32_t> kinds;
    for (const Press& p : starts) kinds.push_back(p.kind);
    // The whole list is compared, so a button that started twice, or not at all, would also fail.
    EXPECT_EQ(window->Started, kinds);

    window->btStartH->setText("Стоп");  // a running steady output: kept
    emit window->btStartH->clicked();
    // The caption selects the action of one and the same button: this one launches a prepared
    // regime, so the press is entered in Launched and not in Started.
    window->btStartRegims->setText("Пуск");
    emit window->btStartRegims->clicked();
    window->btStartRegims->setText("Стоп");  // a launched regime: not kept
    emit window->btStartRegims->clicked();
    // The recorded waveform has a separate stop button, disabled until a run, so it is enabled
    // here before the press.
    window->btStopDG->setEnabled(true);
    emit window->btStopDG->clicked();
    // One entry for each stop in the order pressed: the harmonic output with its state kept, then
    // the composite regime and the recorded waveform without.
    EXPECT_EQ(window->Stopped, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(window->Launched, std::vector<int32_t>{prkComposite});
}

}  // namespace

// The shared popup menu of the characteristic previews: its Russian captions, its state taken
// from the preview it acts on, and its commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "testsys/testwin/ui/DataModPreview.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"

namespace {

/// The data module with a preview on a 270 x 170 box showing one point at (100, 10).
struct PopupFixture {
    // The preview starts with autoscale on. Its initial bounds 0..1 together with the point (100,
    // 10) fit to 0..100 by 0..10, the range the autoscale test expects.
    PopupFixture() {
        box.resize(270, 170);
        preview = std::make_unique<TGraphPreview>(&box, nullptr, nullptr, TDrawBounds{0, 0, 1, 1});
        preview->Series.push_back(std::make_unique<TDataGraph>());
        TPreviewPoint p;
        p.X = 100;
        p.Y = 10;
        preview->Series[0]->Points = {p};
        preview->Paint();
        module.Preview = preview.get();
    }
    /// Opens the menu's state as it would show, without showing it.
    void Show() { emit module.pmPreview->aboutToShow(); }

    // Members are destroyed in reverse order: the preview goes first, while the box it was given
    // and the module that refers to it still exist.
    TDataModPreview module;
    GraphPreviewWidget box;
    std::unique_ptr<TGraphPreview> preview;
};

}  // namespace

TEST(DataModPreview, PopupCarriesTheRussianCaptionsWithTheFourModesAsRadioItems) {
    {
        TDataModPreview module;
        // The global pointer follows the module's lifetime: set while one exists and null again
        // after the inner block has destroyed it.
        EXPECT_EQ(DataModPreview, &module);
        QStringList texts;
        // Separators become "-", so one list comparison covers the captions, their order and the
        // grouping.
        for (QAction* a : module.pmPreview->actions())
            texts << (a->isSeparator() ? QString("-") : a->text());
        EXPECT_EQ(texts, (QStringList{"Выбор точки тестирования", "Масштаб по рамке",
                                      "Динамичное масштабирование", "Перемещение", "-",
                                      "Масштаб по координатах...", "Предыдущий масштаб", "-",
                                      "Автомасштаб"}));
        for (QAction* a : {module.miPoint, module.miZoomRect, module.miZoomStep, module.miMove}) {
            ASSERT_NE(a->actionGroup(), nullptr);
            EXPECT_TRUE(a->actionGroup()->isExclusive());
        }
        // Checking a second item of the exclusive group must clear the first, which is what makes
        // the four modes behave as radio items.
        module.miZoomRect->setChecked(true);
        module.miMove->setChecked(true);
        EXPECT_FALSE(module.miZoomRect->isChecked());
        EXPECT_EQ(module.miZoomPred->actionGroup(), nullptr);
        EXPECT_TRUE(module.miAutoZoom->isCheckable());
    }
    EXPECT_EQ(DataModPreview, nullptr);
}

TEST(DataModPreview, PopupStateFollowsTheAutoscaleAndTheMouseMode) {
    PopupFixture f;
    // The item states are refreshed by aboutToShow, so a test has to call Show again after each
    // change to the preview before it reads them.
    f.Show();
    EXPECT_TRUE(f.module.miAutoZoom->isChecked());
    // While autoscale is on, the range belongs to the data, so everything that would change it by
    // hand is disabled and point choice remains.
    for (QAction* a : {f.module.miZoomRect, f.module.miZoomStep, f.module.miMove,
                       f.module.miZoomRange, f.module.miZoomPred})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(f.module.miPoint->isEnabled());
    EXPECT_TRUE(f.module.miPoint->isChecked());

    f.preview->AutoScale = false;
    f.preview->MouseMode = pmmZoomStep;
    f.Show();
    EXPECT_FALSE(f.module.miAutoZoom->isChecked());
    for (QAction* a :
         {f.module.miZoomRect, f.module.miZoomStep, f.module.miMove, f.module.miZoomPred})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(f.module.miZoomRange->isEnabled());  // no coordinates dialog yet
    EXPECT_TRUE(f.module.miZoomStep->isChecked());
    EXPECT_FALSE(f.module.miPoint->isChecked());

    // Here the dialog's presence is what matters: once a handler is set, zooming by coordinates
    // becomes available. The returned 2 plays no part, as the command is not triggered.
    f.module.RangeDialog = [](const TRangeDialogTexts&, bool, TDrawBounds&) { return 2; };
    f.preview->MouseMode = pmmNone;
    f.Show();
    EXPECT_TRUE(f.module.miZoomRange->isEnabled());
    // With pmmNone none of the four modes carries a mark, even though their group is exclusive.
    for (QAction* a : {f.module.miPoint, f.module.miZoomRect, f.module.miZoomStep, f.module.miMove})
        EXPECT_FALSE(a->isChecked());
}

TEST(DataModPreview, ModeItemsSetTheModeAndTheCursor) {
    PopupFixture f;
    struct Row {
        QAction* item;
        TPreviewMouseMode mode;
        int cursor;
    };
    for (const Row& r :
         {Row{f.module.miZoomRect, pmmZoomRect, 1}, Row{f.module.miZoomStep, pmmZoomStep, 2},
          Row{f.module.miMove, pmmMove, 4}, Row{f.module.miPoint, pmmPoint, 3}}) {
        // The menu is not opened first: autoscale is still on, so Show would disable the zoom and
        // move items, and a disabled QAction ignores trigger(). Point choice comes last in the
        // table because it is also the starting mode, so selecting it is a real change.
        r.item->trigger();
        EXPECT_EQ(f.preview->MouseMode, r.mode);
        EXPECT_EQ(f.box.BoxCursor(), r.cursor);
    }
}

TEST(DataModPreview, PreviousZoomTwiceStaysAndAutoscaleReturnsToPointChoice) {
    PopupFixture f;
    f.preview->AutoScale = false;
    f.preview->PrevRange = {0, 0, 50, 5};
    f.preview->Range = {10, 1, 20, 2};
    f.module.miZoomPred->trigger();
    EXPECT_EQ(f.preview->Range, (TDrawBounds{0, 0, 50, 5}));
    // The first trigger copied PrevRange into Range without swapping them, so a second one finds
    // the same 0..50 by 0..5 and nothing moves. A swap would bring 10..20 back here.
    f.module.miZoomPred->trigger();
    EXPECT_EQ(f.preview->Range, (TDrawBounds{0, 0, 50, 5}));
    EXPECT_EQ(f.preview->PrevRange, (TDrawBounds{0, 0, 50, 5}));

    // A mode other than point choice is set so that the return to pmmPoint can be seen.
    f.preview->MouseMode = pmmMove;
    f.module.miAutoZoom->trigger();  // on: fitted to the data, point choice
    EXPECT_TRUE(f.preview->AutoScale);
    EXPECT_EQ(f.preview->MouseMode, pmmPoint);
    EXPECT_EQ(f.box.BoxCursor(), 3);
    EXPECT_EQ(f.preview->Range, (TDrawBounds{0, 0, 100, 10}));
    f.preview->MouseMode = pmmZoomRect;
    f.module.miAutoZoom->trigger();  // off: the mode stays
    EXPECT_FALSE(f.preview->AutoScale);
    EXPECT_EQ(f.preview->MouseMode, pmmZoomRect);
}

TEST(DataModPreview, ZoomByCoordinatesTakesTheDialogsRangeOnOk) {
    PopupFixture f;
    f.preview->AutoScale = false;
    f.preview->Range = {1, 2, 3, 4};
    f.preview->XMinCaption = "Imin";
    f.preview->XMaxCaption = "Imax";
    f.preview->YMinCaption = "tmin";
    f.preview->YMaxCaption = "tmax";
    f.preview->XUnit = "А";
    f.preview->YUnit = "сек";
    // Captured by reference below, so one handler can play both a cancelled (2) and an accepted
    // (1) dialog.
    int answer = 2;
    TRangeDialogTexts seen;
    f.module.RangeDialog = [&](const TRangeDialogTexts& texts, bool equal, TDrawBounds& range) {
        seen = texts;
        EXPECT_FALSE(equal);
        EXPECT_EQ(range, (TDrawBounds{1, 2, 3, 4}));
        // The range is overwritten even when the answer is cancel. The preview must therefore take
        // it over on answer 1 alone, which the check after the first trigger proves.
        range = {0.5, 0.1, 50, 10};
        return answer;
    };
    f.module.miZoomRange->trigger();  // cancelled
    EXPECT_EQ(f.preview->Range, (TDrawBounds{1, 2, 3, 4}));
    EXPECT_EQ(seen.XMin + seen.XMax + seen.YMin + seen.YMax + seen.XUnit + seen.YUnit,
              "IminImaxtmintmaxАсек");
    answer = 1;
    f.module.miZoomRange->trigger();
    EXPECT_EQ(f.preview->Range, (TDrawBounds{0.5, 0.1, 50, 10}));
    // Accepting moves the old range into PrevRange, so the previous zoom command can go back to
    // it.
    EXPECT_EQ(f.preview->PrevRange, (TDrawBounds{1, 2, 3, 4}));
}

TEST(DataModPreview, FreedPreviewLeavesTheMenuWithNothingToActOn) {
    PopupFixture f;
    // With a dialog present, the missing preview is the one reason left for the coordinates item
    // to be disabled.
    f.module.RangeDialog = [](const TRangeDialogTexts&, bool, TDrawBounds&) { return 1; };
    // Destroying the preview must also clear the module's reference to it; the test does not reset
    // that itself.
    f.preview.reset();
    EXPECT_FALSE(f.module.Preview);
    f.Show();
    for (QAction* a : f.module.pmPreview->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    // The commands themselves do nothing either.
    f.module.miPointClick();
    // The handlers are called directly because trigger() on the disabled items would never reach
    // them.
    f.module.miZoomRectClick();
    f.module.miZoomRangeClick();
    f.module.miZoomPredClick();
    f.module.miAutoZoomClick();
}

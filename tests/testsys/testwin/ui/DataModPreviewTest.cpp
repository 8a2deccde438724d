// The shared popup menu of the characteristic previews carries the program's Russian captions.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "testsys/testwin/ui/DataModPreview.h"

// The inner block bounds the module's life: the global DataModPreview points to it while it exists
// and must be null again afterwards.
TEST(DataModPreview, PopupCarriesTheRussianCaptionsWithTheFourModesAsRadioItems) {
    {
        TDataModPreview module;
        EXPECT_EQ(DataModPreview, &module);
        QStringList texts;
        // Separators are recorded as "-", so one list comparison checks the captions, their order
        // and the grouping.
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
        // Checking one mode must uncheck the other, which shows that the items share one exclusive
        // group; separate groups would also pass the loop above. The previous-scale command stays
        // outside any group.
        module.miZoomRect->setChecked(true);
        module.miMove->setChecked(true);
        EXPECT_FALSE(module.miZoomRect->isChecked());
        EXPECT_EQ(module.miZoomPred->actionGroup(), nullptr);
        EXPECT_TRUE(module.miAutoZoom->isCheckable());
    }
    EXPECT_EQ(DataModPreview, nullptr);
}

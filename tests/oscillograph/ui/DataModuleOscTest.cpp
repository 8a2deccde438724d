// The oscillograph module's creation registers the tool cursors of the record display and
// installs the signal choice, synthesis and hodograph dialogs.

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <set>
#include <vector>

#include "graphlib/core/ui/ScreenCursors.h"
#include "graphlib/record/WindowGraph.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "oscillograph/ui/DataModuleOsc.h"

TEST(DataModuleOsc, RegistersACursorForEveryToolOfTheRecordDisplay) {
    ClearScreenCursors();
    OscillographServices() = TOscillographServices{};
    {
        TDataModuleOsc module;
        EXPECT_EQ(DataModuleOsc, &module);
        // The test modules find the signal choice dialog through the services, the record
        // windows the synthesis and hodograph dialogs.
        const TOscillographServices& s = OscillographServices();
        EXPECT_TRUE(s.ExecuteSignalChoiceDialog);
        EXPECT_TRUE(s.ExecuteSynthesisDialog && s.BuildChannels && s.ExecuteHodographDialog &&
                    s.ExecuteImpedanceHodographDialog);
    }
    EXPECT_EQ(DataModuleOsc, nullptr);

    // Every tool's cursor number is registered, with a picture of its own.
    std::set<int> ids;
    for (int mode = 0; mode <= 17; ++mode)
        if (TimeGraphToolCursor(mode) > 0) ids.insert(TimeGraphToolCursor(mode));
    ASSERT_EQ(ids.size(), kOscToolCursors.size());
    std::vector<QImage> pictures;
    for (int id : ids) {
        ASSERT_TRUE(ScreenCursorRegistered(id)) << id;
        const QCursor c = ScreenCursor(id);
        ASSERT_FALSE(c.pixmap().isNull()) << id;
        EXPECT_TRUE(c.pixmap().rect().contains(c.hotSpot())) << id;
        for (const QImage& other : pictures) EXPECT_NE(c.pixmap().toImage(), other) << id;
        pictures.push_back(c.pixmap().toImage());
    }
    // The numbers the program itself fills (2, 3 and 5) stay free.
    for (int id : {2, 3, 5}) EXPECT_FALSE(ScreenCursorRegistered(id)) << id;
}

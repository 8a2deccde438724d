// Markers and rubber bands of a record display in its window, driven by real mouse events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <memory>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/markers/ui/MarkerTableWidget.h"
#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

// Fixture that shows a record of four sine channels in a real window. `Ua`, `Ub` and `Uc` carry
// window number 1 and land in `W(0)`, while `Ia` carries 2 and lands in `W(1)`. `ConfigGraph` and
// `GraphToolMode` are globals shared with other tests, so both are reset around each test.
class MarkerView : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ConfigGraph;
        ConfigGraph = TConfigGraph{};
        SetDefaultConfigGraph(ConfigGraph);
        GraphToolMode = 0;
        TFileHeadCreate& head = CreateHead();
        head.Clear();
        const int n = 1001;
        MasReal t(n);
        // The times run from -0.05 s at i = 0 through 0 at i = 250 to 0.15 s at i = 1000, so times
        // used by the tests, such as -0.03 and 0.05, lie inside the record.
        for (int i = 0; i < n; ++i) t[i] = i * 0.0002 - 0.05;
        const char* names[] = {"Ua", "Ub", "Uc", "Ia"};
        const TColor colours[] = {clYellow, clLime, clFuchsia, clRed};
        for (int c = 0; c < 4; ++c) {
            TData d;
            d.Name = names[c];
            d.Selected = 1;
            d.Window = c < 3 ? 1 : 2;
            d.Colour = colours[c];
            d.Times = t;
            d.Values.resize(n);
            for (int i = 0; i < n; ++i)
                d.Values[i] = (c < 3 ? 100 : 20) * std::sin(2 * M_PI * 50 * t[i] - c * 2.094);
            head.Channels.push_back(std::move(d));
        }
        head.ChannelCount = 4;
        view = std::make_unique<PoleGraphView>();
        view->resize(900, 560);
        view->setWindowTitle("Запись");
        view->show();
        QApplication::processEvents();
        pole = std::make_unique<TPoleCreate>(view.get());
        pole->LoadData();
        pole->SetXStart(0);
        pole->SetXEnd(0);
        pole->ApplyXRange();
        pole->Arrange();
        // The head is emptied once `pole` has loaded it; from here on the tests work through
        // `pole` alone.
        head.Clear();
        QApplication::processEvents();
    }
    void TearDown() override {
        // `pole` was built on a raw pointer to the view, so it has to go first.
        pole.reset();
        view.reset();
        ConfigGraph = saved_;
        GraphToolMode = 0;
    }

    TWindowGraph& W(int i = 0) { return *pole->Windows[i]; }
    /// The paint-area point of a time and a row of window i.
    QPoint At(double t, int row, int i = 0) {
        // `ColumnOf` counts from the left edge of the graph box, hence the added offset. Boxes
        // move when the marker table appears or goes, so take a point anew after such a change
        // rather than keep an old one.
        return {W(i).BoxLeft + W(i).ColumnOf(t), W(i).BoxTop + row};
    }
    QWidget* Area() { return view->PaintArea(); }
    void Click(QPoint p) {
        QTest::mouseMove(Area(), p);
        QTest::mouseClick(Area(), Qt::LeftButton, {}, p);
    }
    QImage Picture() {
        // Pending layout and paint events are run first, so the grab shows the current state.
        QApplication::processEvents();
        return Area()->grab().toImage();
    }

    TConfigGraph saved_;
    ScriptedMessages messages;
    std::unique_ptr<PoleGraphView> view;
    std::unique_ptr<TPoleCreate> pole;
};

}  // namespace

TEST_F(MarkerView, ClickedMarkersFillTheTableAboveTheGraphs) {
    GraphToolMode = GraphTool::Marker;
    // Bottom edge of the lower graph box with no table shown; the end of the test expects exactly
    // this value again.
    const int heightBefore = W(1).BoxTop + W(1).BoxHeight;
    Click(At(0.0, 30));
    Click(At(0.005, 30));
    ASSERT_EQ(pole->Markers.size(), 2u);
    MarkerTableWidget* table = view->MarkerTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "M2");
    EXPECT_EQ(table->verticalHeaderItem(0)->text(), "t (c)");
    EXPECT_EQ(table->verticalHeaderItem(5)->text(), "Ia");
    EXPECT_EQ(table->height(), 4 * 17 + 54);
    EXPECT_LT(W(1).BoxTop + W(1).BoxHeight, heightBefore) << "the graphs make room for it";
    // A clicked time comes from a whole pixel column, so it can be off by up to one column's worth
    // of time.
    EXPECT_NEAR(pole->Markers[1]->Time, 0.005, W().XPerPixel);
    // The widget keeps its headers apart from its cells, so its cell (1, 1) matches (2, 2) in
    // `MarkerTable`.
    EXPECT_EQ(table->item(1, 1)->text().toStdString(), pole->MarkerTable->Cell(2, 2));

    // Times typed into the table move the markers.
    table->item(0, 0)->setText("0");
    QApplication::processEvents();
    table->item(0, 1)->setText("0.0075");
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(pole->Markers[0]->Time, 0);
    EXPECT_DOUBLE_EQ(pole->Markers[1]->Time, 0.0075);
    // The second marker is 0.0075 s after the first, and at 50 Hz that is 0.0075 * 50 * 360 = 135
    // degrees.
    EXPECT_EQ(table->item(1, 1)->text(), "0.0075  (135.00)");

    GrabToPng(*view, "markers_table.png");

    // The right button on a marker opens the marker menu and leaves the tool alone.
    QMenu graphMenu, markerMenu, twoPointMenu;
    markerMenu.addAction("Удалить маркер");
    view->SetPopupMenus(&graphMenu, &markerMenu, &twoPointMenu);
    GraphToolMode = GraphTool::SelectRect;
    const QPoint m1 = At(0.0, 30);
    QTest::mouseMove(Area(), m1);
    EXPECT_EQ(Area()->cursor().shape(), Qt::SplitHCursor);
    QTest::mouseClick(Area(), Qt::RightButton, {}, m1);
    // `QTest::mouseClick` delivers only the press and the release, so the context menu event has
    // to be sent separately.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, m1, Area()->mapToGlobal(m1));
    QApplication::sendEvent(Area(), &menuEvent);
    EXPECT_TRUE(markerMenu.isVisible());
    markerMenu.hide();
    EXPECT_EQ(GraphToolMode, GraphTool::SelectRect);
    EXPECT_EQ(pole->PopupMarker, 0);

    // Deleting both markers removes the table.
    pole->DeleteMarker();
    // After the first deletion the remaining marker has index 0, so the index is set again before
    // the second call.
    pole->PopupMarker = 0;
    pole->DeleteMarker();
    QApplication::processEvents();
    EXPECT_EQ(view->MarkerTableView(), nullptr);
    EXPECT_EQ(W(1).BoxTop + W(1).BoxHeight, heightBefore);
}

TEST_F(MarkerView, RubberBandInvertsThePictureAndGoesWithTheRelease) {
    pole->Config.BackgroundColor = clBlack;
    pole->Config.ContrastColor = RGB(224, 224, 224);
    pole->Arrange();
    GraphToolMode = GraphTool::RangeHorizontal;
    const QPoint a = At(-0.03, 20), b = At(0.05, 20);
    const QImage before = Picture();
    QTest::mouseMove(Area(), a);
    QTest::mousePress(Area(), Qt::LeftButton, {}, a);
    QTest::mouseMove(Area(), b);
    // This move carries the left button as held, which is how a drag looks to the widget; a move
    // itself has no causing button, hence `Qt::NoButton`.
    QMouseEvent move(QEvent::MouseMove, b, Area()->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Area(), &move);
    const QImage during = Picture();
    SaveImage(during, "markers_rubber_band.png");
    // Both lines run over both windows; on the black background they show the contrast colour.
    for (int i = 0; i < 2; ++i)
        for (QPoint p : {a, b}) {
            const int y = W(i).BoxTop + W(i).BoxHeight / 2 + 3;
            const QRgb under = before.pixel(p.x(), y);
            // The line is XORed onto the picture, so the expected pixel depends on what was
            // beneath: over black, 0 ^ 0xE0 gives 0xE0 per channel. The mask drops the alpha byte.
            EXPECT_EQ(during.pixel(p.x(), y) & 0xFFFFFF,
                      (under ^ ToQColor(pole->RubberBandColour()).rgb()) & 0xFFFFFF)
                << "window " << i;
        }
    // The status bar read-out shows the span; the release zooms and the lines are gone.
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, b);
    // The new limits come from pixel columns, so they match the dragged times only to within a
    // millisecond.
    EXPECT_NEAR(pole->XStart, -0.03, 0.001);
    EXPECT_NEAR(pole->XEnd, 0.05, 0.001);
    EXPECT_TRUE(pole->Overlay.Empty());
}

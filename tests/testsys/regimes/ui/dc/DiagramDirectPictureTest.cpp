// The DC diagram on Qt widgets: its picture on the screen and in a protocol, an edit typed in
// and a bar dragged with the mouse.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <memory>

#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/ScrollTime.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/ui/DiagramDirectControlsQt.h"
#include "testsys/shell/report/ReportMetafile.h"

namespace {

/// A DC page of Qt widgets bound to a diagram.
class DirectPage : public QWidget {
public:
    // The sizes set here carry the pixel numbers of both tests: the paint box is 440 by 300, so
    // bar centres are asked for width 440 and the zero line lies at y = 150. Changing the geometry
    // means working out each probed point and drag position again. The Qt widgets belong to the
    // page as its children, while the adapters are members and so are destroyed before the widgets
    // they wrap.
    DirectPage() {
        resize(560, 330);
        box = new TDirectPaintBoxQt(this);
        box->setGeometry(110, 10, 440, 300);
        for (int i = 0; i < 6; ++i) {
            auto* e = new QLineEdit(this);
            e->setGeometry(10, 10 + 30 * i, 90, 24);
            edits[i] = std::make_unique<TDirectEditQt>(e);
        }
        QLineEdit* edits3[3];
        for (int i = 0; i < 3; ++i) {
            edits3[i] = new QLineEdit(this);
            edits3[i]->setGeometry(10, 220 + 30 * i, 90, 24);
        }
        step = std::make_unique<TDirectEditQt>(edits3[0]);
        value = std::make_unique<TDirectEditQt>(edits3[1]);
        max = std::make_unique<TDirectEditQt>(edits3[2]);
        auto* label = new QLabel(this);
        label->setGeometry(10, 195, 90, 20);
        name = std::make_unique<TDirectLabelQt>(label);
        slider.Bar = &bar;
        bar.SetProportional(false);
        bar.SetBounds(0, 0, 430);
    }

    // Hands out plain pointers into the page, so the page has to outlive the diagram bound to
    // them. The order of ValueEdits matters: entry 0 belongs to Ua and entry 1 to Ub.
    TDiagramDirectControls Controls() {
        TDiagramDirectControls c;
        c.PaintBox = box;
        c.Slider = &slider;
        c.StepEdit = step.get();
        c.ValueEdit = value.get();
        c.MaxEdit = max.get();
        c.NameLabel = name.get();
        for (size_t i = 0; i < 6; ++i) c.ValueEdits[i] = edits[i].get();
        return c;
    }

    TDirectPaintBoxQt* box = nullptr;
    std::array<std::unique_ptr<TDirectEditQt>, 6> edits;
    std::unique_ptr<TDirectEditQt> step, value, max;
    std::unique_ptr<TDirectLabelQt> name;
    TScrollTime bar;
    TDirectSlider slider;
};

class DiagramDirectPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        DeviceRangeTable = MakeDeviceRangeTable();
        font = std::make_unique<TCHRFont>(ExecutableFolder() + "small.chr");
        // A fatal failure here skips the test body, but TearDown still runs, which works with a
        // diagram that was never created.
        ASSERT_TRUE(font->Loaded);
        SystemValue.StrokeFont = font.get();
        diagram = std::make_unique<TDiagramDirect>();
        // The range fixes the scale of the bars: a voltage of 175 fills the 120 px on one side of
        // the zero line.
        diagram->SetMaxRange();
        diagram->BindControls(page.Controls());
    }
    void TearDown() override {
        // The diagram goes first, while the page and the font it may use still exist. The global
        // font pointer is then cleared, because the fixture is about to free the font.
        diagram.reset();
        SystemValue.StrokeFont = nullptr;
    }

    ScriptedMessages messages;
    std::unique_ptr<TCHRFont> font;
    DirectPage page;
    std::unique_ptr<TDiagramDirect> diagram;
};

}  // namespace

TEST_F(DiagramDirectPictureTest, BarsOnTheScreenAndInTheProtocol) {
    TDiagramDirect& d = *diagram;
    const double values[6] = {120, -60, 0, 5, -8, 12.5};
    const auto v = d.Vectors();
    for (size_t i = 0; i < 6; ++i) {
        v[i]->SetValue(values[i]);
        // The sign is kept apart from the value, and zero counts as positive: the third vector
        // gets 0 with sign 1.
        v[i]->SetSign(values[i] < 0 ? -1 : 1);
    }
    page.show();
    const QImage screen = page.box->grab().toImage();
    GrabToPng(*page.box, "dc_diagram.png");
    const TConfigGraph& g = Settings.StoredConfigGraph;
    EXPECT_EQ(FromQColor(screen.pixelColor(5, 5)), g.BackgroundColor);
    // Ua reaches 120 / 175 of the 120 px above the zero line; Ib stands below it.
    const int ua = d.Ua->BarCenter(440), ib = d.Ib->BarCenter(440);
    // 120 / 175 * 120 is about 82 px, so the point 40 px up lies inside the bar and the one 90 px
    // up lies beyond its end.
    EXPECT_EQ(FromQColor(screen.pixelColor(ua, 150 - 40)), Settings.DisplayColors[0]);
    EXPECT_EQ(FromQColor(screen.pixelColor(ua, 150 - 90)), g.BackgroundColor);
    EXPECT_EQ(FromQColor(screen.pixelColor(ib, 150 + 50)), Settings.DisplayColors[4]);
    EXPECT_EQ(FromQColor(screen.pixelColor(ib, 150 - 20)), g.BackgroundColor);

    // The protocol picture on white paper.
    TReportMetafile meta;
    {
        TMetafileCanvas canvas(meta, 480, 320);
        d.DrawToMetafile(480, 320, canvas);
    }
    // A new QImage has undefined pixels, hence the fill before anything is played onto it.
    QImage paper(480, 320, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        QtCanvas canvas(painter, &paper);
        PlayMetafile(meta, canvas, {0, 0, 480, 320});
    }
    SaveImage(paper, "dc_diagram_report.png");
    EXPECT_EQ(FromQColor(paper.pixelColor(d.Ua->BarCenter(480), 160 - 60)),
              Settings.ReportColors[0]);
}

TEST_F(DiagramDirectPictureTest, TypedValueAndDraggedBar) {
    TDiagramDirect& d = *diagram;
    d.UMode = cmdcAB;
    page.show();
    QLineEdit* ua = page.edits[0]->Widget();
    d.SelectEdit(page.edits[0].get());
    ua->setText("87.5");
    // QLineEdit does not emit editingFinished on setText, so the test emits it to pass the typed
    // text on.
    emit ua->editingFinished();
    EXPECT_DOUBLE_EQ(d.Ua->Value, 87.5);
    // In this mode Ub follows Ua with the same magnitude and the opposite sign, and its edit shows
    // the magnitude with two decimals.
    EXPECT_EQ(page.edits[1]->Text(), "87.50");
    EXPECT_EQ(d.Ub->Sign, -1);

    // Drag Ua's bar end (60 px above the zero line) down to 30 px above it: 43.75 V.
    const int x = d.Ua->BarCenter(440);
    // 87.5 / 175 * 120 = 60 px puts the bar's end at y = 150 - 60 = 90, where the press has to
    // land. Releasing at y = 120 leaves 30 px, and 30 / 120 * 175 = 43.75.
    QTest::mousePress(page.box, Qt::LeftButton, {}, QPoint(x, 90));
    QTest::mouseMove(page.box, QPoint(x, 120));
    QTest::mouseRelease(page.box, Qt::LeftButton, {}, QPoint(x, 120));
    EXPECT_DOUBLE_EQ(d.Ua->Value, 43.75);
    EXPECT_DOUBLE_EQ(d.Ub->Signed(), -43.75);
    EXPECT_EQ(ua->text().toStdString(), "43.75");
    GrabToPng(page, "dc_page.png");
}

// The AC vector diagram on real widgets: the screen picture (saved for looking at), dragging
// with the keys held, the popup menu, the edits' Enter and exit, and the AC protocol pages
// rendered as sheets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cmath>

#include "graphlib/drawing/ui/ScrollTimeWidget.h"
#include "platform/qt/QtCanvas.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/regimes/vector/VectFakes.h"
#include "testsys/regimes/FormReportGeneralAC.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/report/ReportMetafile.h"
#include "testsys/shell/report/ui/ReportOutput.h"

namespace {

/// A page with the picture, the slider and the twelve edits with their labels.
struct Page : QWidget {
    TVectDiagramBox* box;
    TScrollTimeWidget* sliderWidget;
    // A plain member, not a widget: it only points at the bar inside sliderWidget, so the
    // constructor sets Bar once that widget exists.
    TVectSlider slider;
    // Index order shared by all four arrays: 0 to 2 are the voltages Ua, Ub, Uc and 3 to 5 the
    // currents Ia, Ib, Ic, which is why the unit switches at k = 3.
    TVectLineEdit* value[6];
    TVectLineEdit* angle[6];
    TVectQLabel* unit[6];
    TVectQLabel* angleUnit[6];
    TVectLineEdit *position, *step, *max;
    TVectQLabel *positionLabel, *positionAngleLabel;

    Page() {
        auto* grid = new QGridLayout(this);
        box = new TVectDiagramBox(this);
        // The fixed size puts the vectors' origin at pixel (180, 180); the mouse and pixel
        // coordinates in the tests are worked out from that, so changing it means recalculating
        // them.
        box->setFixedSize(360, 360);
        grid->addWidget(box, 0, 0, 1, 5);
        sliderWidget = new TScrollTimeWidget(this);
        sliderWidget->Bar().SetProportional(false);
        sliderWidget->setFixedSize(360, TScrollTime::kHeight);
        // The bar is as wide as its widget; keep the two 360s equal.
        sliderWidget->Bar().SetBounds(0, 0, 360);
        grid->addWidget(sliderWidget, 1, 0, 1, 5);
        slider.Bar = &sliderWidget->Bar();
        // Grid rows 0 and 1 hold the picture and the slider, so the phase rows take 2 to 7 and the
        // position edits row 8.
        for (int k = 0; k < 6; ++k) {
            grid->addWidget(new QLabel(kPhaseRowNames[k], this), 2 + k, 0);
            value[k] = new TVectLineEdit(this);
            unit[k] = new TVectQLabel(this);
            angle[k] = new TVectLineEdit(this);
            angleUnit[k] = new TVectQLabel(this);
            unit[k]->SetText(k < 3 ? "В" : "А");
            angleUnit[k]->SetText("°");
            grid->addWidget(value[k], 2 + k, 1);
            grid->addWidget(unit[k], 2 + k, 2);
            grid->addWidget(angle[k], 2 + k, 3);
            grid->addWidget(angleUnit[k], 2 + k, 4);
        }
        positionAngleLabel = new TVectQLabel(this);
        positionAngleLabel->SetText("φ");
        positionLabel = new TVectQLabel(this);
        position = new TVectLineEdit(this);
        step = new TVectLineEdit(this);
        max = new TVectLineEdit(this);
        grid->addWidget(positionAngleLabel, 8, 0);
        grid->addWidget(positionLabel, 8, 1);
        grid->addWidget(position, 8, 2);
        grid->addWidget(step, 8, 3);
        grid->addWidget(max, 8, 4);
    }

    // Hands out borrowed pointers: the widgets stay children of the page and slider stays its
    // member.
    TVectDiagramControls Controls() {
        TVectDiagramControls c;
        c.PaintBox = box;
        c.Slider = &slider;
        for (size_t k = 0; k < 6; ++k) {
            c.ValueEdits[k] = value[k];
            c.AngleEdits[k] = angle[k];
            c.UnitLabels[k] = unit[k];
            c.AngleUnitLabels[k] = angleUnit[k];
        }
        c.PositionEdit = position;
        c.StepEdit = step;
        c.MaxEdit = max;
        c.PositionLabel = positionLabel;
        c.PositionAngleLabel = positionAngleLabel;
        return c;
    }
};

class VectWindow : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        Settings.StoredConfigGraph.GridVisible = true;
        diagram->SetNominal();
        // Mode 1 is the starting point of the popup test, which expects the menu entry with index
        // 1 to be checked.
        diagram->DisplayMode = 1;
        diagram->ShowPower = true;
        diagram->BindControls(page.Controls());
        // Focus entering a value edit makes it the diagram's current edit. The lambda copies k, so
        // each connection keeps its own index.
        for (int k = 0; k < 6; ++k)
            QObject::connect(page.value[k], &TVectLineEdit::entered,
                             [this, k] { diagram->SelectEdit(page.value[k]); });
        page.show();
        QApplication::processEvents();
    }
    // Delivers the event straight to the box and returns after it is handled, so a test can check
    // the result on the next line. Moves always report the left button as held, even before a
    // press; what starts and ends a drag is therefore the press and release events.
    void Send(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent e(type, p, page.box->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QApplication::sendEvent(page.box, &e);
    }
    Page page;
};

TEST_F(VectWindow, ScreenPictureWithArrowsLabelsAndTexts) {
    // repaint() paints at once, whereas update() would only queue it and the picture read below
    // could be out of date.
    page.box->repaint();
    const QImage& pic = page.box->Picture();
    ASSERT_EQ(pic.size(), QSize(360, 360));
    const TColor bg = Settings.StoredConfigGraph.BackgroundColor;
    EXPECT_EQ(FromQColor(pic.pixelColor(100, 2)), bg);
    // Ua runs from the centre to the right: its colour lies on the axis.
    EXPECT_EQ(FromQColor(pic.pixelColor(180 + 30, 180)), diagram->Ua.Color);
    // Ib points straight down, drawn two pixels wide.
    EXPECT_EQ(FromQColor(pic.pixelColor(180, 180 + 20)), diagram->Ib.Color);
    std::printf("picture: %s\n", SaveImage(pic, "vect_diagram_screen.png").c_str());
    std::printf("page: %s\n", GrabToPng(page, "vect_diagram_page.png").c_str());
}

TEST_F(VectWindow, DragWithAltTurnsOnlyAndReleaseEndsIt) {
    // With 150 pixels for 125 V, 57.74 V is 69.3 pixels, rounded to 69, so the tip of Ua is
    // grabbed at x = 249.
    const int tip = 180 + static_cast<int>(std::lround(57.74 * 150 / 125));
    Send(QEvent::MouseMove, {tip, 180});
    EXPECT_EQ(page.box->cursor().shape(), Qt::SizeAllCursor);
    Send(QEvent::MouseButtonPress, {tip, 180});
    // Straight up, 120 pixels from the centre: at this scale a free drag would give 100 V at 90
    // degrees. With Alt only the angle may follow.
    Send(QEvent::MouseMove, {180, 180 - 120}, Qt::AltModifier);
    // Sent without Alt at the same point, so the release must not apply the 100 V length either.
    Send(QEvent::MouseButtonRelease, {180, 60});
    EXPECT_DOUBLE_EQ(diagram->Ua.Value, 57.74);
    EXPECT_EQ(diagram->Ua.Angle, 90);
    EXPECT_EQ(page.angle[0]->text(), "90.00");
    // Straight below the centre: a drag still active would turn Ua away from 90 degrees.
    Send(QEvent::MouseMove, {180, 300});
    EXPECT_EQ(diagram->Ua.Angle, 90);  // released: no drag
    EXPECT_EQ(page.box->cursor().shape(), Qt::CrossCursor);
}

TEST_F(VectWindow, PopupMenuSwitchesTheDisplayMode) {
    // Armed before the context event is sent, because the menu runs its own event loop inside
    // sendEvent and the test can act on it only from a timer.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const auto actions = menu->actions();
        ASSERT_EQ(actions.size(), 6);
        EXPECT_EQ(actions[1]->text(), "Фазные U, I");
        EXPECT_TRUE(actions[1]->isChecked());
        EXPECT_TRUE(actions[4]->isSeparator());
        // The entry's index is the mode it sets: index 2 gives DisplayMode 2.
        actions[2]->trigger();
        // trigger() does not close a menu; closing it ends the nested loop and lets sendEvent
        // return.
        menu->close();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, {20, 20}, page.box->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(page.box, &e);
    EXPECT_EQ(diagram->DisplayMode, 2);
}

TEST_F(VectWindow, EditsApplyOnEnterAndOnLeaving) {
    page.value[2]->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(diagram->CurrentEdit, page.value[2]);
    page.value[2]->setText("70");
    QTest::keyClick(page.value[2], Qt::Key_Return);
    EXPECT_EQ(diagram->Uc.Value, 70);
    page.value[2]->setText("80");
    // The text must be applied while Uc is still the current edit: 80 belongs to Uc, and only then
    // does Ia take over.
    page.value[3]->setFocus();  // leaving applies too
    QApplication::processEvents();
    EXPECT_EQ(diagram->Uc.Value, 80);
    EXPECT_EQ(diagram->CurrentEdit, page.value[3]);
    EXPECT_EQ(page.positionLabel->text(), "Ia");
}

TEST_F(VectWindow, ProtocolPagesAsSheets) {
    InstallReportTextMetrics();
    TReportPages pages;
    const std::vector<std::string> comment{"Проверка реле сопротивления"};
    diagram->AddReport(&comment, config, pages, false, "Независимый источник");
    TRegimGeneratorAC ramp(&config);
    // The ramp's sheet runs from zero vectors to a current diagram at nominal, with ranges set
    // before the values.
    ramp.StartDiagram->SetMaxRange();
    ramp.CurrentDiagram->SetMaxRange();
    ramp.StartDiagram->ResetVectors(false);
    ramp.CurrentDiagram->SetNominal();
    ramp.AddReport(nullptr, config, pages, "Независимый источник");
    // Takes raw pointers, so pages keeps ownership. Each of the two reports gives at least one
    // sheet, hence the lower bound below.
    const TPreparedReport report = PrepareReports({pages[0].get(), pages[1].get()});
    ASSERT_GE(report.Pages.size(), 2u);
    const auto texts = report.Pages[0].Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\"Переменный ток\""), texts.end());
    for (int i = 0; i < 2; ++i) {
        const QImage sheet = RenderReportPage(report, i, 4);
        std::printf("sheet: %s\n",
                    SaveImage(sheet, "vect_protocol_" + std::to_string(i + 1) + ".png").c_str());
    }
    // The picture alone, enlarged, to look at the stroke-font names and arrow heads.
    TReportMetafile meta;
    diagram->DrawToMetafile(kVectPicturePx, kVectPicturePx, meta);
    QImage big(720, 720, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the background must be filled before drawing.
    big.fill(Qt::white);
    QPainter painter(&big);
    QtCanvas canvas(painter, &big);
    // The metafile is recorded at kVectPicturePx and stretched to 720 pixels on playback.
    PlayMetafile(meta, canvas, {0, 0, 720, 720});
    // Painting has to end before the image is read for saving.
    painter.end();
    std::printf("picture: %s\n", SaveImage(big, "vect_protocol_picture.png").c_str());
}

}  // namespace

// The record window in the analysis program as an analyst reads a record: a record opened from
// the command line, a tool chosen on the toolbar, then a press, a drag and a release on the
// graphs. The double marker leaves its two lines, its dimension and the marker table, whose
// values and effective values fit their columns; the instantaneous-value tool shows its window
// while the button is held. A record of a millisecond keeps its time labels apart on the axis
// and in the table form.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <set>
#include <string>

#include "analysis/ui/FormMainOscylograph.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/markers/ui/FormValue.h"
#include "graphlib/markers/ui/MarkerTableWidget.h"
#include "graphlib/record/ui/PoleGraphView.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormTableGraph.h"
#include "tests/programs/mirvas/FeederRecord.h"
#include "tests/programs/mirvas/MirvasFixture.h"
#include "tests/programs/mirvas/RecordWindowMouse.h"
#include "tests/support/qt/Events.h"
#include "tests/support/qt/WidgetGrab.h"

namespace {

class MirvasRecordWindow : public MirvasProgramFixture {
protected:
    /// Starts with the record `name` on the command line and waits for its window.
    TFormChild& OpenRecord(const std::string& name, double rate, double duration) {
        WriteFeederRecord(records.File(name), rate, duration);
        Start({records.File(name + ".cfg")});
        Main().resize(1200, 800);
        loop.Advance(1000);  // the command timer's first tick opens the record
        FlushEvents();
        return MaximisedRecordWindow(Shell());
    }
    /// Clicks the toolbar button of a tool, as the user chooses it.
    void ChooseTool(QAction* action) { ClickToolButton(Main(), action); }
    static QPoint At(TFormChild& f, double t, int w = 0) { return PointOfTime(f, t, w); }
    /// How many pixels of column x of sub-window w's box have the colour c.
    static int PixelsOfColour(TFormChild& f, int x, QColor c, int w = 0) {
        const TWindowGraph& win = *f.Display()->Windows[w];
        const QImage image = f.View()->PaintArea()->grab().toImage();
        int n = 0;
        for (int y = win.BoxTop; y < win.BoxTop + win.BoxHeight; ++y)
            n += image.pixelColor(x, y).rgb() == c.rgb();
        return n;
    }
};

}  // namespace

TEST_F(MirvasRecordWindow, DoubleMarkerDraggedOnceShowsItsLinesItsDimensionAndTheTable) {
    TFormChild& w = OpenRecord("feeder", 2000, 0.2);
    TPoleGraph& d = *w.Display();
    ChooseTool(Shell().acMarker2);
    ASSERT_EQ(GraphToolMode, 11);

    // One drag, right after the tool was chosen, as a user does it.
    QWidget* paint = w.View()->PaintArea();
    QTest::mousePress(paint, Qt::LeftButton, {}, At(w, 0.05));
    QTest::mouseMove(paint, At(w, 0.08));
    QTest::mouseMove(paint, At(w, 0.1));
    QTest::mouseRelease(paint, Qt::LeftButton, {}, At(w, 0.1));
    FlushEvents();
    ASSERT_EQ(d.Markers2.size(), 1u);
    const TDataMarker2& m = *d.Markers2[0];
    const double pixel = d.Windows[0]->XPerPixel;
    EXPECT_NEAR(m.Time1, 0.05, pixel);
    EXPECT_NEAR(m.Time2, 0.1, pixel);
    EXPECT_EQ(m.Name1, "M1-1");

    // Both lines over the full height of every sub-window, in the marker's colour.
    const QColor colour =
        QColor::fromRgb(m.Colour & 0xFF, (m.Colour >> 8) & 0xFF, (m.Colour >> 16) & 0xFF);
    for (int win = 0; win < 2; ++win)
        for (double t : {m.Time1, m.Time2}) {
            const int x = d.Windows[win]->BoxLeft + d.Windows[win]->ColumnOf(t);
            EXPECT_GT(PixelsOfColour(w, x, colour, win), d.Windows[win]->BoxHeight * 3 / 4)
                << "window " << win << " at " << t;
        }

    // The marker table: both points, and every value with its effective value in full at the
    // default column width.
    auto* table = w.findChild<MarkerTableWidget*>("MarkerTable");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->isVisible());
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "M1-1");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "M1-2");
    EXPECT_EQ(table->item(0, 0)->text(), "0.0500");
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString text = table->item(r, c)->text();
            EXPECT_LT(table->fontMetrics().horizontalAdvance(text), table->columnWidth(c))
                << "row " << r << ": " << text.toStdString();
        }
    EXPECT_TRUE(table->item(2, 1)->text().contains(" (")) << "Ua's effective value";
    GrabToPng(Main(), "mirvas_double_marker.png");
    GrabToPng(*table, "mirvas_marker_table.png");
}

TEST_F(MirvasRecordWindow, InstantaneousValuesShowWhileTheButtonIsHeld) {
    TFormChild& w = OpenRecord("feeder", 2000, 0.2);
    TPoleGraph& d = *w.Display();
    ChooseTool(Shell().acRealValue);
    ASSERT_EQ(GraphToolMode, 2);
    EXPECT_EQ(Shell().acRealValue->statusTip().toStdString(), "Отображение мгновенных значений");

    QWidget* paint = w.View()->PaintArea();
    auto expectValuesAt = [&](TFormValue& form, double t) {
        MasReal values(d.Windows[0]->Curves.size(), 0.0);
        d.Windows[0]->GetCurveValuesAt(t, values);
        EXPECT_DOUBLE_EQ(form.TimeEdit()->text().toDouble(), std::round(t * 1e4) / 1e4);
        for (size_t k = 0; k < values.size(); ++k) {
            const QTableWidgetItem* cell = form.Grid()->item(static_cast<int>(k), 2);
            EXPECT_NEAR(cell->text().toDouble(), values[k], 1e-4) << k;
            // In full: the values of a record in primary units are wide.
            EXPECT_LT(form.Grid()->fontMetrics().horizontalAdvance(cell->text()),
                      form.Grid()->columnWidth(2))
                << k;
        }
    };
    QTest::mousePress(paint, Qt::LeftButton, {}, At(w, 0.05));
    FlushEvents();
    TFormValue* form = ValueForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Мгновенные значения");
    EXPECT_EQ(form->Grid()->item(0, 1)->text(), "Ua,V");
    expectValuesAt(*form, d.Windows[0]->TimeAt(At(w, 0.05).x() - d.Windows[0]->BoxLeft));

    const QPoint later = At(w, 0.0725);
    QTest::mouseMove(paint, later);
    FlushEvents();
    ASSERT_EQ(ValueForm(), form);
    expectValuesAt(*form, d.Windows[0]->TimeAt(later.x() - d.Windows[0]->BoxLeft));
    GrabToPng(*form, "mirvas_instantaneous_values.png");
    GrabToPng(Main(), "mirvas_instantaneous_values_window.png");

    QTest::mouseRelease(paint, Qt::LeftButton, {}, later);
    FlushEvents();
    EXPECT_EQ(ValueForm(), nullptr);  // closed with the release
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(MirvasRecordWindow, MillisecondRecordKeepsItsTimesApartOnTheAxisAndInTheTable) {
    // One millisecond at 20 kHz: 21 samples 0.05 ms apart.
    TFormChild& w = OpenRecord("short", 20000, 0.001);
    TPoleGraph& d = *w.Display();
    // The time axis under the bottom window.
    const MasStr& labels = d.Windows.back()->AxisX.TickLabels;
    ASSERT_GE(labels.size(), 4u);
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << i;
    GrabToPng(Main(), "mirvas_short_record.png");

    ASSERT_TRUE(w.acTableForm->isEnabled());
    w.acTableForm->trigger();
    loop.Advance(1000);  // the command timer opens the table
    FlushEvents();
    TFormTableGraph* table = nullptr;
    for (QMdiSubWindow* s : Main().mdiArea->subWindowList())
        if (auto* t = qobject_cast<TFormTableGraph*>(s)) table = t;
    ASSERT_NE(table, nullptr);
    const QStringList lines = table->reTable->toPlainText().split('\n', Qt::SkipEmptyParts);
    std::set<QString> times;
    for (const QString& line : lines.mid(2)) times.insert(line.split(' ', Qt::SkipEmptyParts)[0]);
    EXPECT_EQ(times.size(), 21u);  // every sample at a time of its own
    EXPECT_TRUE(times.count("0.00005")) << lines.join('\n').toStdString();
    table->showMaximized();
    FlushEvents();
    GrabToPng(*table, "mirvas_short_record_table.png");
}

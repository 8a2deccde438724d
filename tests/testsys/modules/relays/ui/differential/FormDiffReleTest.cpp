// The differential window: opening (new, RIO), its pages and captions, the edits and choices
// with what they refresh, the characteristic libraries with the characteristic editor and the
// point dialog, the test points with their grid, buttons and the preview's mouse, the close
// question, the display dialog, runs of both test kinds against the emulated test set with an
// emulated differential relay, and pictures of the pages, the editor and the protocol.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "graphlib/config/ConfigGraph.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "tests/emulators/testset/DifferentialRelay.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/differential/DifferentialFixtures.h"
#include "tests/testsys/modules/relays/ui/RelayWindowFixture.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/modules/relays/DifferentialGraphs.h"
#include "testsys/modules/relays/FormReportTestDiff.h"
#include "testsys/modules/relays/ui/FormConfigDiffRele.h"
#include "testsys/modules/relays/ui/FormCoordDiffH.h"
#include "testsys/modules/relays/ui/FormDiffH.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/regimes/ui/VectControlsQt.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/testwin/ui/GraphPreviewWidget.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

class FormDiffReleTest : public RelayWindowFixture {
protected:
    void TearDown() override {
        if (FormDiffRele) {
            if (FormDiffRele->Run && FormDiffRele->Run->Running) FormDiffRele->Run->StopRun();
            Settings.AutoSave = false;
            messages.SetDefaultAnswer(mrNo);
            FormDiffRele->close();
        }
        RelayWindowFixture::TearDown();
    }
    TFormDiffRele* Open(const std::string& file = {}) {
        TFormDiffRele* w = OpenDiffReleModule(file);
        w->resize(1280, 820);
        return w;
    }
    /// A window whose object has the bias and harmonic characteristics of the fixtures.
    TFormDiffRele* OpenWithCharacteristics() {
        TFormDiffRele* w = Open();
        TObjDifferential& o = *w->Object;
        o.LibGH = {BiasCharacteristic()};
        o.LibHH = {HarmonicCharacteristic()};
        w->SetupCharacteristicLists();
        w->BuildCharacteristicGraphs();
        return w;
    }
    /// The emulated relay of the fixtures' characteristic with stage times of 0.03 s and
    /// 0.02 s, and the window's object set up to expect them.
    static void SameRelay(testset::DifferentialRelay& relay, TFormDiffRele* w) {
        relay.Characteristic = {{0, 0.2}, {1, 0.2}, {3, 1.2}, {11, 5.2}};
        relay.TdiffMin = 0.03;
        relay.TdiffMax = 0.02;
        Type(w->edits[deTdiffMax], "0.02");
    }
    void Points(TFormDiffRele* w, std::initializer_list<std::pair<double, double>> xy) {
        auto& list = w->Object->ActivePoints();
        list.clear();
        for (const auto& [x, y] : xy) list.push_back(TestPoint(x, y));
        w->BuildCharacteristicGraphs();
    }
};

}  // namespace

TEST_F(FormDiffReleTest, OpensANewObjectWithItsPages) {
    TFormDiffRele* w = Open(dir.File("missing.dif"));
    ASSERT_EQ(FormDiffRele, w);
    EXPECT_EQ(Open(), w);  // a second opening focuses the open window
    EXPECT_EQ(caption, "DUZU - Дифференциальные реле []");
    EXPECT_EQ(w->windowTitle().toStdString(), "Дифференциальные реле");
    QTabWidget* pages = w->pageMain;
    EXPECT_EQ(pages->currentWidget(), w->pageConfig);
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w->pageGeneral)));
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w->pageVectorsDC)));
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(w->pageVectorsAC)));  // the bias test
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w->pageHarmonic)));
    const int config = pages->indexOf(w->pageConfig);
    EXPECT_EQ(pages->tabText(config + 1).toStdString(), "Параметры реле");
    EXPECT_EQ(pages->tabText(config + 2).toStdString(), "Характеристика реле");
    EXPECT_EQ(pages->tabText(config + 3).toStdString(), "Проверка");
    EXPECT_EQ(w->pageHaracter->tabText(1).toStdString(), "Характеристики по высших гармониках");
    EXPECT_FALSE(w->gbBinarIn->isVisibleTo(w));
    EXPECT_EQ(w->cbTypConect2->currentText().toStdString(), "IB-N");
    EXPECT_EQ(w->cbNumContact->count(), 8);
    EXPECT_EQ(w->cbTypBias->itemText(3).toStdString(), "Iг = min (I1, I2)");
    EXPECT_EQ(Text(w->edits[deFS]), "50.00");
    EXPECT_EQ(Text(w->edits[deIdiffMax]), "6.000");
    EXPECT_EQ(Text(w->edits[deDivisor]), "1.0");
    EXPECT_EQ(Text(w->edits[deTMax]), "1.50");
    EXPECT_EQ(Text(w->edits[deInom1]), "1.000");
    EXPECT_TRUE(w->cbVisibleTol->isChecked());
    EXPECT_EQ(w->sgPointsTest->columnCount(), 8);
    EXPECT_EQ(Heading(w->sgPointsTest, 2), "Iт, о.е");
    EXPECT_EQ(Heading(w->sgPointsTest, 7), "tc.р, с");
    EXPECT_EQ(w->sgPointsTest->rowCount(), 1);  // no points: one empty row
    EXPECT_EQ(Heading(w->sgDiffGH, 1), "Наименование");
    EXPECT_EQ(w->sgDiffGH->rowCount(), 1);
    EXPECT_FALSE(w->gbU->isVisibleTo(w));  // the AC page shows the two currents only
    EXPECT_FALSE(static_cast<QWidget*>(w->edValue[3])->isEnabled());
    EXPECT_EQ(Text(w->edMI1), "0.000");
    EXPECT_TRUE(static_cast<bool>(DataModuleCom->OnBinaryInputEvents));
    EXPECT_TRUE(static_cast<bool>(DataModuleCom->OnRunReset));
    EXPECT_EQ(DataModuleCom->OnRegimeStart, nullptr);
    ASSERT_NE(w->BiasPreview, nullptr);
    EXPECT_EQ(w->BiasPreview->Series.size(), 6u);
    EXPECT_TRUE(w->Object->FileName.empty());
}

TEST_F(FormDiffReleTest, SettingsEditsAndChoices) {
    TFormDiffRele* w = OpenWithCharacteristics();
    TObjDifferential& o = *w->Object;
    Type(w->edTypRele, "ДЗТ-21");
    EXPECT_EQ(o.ParamRele.Type, "ДЗТ-21");
    // Iдиф > cannot pass Iдиф >>, nor Iдиф >> fall below Iдиф >.
    Type(w->edits[deIdiffMin], "7");
    EXPECT_EQ(Text(w->edits[deIdiffMin]), "6.000");
    Type(w->edits[deIdiffMin], "0.3");
    Type(w->edits[deIdiffMax], "0.1");
    EXPECT_EQ(o.IdiffMax, 0.3);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Значение не может быть больше, чем 6.000",
                                        "Значение не может быть меньше, чем 0.300"}));
    EXPECT_EQ(w->Curves.Curve.back().Y, 0.3);  // the curve ends where it starts
    Type(w->edits[deIdiffMax], "6");
    EXPECT_EQ(w->Curves.Curve.back().Y, 6);

    // The frequency's spin button stops at the test set's limits.
    Type(w->edits[deFS], "999.99");
    w->sbFS->upClick();
    EXPECT_EQ(Text(w->edits[deFS]), "1000.00");
    w->sbFS->upClick();
    EXPECT_EQ(o.Config.FreqNom, 1000);
    Type(w->edits[deFS], "1.01");
    w->sbFS->downClick();
    w->sbFS->downClick();
    EXPECT_EQ(o.Config.FreqNom, 1);

    // The bias formula: d only for the sums; the arm currents follow at once.
    Points(w, {{2, 1}});
    EXPECT_EQ(Cell(w->sgPointsTest, 0, 4), "1.500");
    Choose(w->cbTypBias, bfMax);
    EXPECT_FALSE(w->edits[deDivisor]->isEnabled());
    EXPECT_EQ(Cell(w->sgPointsTest, 0, 4), "2.000");
    EXPECT_EQ(Cell(w->sgPointsTest, 0, 5), "1.000");
    Choose(w->cbTypBias, bfAbsSum);
    EXPECT_TRUE(w->edits[deDivisor]->isEnabled());

    // The arms' phases and the angle go into the diagram of the current point.
    Type(w->edits[deIbiasTest], "1");
    Type(w->edits[deIdiffTest], "0.5");
    Choose(w->cbTypConect2, 2);
    Type(w->edits[deAngleI2vsI1], "30");
    EXPECT_DOUBLE_EQ(o.Diagram.Ic.Value, 0.25);
    EXPECT_DOUBLE_EQ(o.Diagram.Ic.Angle, 30);
    EXPECT_EQ(o.Diagram.Ib.Value, 0);
    EXPECT_EQ(Text(w->edMI1), "0.750");
    EXPECT_EQ(Text(w->edPhiI2), "30.00");
    Choose(w->cbNumContact, 4);
    EXPECT_EQ(o.NumContact, 4);

    // Without the tolerance display there is no band, and no point lies in it.
    w->cbVisibleTol->click();
    EXPECT_FALSE(o.Tolerance.VisibleTol);
    EXPECT_TRUE(w->BiasPreview->Series[dsTolLow]->Points.empty());
    EXPECT_FALSE(o.PointsGH[0].InBand);
}

TEST_F(FormDiffReleTest, CharacteristicLibraries) {
    TFormDiffRele* w = Open();
    TObjDifferential& o = *w->Object;
    int dialogs = 0;
    TLibDiffHaracter next = BiasCharacteristic();
    w->CharacteristicDialog = [&](int kind, TColor color, TLibDiffHaracter& c, double fNom) {
        ++dialogs;
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(color, o.Colors.Cell(dcCurve));
        EXPECT_EQ(fNom, 50);
        c = next;
        return int(mrOk);
    };
    w->btAddGH->click();
    ASSERT_EQ(o.LibGH.size(), 1u);
    EXPECT_EQ(o.IndexGH, 0);
    EXPECT_EQ(Cell(w->sgDiffGH, 0, 1), "Торможение");
    EXPECT_EQ(Cell(w->sgDiffGH, 0, 2), "1.00");
    EXPECT_EQ(w->PreviewGH->Series.front()->Points.size(), 4u);
    // The same name warns and keeps both; a characteristic of one point is not kept.
    w->btAddGH->click();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Характеристика с таким названием уже сущесвует!"});
    EXPECT_EQ(o.LibGH.size(), 2u);
    EXPECT_EQ(o.IndexGH, 1);
    EXPECT_TRUE(w->sgDiffGH->item(1, 0)->data(Qt::UserRole).toBool());  // the mark
    EXPECT_FALSE(w->sgDiffGH->item(0, 0)->data(Qt::UserRole).toBool());
    next = Characteristic("Одна", {{0, 1}});
    w->btAddGH->click();
    EXPECT_EQ(o.LibGH.size(), 2u);
    // Copy never warns; selecting a row moves the mark and the test's characteristic.
    messages.Clear();
    w->btCopyGH->click();
    EXPECT_EQ(o.LibGH.size(), 3u);
    EXPECT_EQ(messages.Count(), 0u);
    w->sgDiffGH->setCurrentCell(0, 1);
    EXPECT_EQ(o.IndexGH, 0);
    EXPECT_TRUE(w->sgDiffGH->item(0, 0)->data(Qt::UserRole).toBool());
    // An edit that leaves fewer than two points removes the characteristic; delete asks not.
    w->btEditGH->click();
    EXPECT_EQ(o.LibGH.size(), 2u);
    w->btDeleteGH->click();
    EXPECT_EQ(o.LibGH.size(), 1u);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(dialogs, 4);

    // The harmonic library: its selection gives the harmonic point its restraint harmonic.
    w->pageHaracter->setCurrentWidget(w->pageHarmonicH);
    EXPECT_EQ(o.TestKind, dtHarmonic);
    o.LibHH = {HarmonicCharacteristic(), Characteristic("Пятая", {{0, 0.2}, {30, 0.2}}, 5)};
    w->SetupCharacteristicLists();
    w->sgDiffHH->setCurrentCell(1, 1);
    EXPECT_EQ(o.IndexHH, 1);
    EXPECT_EQ(o.HarmonicSignal.Components[1].N, 5);
    w->sgDiffHH->setCurrentCell(0, 1);
    EXPECT_EQ(o.HarmonicSignal.Components[1].N, 2);
    EXPECT_EQ(Cell(w->sgDiffHH, 1, 2), "5.00");
    w->resize(1280, 820);
    w->pageMain->setCurrentWidget(w->pageMainHaracter);
    GrabToPng(*w, "differential_window_characteristic_page.png");
}

TEST_F(FormDiffReleTest, CharacteristicEditorAndPointDialog) {
    TLibDiffHaracter c;
    c.NumHarm = 1;
    std::vector<std::pair<double, double>> entries = {{0.3, 0}, {0.3, 1}, {0.2, 2}, {1.2, 3}};
    OnModal<TFormDiffH>([&](TFormDiffH* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Характеристика торможения");
        EXPECT_FALSE(d->edNumHarm->isVisibleTo(d));
        EXPECT_EQ(d->sgCoordH->horizontalHeaderItem(1)->text().toStdString(), "Iт, о.е");
        size_t k = 0;
        d->CoordDialog = [&](int kind, int mode, double& first, double& second) {
            EXPECT_EQ(kind, 1);
            EXPECT_EQ(mode, 0);
            first = entries[k].first;
            second = entries[k].second;
            ++k;
            return int(mrOk);
        };
        for (size_t n = 0; n < entries.size(); ++n) d->btAdd->click();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{kDiffWrongPointText});
        ASSERT_EQ(d->Copy.Points.size(), 3u);
        EXPECT_EQ(d->sgCoordH->item(2, 2)->text().toStdString(), "1.200");
        // The line view shows the same curve as lines.
        d->rbForDirect->click();
        EXPECT_EQ(d->Copy.Mode, dmByDirections);
        EXPECT_EQ(d->sgCoordH->item(1, 2)->text().toStdString(), "0.450 (24.228)");
        EXPECT_EQ(d->sgCoordH->horizontalHeaderItem(1)->text().toStdString(), "Iб, о.е");
        // OK without a name keeps the editor open.
        d->btOk->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.Texts().back(), kDiffNoNameText);
        d->edName->setText("  Новая  ");
        d->edName->setModified(true);
        GrabToPng(*d, "differential_characteristic_editor.png");
        d->btOk->click();
    });
    EXPECT_EQ(ExecuteDiffH(1, clLime, c, 50), mrOk);
    EXPECT_EQ(c.Name, "Новая");
    EXPECT_EQ(c.Mode, dmByDirections);
    EXPECT_EQ(c.Points.size(), 3u);  // the line view showed the same points as lines

    // Cancel leaves the characteristic as it was.
    const TLibDiffHaracter before = c;
    OnModal<TFormDiffH>([](TFormDiffH* d) {
        d->btDelete->click();
        d->btCancel->click();
    });
    EXPECT_EQ(ExecuteDiffH(1, clLime, c, 50), mrCancel);
    EXPECT_EQ(c, before);

    // A harmonic characteristic: points only, a harmonic number other than 1 and within the
    // test set's frequency.
    TLibDiffHaracter h;
    h.Name = "H";
    messages.Clear();
    OnModal<TFormDiffH>([](TFormDiffH* d) {
        EXPECT_FALSE(d->rbForDirect->isEnabled());
        EXPECT_TRUE(d->edNumHarm->isVisibleTo(d));
        EXPECT_EQ(d->lbIBiasH->text().toStdString(), "Inf / Iдиф, %");
        Type(d->edNumHarm, "1");
        EXPECT_EQ(d->edNumHarm->text().toStdString(), "0.00");
        Type(d->edNumHarm, "25");
        EXPECT_EQ(d->Copy.NumHarm, 20);
        d->btOk->click();
    });
    EXPECT_EQ(ExecuteDiffH(2, clLime, h, 50), mrOk);
    EXPECT_EQ(h.NumHarm, 20);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{kDiffHarmonicOneText,
                                        "Значение не может быть больше, чем 20.00"}));

    // The line dialog: an angle of 90 degrees or more is a vertical line, 45 degrees K = 1.
    for (const auto& [typed, k] : {std::pair{"95", kDiffVerticalSlope}, std::pair{"45", 1.0}}) {
        OnModal<TFormCoordDiffH>([typed = typed](TFormCoordDiffH* d) {
            EXPECT_TRUE(d->edPhi->isVisibleTo(d));
            EXPECT_EQ(d->lbIDiff->text().toStdString(), "Kт:");
            Type(d->edPhi, typed);
            Type(d->edIBias, "2");
            d->accept();
        });
        double first = 0.5, second = 0;
        EXPECT_EQ(ExecuteCoordDiffH(1, 1, first, second), mrOk);
        EXPECT_NEAR(first, k, 1e-9);
        EXPECT_EQ(second, 2);
    }
    // A harmonic point: no angle, the share in %.
    OnModal<TFormCoordDiffH>([](TFormCoordDiffH* d) {
        EXPECT_FALSE(d->edPhi->isVisibleTo(d));
        EXPECT_EQ(d->lbUIBias->text().toStdString(), "%");
        Type(d->edIBias, "-3");
        d->reject();
    });
    double first = 1, second = 15;
    EXPECT_EQ(ExecuteCoordDiffH(2, 0, first, second), mrCancel);
    EXPECT_EQ(second, 15);
}

TEST_F(FormDiffReleTest, TestPointsGridButtonsAndPreview) {
    TFormDiffRele* w = OpenWithCharacteristics();
    TObjDifferential& o = *w->Object;
    w->show();
    w->pageMain->setCurrentWidget(w->pageTest);
    // The spin buttons move the current point by the steps, never below 0.
    Type(w->edits[deIbiasTest], "2");
    Type(w->edits[deIdiffTest], "0.1");
    w->sbIDiff->downClick();
    w->sbIDiff->downClick();
    EXPECT_EQ(o.PointGH.IDiff, 0);
    w->sbIDiff->upClick();
    w->sbIBias->upClick();
    EXPECT_EQ(Text(w->edits[deIbiasTest]), "2.100");
    EXPECT_EQ(w->BiasPreview->TestPointX, o.PointGH.IBias);
    w->btAdd->click();
    ASSERT_EQ(o.PointsGH.size(), 1u);
    EXPECT_EQ(Cell(w->sgPointsTest, 0, 2), "2.100");
    EXPECT_EQ(Cell(w->sgPointsTest, 0, 6), "");  // below the curve: no trip expected

    // A click on the preview places the current point; a double click adds it once; a click
    // at a negative coordinate does nothing.
    w->RepaintPreview();
    TGraphPreview& p = *w->BiasPreview;
    const int height = w->pboxPreviewH->height();
    const int px = p.ValueToPixelX(5), py = p.ValueToPixelY(height, 3);
    w->PreviewMouseDown(TMouseButton::Left, 0, px, py);
    EXPECT_NEAR(o.PointGH.IBias, 5, 0.1);
    EXPECT_NEAR(o.PointGH.IDiff, 3, 0.1);
    w->PreviewMouseDown(TMouseButton::Left, ssDouble, px, py);
    ASSERT_EQ(o.PointsGH.size(), 2u);
    EXPECT_EQ(o.PointsGH[1].IBias, o.PointGH.IBias);
    EXPECT_EQ(Cell(w->sgPointsTest, 1, 6), "0.030");
    w->PreviewMouseDown(TMouseButton::Left, 0, p.ValueToPixelX(-1), py);
    EXPECT_NEAR(o.PointGH.IBias, 5, 0.1);

    // Editing a point: the dialog of the test kind; its verdict goes.
    o.PointsGH[1].Result = ptPass;
    o.PointsGH[1].TimeTrip = 0.03;
    w->sgPointsTest->setCurrentCell(1, 0);
    EXPECT_TRUE(w->BiasPreview->ShowMark);
    w->PointDialog = [](int kind, int mode, double& first, double& second) {
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(mode, 0);
        first = 0.4;
        second = 2;
        return int(mrOk);
    };
    w->btEdit->click();
    EXPECT_EQ(o.PointsGH[1].IDiff, 0.4);
    EXPECT_EQ(o.PointsGH[1].Result, ptNotTested);
    EXPECT_EQ(o.PointsGH[1].TimeTrip, 0);

    // Hiding a column shifts the later ones; the number stays first.
    w->pmVisibleColTablePopup();
    QAction* i1 = w->mi[dgI1];
    EXPECT_TRUE(i1->isChecked());
    i1->setChecked(false);
    w->miClick(i1);
    EXPECT_EQ(w->sgPointsTest->columnCount(), 7);
    EXPECT_EQ(Heading(w->sgPointsTest, 4), "I2, А");
    EXPECT_EQ(Cell(w->sgPointsTest, 1, 0), "2");
    EXPECT_FALSE(o.Colors.ColumnVisible(dtBias, dgI1));

    // The harmonic test's list is another list with six columns and no times in the menu.
    w->pageHaracter->setCurrentWidget(w->pageHarmonicH);
    EXPECT_EQ(w->sgPointsTest->columnCount(), 6);
    EXPECT_EQ(Heading(w->sgPointsTest, 2), "Inf / Iдиф, %");
    EXPECT_EQ(w->sgPointsTest->rowCount(), 1);
    w->pmVisibleColTablePopup();
    EXPECT_FALSE(w->mi[dgTUst]->isVisible());
    EXPECT_EQ(w->mi[dgBias]->text().toStdString(), "Inf / Iдиф, %");
    EXPECT_TRUE(w->pageMain->isTabVisible(w->pageMain->indexOf(w->pageHarmonic)));
    EXPECT_FALSE(w->pageMain->isTabVisible(w->pageMain->indexOf(w->pageVectorsAC)));
    w->btAdd->click();
    EXPECT_EQ(o.PointsHH.size(), 1u);

    // "Удалить все" asks and empties the list of the test kind only.
    messages.Answer(mrNo);
    w->btDeleteAll->click();
    EXPECT_EQ(o.PointsHH.size(), 1u);
    messages.Answer(mrYes);
    w->btDeleteAll->click();
    EXPECT_TRUE(o.PointsHH.empty());
    EXPECT_EQ(o.PointsGH.size(), 2u);
    EXPECT_EQ(messages.Texts().back(), kDiffDeleteAllText);
    w->pageHaracter->setCurrentWidget(w->pageGeneralH);
    w->sgPointsTest->setCurrentCell(0, 0);
    w->btDelete->click();
    EXPECT_EQ(o.PointsGH.size(), 1u);
}

TEST_F(FormDiffReleTest, WithoutACharacteristicThePlaneKeepsItsBiasScale) {
    TFormDiffRele* w = Open();
    TObjDifferential& o = *w->Object;
    ASSERT_TRUE(o.LibGH.empty());
    w->show();
    w->pageMain->setCurrentWidget(w->pageTest);
    QApplication::processEvents();
    TGraphPreview& p = *w->BiasPreview;
    const int height = w->pboxPreviewH->height();
    // The bias axis runs from 0 to twice Iдиф >> with its scale drawn, and a click on the
    // plane puts the current point where it was made (not at Iт = 0).
    const auto click = [&](double x, double y) {
        QTest::mouseClick(w->pboxPreviewH, Qt::LeftButton, {},
                          QPoint(p.ValueToPixelX(x), p.ValueToPixelY(height, y)));
    };
    SaveImage(w->pboxPreviewH->grab().toImage(), "differential_plane_without_characteristic.png");
    EXPECT_GT(p.ScaleX, 0);
    EXPECT_DOUBLE_EQ(p.Range.MinX, 0);
    EXPECT_DOUBLE_EQ(p.Range.MaxX, 2 * o.IdiffMax);
    click(4, 2);
    EXPECT_NEAR(o.PointGH.IBias, 4, 0.1);
    EXPECT_NEAR(o.PointGH.IDiff, 2, 0.1);
    EXPECT_EQ(Text(w->edits[deIbiasTest]).substr(0, 2), "4.");
    // The harmonic test: shares of 0 to 100 %.
    w->pageHaracter->setCurrentWidget(w->pageHarmonicH);
    QApplication::processEvents();
    w->pboxPreviewH->grab();
    EXPECT_DOUBLE_EQ(p.Range.MaxX, 100);
    click(30, 1);
    EXPECT_NEAR(o.PointHH.IBias, 30, 1);
    // With a characteristic the curve alone spans the axis, as before.
    o.LibGH = {BiasCharacteristic()};
    w->pageHaracter->setCurrentWidget(w->pageGeneralH);
    w->SetupCharacteristicLists();
    w->BuildCharacteristicGraphs();
    w->pboxPreviewH->grab();
    EXPECT_EQ(p.InitialRange, TDrawBounds{});
}

TEST_F(FormDiffReleTest, OpensARioFileAndAsksBeforeClosingIt) {
    WriteFileAtomic(dir.File("relay.rio"),
                    ToCp1251("BEGIN DIFFERENTIAL\nTMAX 3\nBEGIN BIAS\nDEFBIAS 4\nEND\n"
                             "BEGIN TRIPCHAR\nSTART 0, 0.3\nLINE 2, 0.3\nSTOP 6, 2.3\nEND\n"
                             "END DIFFERENTIAL\n"));
    TFormDiffRele* w = Open(dir.File("relay.rio"));
    EXPECT_EQ(caption, "DUZU - Дифференциальные реле [" + dir.File("relay.rio") + "]");
    EXPECT_EQ(w->cbTypBias->currentIndex(), bfMax);
    EXPECT_EQ(Text(w->edits[deTMax]), "3.00");
    EXPECT_EQ(Cell(w->sgDiffGH, 0, 1), "1");
    EXPECT_FALSE(w->Curves.Curve.empty());
    // Auto-save still asks about an imported object; a RIO file is no object to come back to.
    Settings.AutoSave = true;
    messages.Answer(mrNo);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Сохранить изменения в объекте: relay.rio?"});
    EXPECT_TRUE(NameObj[10].empty());
    Settings.AutoSave = false;
}

TEST_F(FormDiffReleTest, ClosingSavesANamedObjectWithAutoSave) {
    TFormDiffRele* w = Open();
    w->Object->FileName = dir.File("t1.dif");
    Type(w->edits[deIdiffMin], "0.4");
    Settings.AutoSave = true;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(NameObj[10], dir.File("t1.dif"));
    EXPECT_EQ(caption, "DUZU");
    TObjDifferential back;
    back.FileName = dir.File("t1.dif");
    ASSERT_TRUE(back.LoadFromFile());
    EXPECT_EQ(back.IdiffMin, 0.4);
    Settings.AutoSave = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cancel in the question keeps the window and refuses the module change.
    w = Open();
    messages.Answer(mrCancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(refused, 1);
}

TEST_F(FormDiffReleTest, DisplayConfigurationDialog) {
    TSettings settings = Settings;
    TDiffColors colors = TDiffColors::Defaults();
    OnModal<TFormConfigDiffRele>([](TFormConfigDiffRele* d) {
        EXPECT_TRUE(d->btSelectPoint->isEnabled());
        EXPECT_TRUE(d->findChild<QToolButton*>("btIa")->isEnabled());
        d->findChild<QRadioButton*>("rbColorReport")->click();
        EXPECT_FALSE(d->btSelectPoint->isEnabled());
        EXPECT_FALSE(d->btActivePoint->isEnabled());
        EXPECT_FALSE(d->findChild<QToolButton*>("btIa")->isEnabled());
        EXPECT_EQ(d->pnHIT->Color(), d->Colors.Cell(dcReportCurve));
        EXPECT_EQ(d->pnSelectPoint->Color(), d->Colors.Cell(dcSelectedPoint));
        d->PickColor = [](TColor) { return std::optional<TColor>(0x0000AA); };
        d->btTol->click();
        auto* tabs = d->findChild<QTabWidget*>();
        for (int k = 0; tabs && k < tabs->count(); ++k)
            if (tabs->tabText(k) == "Графика") tabs->setCurrentIndex(k);
        GrabToPng(*d, "differential_display_dialog.png");
        d->Config.BackgroundColor = clWhite;
        d->accept();
    });
    EXPECT_EQ(ExecuteConfigDiffRele(settings, colors), mrOk);
    EXPECT_EQ(colors.Cell(dcReportTolerance), 0x0000AA);
    EXPECT_EQ(colors.Cell(dcTolerance), RGB(0, 255, 0));
    EXPECT_EQ(settings.StoredConfigGraph.ContrastColor, RGB(64, 64, 64));
    // Cancel changes nothing.
    const TSettings before = settings;
    CloseModal<TFormConfigDiffRele>(false);
    EXPECT_EQ(ExecuteConfigDiffRele(settings, colors), mrCancel);
    EXPECT_EQ(colors.Cell(dcReportTolerance), 0x0000AA);
    EXPECT_EQ(settings.StoredConfigGraph.BackgroundColor, before.StoredConfigGraph.BackgroundColor);
}

// ---- runs against the emulated differential relay ----

TEST_F(FormDiffReleTest, BiasRunFromTheWindowWithPicturesAndProtocol) {
    TFormDiffRele* w = OpenWithCharacteristics();
    TObjDifferential& o = *w->Object;
    testset::DifferentialRelay relay(emulator);
    SameRelay(relay, w);
    o.Config.NameStation = "ПС 110 кВ Северная";
    o.Config.NameDevice = "Т-1";
    o.Config.NameControl = "Иванов И.И.";
    Type(w->edits[deTPause], "0.2");
    Points(w, {{2, 0.4}, {2, 1.1}, {5, 1.5}, {5, 3}, {8, 7}});
    w->show();
    w->pageMain->setCurrentWidget(w->pageTest);

    w->btStart->click();
    EXPECT_FALSE(mainEnabled);
    EXPECT_FALSE(w->gbParam->isEnabled());
    EXPECT_FALSE(w->gbITest->isEnabled());
    EXPECT_FALSE(w->close());  // no close during a run
    QTest::mouseClick(w->pageMain->tabBar(), Qt::LeftButton, {},
                      w->pageMain->tabBar()->tabRect(w->pageMain->indexOf(w->pageConfig)).center());
    EXPECT_EQ(w->pageMain->currentWidget(), w->pageTest);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return w->LampOn(); }, 2000));
    GrabToPng(*w, "differential_window_running.png");
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    EXPECT_TRUE(mainEnabled);
    EXPECT_EQ(w->btStart->text().toStdString(), "Старт");
    for (const TPointTestDiff& p : o.PointsGH)
        EXPECT_EQ(p.Result, ptPass) << p.IBias << " " << p.IDiff;
    EXPECT_EQ(Cell(w->sgPointsTest, 0, 7), "");
    EXPECT_FALSE(Cell(w->sgPointsTest, 1, 7).empty());
    EXPECT_EQ(w->sgPointsTest->item(1, 1)->data(Qt::UserRole).toInt(), 1);
    EXPECT_EQ(w->BiasPreview->Series[dsPoints]->Points[0].Code, 11);  // quiet: a cross
    EXPECT_EQ(w->BiasPreview->Series[dsPoints]->Points[1].Code, 9);   // tripped: a square

    // A single point from the window is added with its verdict.
    Type(w->edits[deIbiasTest], "4");
    Type(w->edits[deIdiffTest], "2.5");
    loop.Advance(300);  // the relay resets after the last point
    w->btStartITest->click();
    EXPECT_FALSE(w->btStart->isEnabled());
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 10000, 5));
    ASSERT_EQ(o.PointsGH.size(), 6u);
    EXPECT_EQ(o.PointsGH[5].Result, ptPass);
    EXPECT_TRUE(w->btStart->isEnabled());

    w->sgPointsTest->setCurrentCell(3, 0);
    w->RepaintPreview();
    GrabToPng(*w->pboxPreviewH, "differential_characteristic_graph.png");
    GrabToPng(*w, "differential_window_test_page.png");
    w->pageMain->setCurrentWidget(w->pageParam);
    GrabToPng(*w, "differential_window_param_page.png");
    w->pageMain->setCurrentWidget(w->pageConfig);
    GrabToPng(*w, "differential_window_config_page.png");
    w->pageMain->setCurrentWidget(w->pageVectorsAC);
    GrabToPng(*w, "differential_window_vector_page.png");

    // The protocol: the configuration and the results page with the picture in the report
    // colours; the screen colours come back.
    w->pageMain->setCurrentWidget(w->pageParam);
    EXPECT_EQ(w->ReportPageCode(), kDiffReportConfig);
    TReportPages pages;
    const std::vector<std::string> comment{"Проверка защиты Т-1"};
    w->AddReport(&comment, pages);
    w->pageMain->setCurrentWidget(w->pageTest);
    EXPECT_EQ(w->ReportPageCode(), kDiffReportTest);
    EXPECT_TRUE(w->HasReportContent());
    w->AddReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(w->BiasPreview->Series[dsCurve]->Color, o.Colors.Cell(dcCurve));
    std::vector<const TReport*> reports;
    for (const auto& p : pages) reports.push_back(p.get());
    const TPreparedReport prepared = PrepareReports(reports);
    ASSERT_GE(prepared.Pages.size(), 2u);
    ASSERT_TRUE(ExportReportPdf(
        prepared, QString::fromStdString(TestOutputDir() + "differential_protocol.pdf")));
    SaveImage(RenderReportPage(prepared, 0, 4), "differential_protocol_config_page.png");
    SaveImage(RenderReportPage(prepared, 1, 4), "differential_protocol_results_page.png");
}

TEST_F(FormDiffReleTest, ASecondRunCutByTheLinkShowsNothingOfTheFirstOnThePointsAfterTheCut) {
    TFormDiffRele* w = OpenWithCharacteristics();
    TObjDifferential& o = *w->Object;
    testset::DifferentialRelay relay(emulator);
    SameRelay(relay, w);
    Type(w->edits[deTPause], "1");
    Points(w, {{2, 1.1}, {5, 3}, {8, 7}});  // each of them trips
    w->show();
    w->pageMain->setCurrentWidget(w->pageTest);
    const auto mark = [&](int row) { return w->sgPointsTest->item(row, 1)->data(Qt::UserRole); };
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(mark(row).toInt(), 1) << row;
        ASSERT_FALSE(Cell(w->sgPointsTest, row, 7).empty()) << row;
    }

    // Started again, the run loses the test set in the pause after its first point.
    Timer cut(5, {}, &loop);
    cut.OnTimer = [&] {
        if (o.PointsGH[0].Result != ptPass) return;
        cut.SetEnabled(false);
        CutTestSet(Cut::Vanish);
    };
    loop.Advance(300);
    w->btStart->click();
    EXPECT_EQ(mark(0).toInt(), -1);  // emptied as the run starts
    cut.SetEnabled(true);
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 30000, 5));
    // Cut as the first point was stored, before the test set's word on its stop.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Нет связи с устройством!\n"
                                                         "Могут оставаться включёнными выходы: "
                                                         "Ia, Ib.\n"
                                                         "Прервана проверка точки 2 из 3."});
    EXPECT_EQ(mark(0).toInt(), 1);
    EXPECT_FALSE(Cell(w->sgPointsTest, 0, 7).empty());
    for (int row : {1, 2}) {
        EXPECT_EQ(mark(row).toInt(), -1) << row;
        EXPECT_EQ(Cell(w->sgPointsTest, row, 7), "") << row;
    }
    GrabToPng(*w, "differential_window_second_run_cut.png");

    // The protocol page holds the second run alone.
    TReportPages pages;
    w->AddReport(nullptr, pages);
    ASSERT_EQ(pages.size(), 1u);
    const auto& lines = static_cast<const TFormReportTestDiff&>(*pages[0]).rmResultGH->Lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].back(), '+');
    for (size_t k : {1u, 2u}) EXPECT_TRUE(lines[k].ends_with("|          |")) << lines[k];
}

TEST_F(FormDiffReleTest, HarmonicRunFromTheWindow) {
    TFormDiffRele* w = OpenWithCharacteristics();
    TObjDifferential& o = *w->Object;
    testset::DifferentialRelay relay(emulator);
    relay.BlockingShare = 15;
    w->pageMain->setCurrentWidget(w->pageMainHaracter);
    w->pageHaracter->setCurrentWidget(w->pageHarmonicH);
    ASSERT_EQ(o.TestKind, dtHarmonic);
    Type(w->edits[deTMax], "1");
    Points(w, {{5, 1}, {25, 1}, {30, 8}});
    w->show();
    w->pageMain->setCurrentWidget(w->pageTest);
    w->btStart->click();
    ASSERT_TRUE(loop.AdvanceUntil([&] { return !w->Run->Running; }, 60000, 5));
    EXPECT_TRUE(w->isEnabled());
    for (const TPointTestDiff& p : o.PointsHH)
        EXPECT_EQ(p.Result, ptPass) << p.IBias << " " << p.IDiff;
    EXPECT_GT(o.PointsHH[0].TimeTrip, 0);
    EXPECT_EQ(o.PointsHH[1].TimeTrip, 0);
    // The harmonics page shows the last point's waveform, read-only.
    w->pageMain->setCurrentWidget(w->pageHarmonic);
    EXPECT_EQ(Text(w->edAmplG[3]), "4.000");
    EXPECT_EQ(Text(w->edPhaseG[4]), "180.00");
    EXPECT_FALSE(w->edAmplG[3]->isEnabled());
    EXPECT_EQ(w->edGar[3]->text().toStdString(), "Гармонический сигнал");
    GrabToPng(*w, "differential_window_harmonic_page.png");
    w->pageMain->setCurrentWidget(w->pageTest);
    GrabToPng(*w, "differential_window_harmonic_test_page.png");
}

// The protection modules of duzu for the manual: each window filled from the settings files of
// the emulated devices and run against the device under test, so that results and verdicts are
// the program's own.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QTabWidget>
#include <QTableWidget>

#include <optional>
#include <string>
#include <vector>

#include "oscillograph/ui/FormZona.h"
#include "tests/help/HelpPictures.h"
#include "tests/programs/app/EmulatedDevicesFixture.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"
#include "testsys/modules/synchro/ui/FormModelGen.h"

namespace {

class DuzuModulePictures : public EmulatedDevices {
protected:
    /// The module window on `page`, width x height pixels: its frame in the main window's work
    /// area is sized around it.
    void Show(QWidget* window, QTabWidget* pages, QWidget* page, int width, int height) {
        pages->setCurrentWidget(page);
        QWidget* frame = window->parentWidget();
        frame->resize(width + frame->width() - window->width(),
                      height + frame->height() - window->height());
        QApplication::processEvents();
    }
};

}  // namespace

// ---- distance protection ------------------------------------------------------------------------

TEST_F(DuzuModulePictures, HelpPicture30Distance) {
    Emulate({"--distance"});
    // One point in each zone and one outside them.
    auto* w = RunDistanceSet({{"1", "2"}, {"6", "6"}, {"3", "14"}, {"12", "4"}});
    ASSERT_NE(w, nullptr);
    Show(w, w->pageMain, w->pageImpendance, 1290, 600);
    SaveHelpPicture(*w, "duzu", "30_distance_impedance_plane.png");
    // The page's protocol sheet.
    form->AskComment = [](const std::string&, std::optional<std::vector<std::string>>& lines) {
        lines = std::vector<std::string>{"Фидер 3, КЗ A - B: проверка трёх зон"};
        return int(mrOk);
    };
    form->acAddReport->trigger();
    form->acViewReport->trigger();
    if (TReportPreview* protocol = form->ProtocolPreview()) {
        protocol->resize(760, 900);
        protocol->SetZoom(TReportPreview::Zoom::PageWidth);
        QApplication::processEvents();
        // The tool bar and the sheet down to the line for the checker's name.
        SaveHelpPicture(*protocol, "duzu", "30_distance_protocol.png", QRect(0, 0, 760, 720));
        protocol->close();
    }

    OnModal<TFormZona>([](TFormZona* z) {
        z->resize(900, 640);
        QApplication::processEvents();
        SaveHelpPicture(*z, "duzu", "30_distance_zone_editor.png");
        z->reject();
    });
    w->btBuild->click();
    QApplication::processEvents();

    Show(w, w->pageMain, w->pageModel, 860, 440);
    SaveHelpPicture(*w, "duzu", "30_distance_model.png");
    ASSERT_TRUE(CloseModule(mkDistance, mrNo));
}

// ---- overcurrent protection ---------------------------------------------------------------------

TEST_F(DuzuModulePictures, HelpPicture31Overcurrent) {
    Emulate({"--overcurrent"});
    // No operation below the pick-up, the inverse stage, the definite-time stage.
    auto* w = RunOvercurrentSeries({"0.8", "1.5", "3", "8"});
    ASSERT_NE(w, nullptr);
    Show(w, w->pageMain, w->pageTest, 1150, 700);
    SaveHelpPicture(*w, "duzu", "31_overcurrent_test.png");
    Show(w, w->pageMain, w->pageHaracteristic, 1000, 640);
    SaveHelpPicture(*w, "duzu", "31_overcurrent_characteristics.png");
    // The library of the phase-to-phase group and its two-stage characteristic. The import
    // names both groups' characteristics by their curves alike; here they are told apart, as
    // the chapter advises.
    w->Object->HitLN->Name = "INVERSE - DEFINITE, однофазные";
    w->Object->HitLL->Name = "INVERSE - DEFINITE, междуфазные";
    w->rbLL->click();
    OnModal<TFormLibIT>([](TFormLibIT* library) {
        library->resize(680, 420);
        library->sgLib->setCurrentCell(1, 1);
        QApplication::processEvents();
        SaveHelpPicture(*library, "duzu", "31_overcurrent_library.png");
        OnModal<TFormComplexHIT>([library](TFormComplexHIT* composite) {
            composite->resize(900, 460);
            QApplication::processEvents();
            SaveHelpPicture(*composite, "duzu", "31_overcurrent_composite.png");
            composite->reject();
            library->reject();
        });
        library->btEdit->click();
    });
    w->btLibHIT->click();
    QApplication::processEvents();
    ASSERT_TRUE(CloseModule(mkOvercurrent, mrNo));
}

// ---- differential relays ------------------------------------------------------------------------

TEST_F(DuzuModulePictures, HelpPicture32Differential) {
    Emulate({"--differential"});
    // Below and above the slope at two bias currents, and above Iдиф >>.
    auto* w =
        RunDifferentialSeries({{"2", "0.5"}, {"2", "1.1"}, {"4", "1.5"}, {"4", "2.5"}, {"8", "7"}});
    ASSERT_NE(w, nullptr);
    Show(w, w->pageMain, w->pageTest, 1000, 700);
    SaveHelpPicture(*w, "duzu", "32_differential_test.png");
    Show(w, w->pageMain, w->pageParam, 680, 580);
    SaveHelpPicture(*w, "duzu", "32_differential_parameters.png");
    ASSERT_TRUE(CloseModule(mkDiffRele, mrNo));
}

// ---- synchronizer -------------------------------------------------------------------------------

TEST_F(DuzuModulePictures, HelpPicture33Synchronizer) {
    Emulate({"--synchronizer"});
    // Two points inside the window, one outside it.
    auto* w = RunSynchroPoints({{0.5, -0.08}, {1.5, 0.05}, {5.0, 0.25}});
    ASSERT_NE(w, nullptr);
    Show(w, w->pageMain, w->pageTest, 1200, 700);
    SaveHelpPicture(*w, "duzu", "33_synchronizer_test.png");
    Show(w, w->pageMain, w->pageParam, 1000, 560);
    SaveHelpPicture(*w, "duzu", "33_synchronizer_parameters.png");
    // The turbine-generator unit of the non-linear model mode.
    w->pageMain->setCurrentWidget(w->pageTest);
    w->cbTypModel->setCurrentIndex(2);
    emit w->cbTypModel->activated(2);
    OnModal<TFormModelGen>([](TFormModelGen* model) {
        QApplication::processEvents();
        SaveHelpPicture(*model, "duzu", "33_synchronizer_model.png");
        model->reject();
    });
    w->btModel->click();
    QApplication::processEvents();
    ASSERT_TRUE(CloseModule(mkSynchro, mrNo));
}

// ---- MRZS relays --------------------------------------------------------------------------------

TEST_F(DuzuModulePictures, HelpPicture34Mrzs) {
    Emulate({"--mrzs05m"});
    form->miMRZC->trigger();
    auto* w = Window<TFormMRZC>(mkMRZC);
    ASSERT_NE(w, nullptr);
    const auto quiet = [w] { return MrzsQuiet(*w); };
    messages.Clear();
    w->miReadUst->trigger();
    ASSERT_TRUE(RunEnds(quiet, 30000));
    messages.Clear();
    Show(w, w->pageMain, w->pageConfig, 1250, 640);
    SaveHelpPicture(*w, "duzu", "34_mrzs_configuration.png");
    Show(w, w->pageMain, w->pageProtect, 740, 460);
    SaveHelpPicture(*w, "duzu", "34_mrzs_protections.png");
    w->pageSignalsSub->setCurrentIndex(1);
    Show(w, w->pageMain, w->pageSignals, 1000, 600);
    SaveHelpPicture(*w, "duzu", "34_mrzs_outputs.png");
    w->pageMain->setCurrentWidget(w->pageTestNew);
    w->btStart->click();
    ASSERT_TRUE(RunEnds(quiet, 600000));
    w->pageTestNewSub->setCurrentIndex(0);
    Show(w, w->pageMain, w->pageTestNew, 1100, 720);
    SaveHelpPicture(*w, "duzu", "34_mrzs_test.png");
    ASSERT_TRUE(CloseModule(mkMRZC, mrNo));
}

// The protection modules of duzu for the manual: each window filled from the settings files of
// the emulated devices and run against the device under test, so that results and verdicts are
// the program's own.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <optional>
#include <string>
#include <vector>

#include "oscillograph/ui/FormZona.h"
#include "tests/help/HelpPictures.h"
#include "tests/programs/app/EmulatedDevicesFixture.h"
#include "tests/support/qt/Typing.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/distance/ImpedanceTest.h"
#include "testsys/modules/distance/ui/FormDystance.h"
#include "testsys/modules/mrzs/MrzsExchange.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/relays/ui/FormCharacteristicLibrary.h"
#include "testsys/modules/relays/ui/FormComplexCharacteristic.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/modules/synchro/ui/FormModelGen.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"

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
    form->SetLinkMode(true);
    OpenSettings(form->miProtectDyst, "distance.rio");
    auto* w = Window<TFormDystance>(mkDistance);
    ASSERT_NE(w, nullptr);
    w->pageMain->setCurrentWidget(w->pageConfig);
    w->cbIn[0]->click();
    w->pageMain->setCurrentWidget(w->pageImpendance);
    QApplication::processEvents();
    w->cbBinarTrip->setCurrentIndex(0);
    emit w->cbBinarTrip->activated(0);
    w->cbTypControl->setCurrentIndex(1);
    emit w->cbTypControl->activated(1);
    TypeEnter(w->edTmax, "1.5");
    TypeEnter(w->edTpause, "0.3");
    w->cbTypKZ->setCurrentIndex(kFaultAB);
    emit w->cbTypKZ->activated(kFaultAB);
    for (const auto& [r, x] : {std::pair{"1", "2"}, {"6", "6"}, {"3", "14"}, {"12", "4"}}) {
        TypeEnter(w->edR, r);
        TypeEnter(w->edX, x);
        w->btAdd->click();
    }
    w->sgParam->setCurrentCell(0, 0);
    w->btStartImp->click();
    ASSERT_TRUE(RunEnds([&] { return w->RunKind == -1; }));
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
        SaveHelpPicture(*protocol, "duzu", "30_distance_protocol.png");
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
    OpenSettings(form->miOvercurrent, "overcurrent.rio");
    auto* w = Window<TFormOvercurrent>(mkOvercurrent);
    ASSERT_NE(w, nullptr);
    Show(w, w->pageMain, w->pageHaracteristic, 1000, 640);
    SaveHelpPicture(*w, "duzu", "31_overcurrent_characteristics.png");
    // The library of the phase-to-phase group and its two-stage characteristic.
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
    w->pageMain->setCurrentWidget(w->pageTest);
    TypeEnter(w->edTMax, "3");
    TypeEnter(w->edTPause, "0.3");
    for (const char* i : {"0.8", "1.5", "3", "8"}) {
        TypeEnter(w->edITest, i);
        w->btAdd->click();
    }
    w->btStart->click();
    ASSERT_TRUE(RunEnds([&] { return !w->Run->Running; }));
    Show(w, w->pageMain, w->pageTest, 1150, 700);
    SaveHelpPicture(*w, "duzu", "31_overcurrent_test.png");
    ASSERT_TRUE(CloseModule(mkOvercurrent, mrNo));
}

// ---- differential relays ------------------------------------------------------------------------

TEST_F(DuzuModulePictures, HelpPicture32Differential) {
    Emulate({"--differential"});
    OpenSettings(form->miDiffRele, "differential.rio");
    auto* w = Window<TFormDiffRele>(mkDiffRele);
    ASSERT_NE(w, nullptr);
    Show(w, w->pageMain, w->pageParam, 680, 580);
    SaveHelpPicture(*w, "duzu", "32_differential_parameters.png");
    w->pageMain->setCurrentWidget(w->pageTest);
    TypeEnter(w->edits[deInom1], "2");
    TypeEnter(w->edits[deInom2], "1.5");
    TypeEnter(w->edits[deTPause], "0.2");
    TypeEnter(w->edits[deTMax], "1");
    for (const auto& [ibias, idiff] :
         {std::pair{"2", "0.5"}, {"2", "1.1"}, {"4", "1.5"}, {"4", "2.5"}, {"8", "7"}}) {
        TypeEnter(w->edits[deIbiasTest], ibias);
        TypeEnter(w->edits[deIdiffTest], idiff);
        w->btAdd->click();
    }
    w->btStart->click();
    ASSERT_TRUE(RunEnds([&] { return !w->Run->Running; }));
    Show(w, w->pageMain, w->pageTest, 1000, 700);
    SaveHelpPicture(*w, "duzu", "32_differential_test.png");
    ASSERT_TRUE(CloseModule(mkDiffRele, mrNo));
}

// ---- synchronizer -------------------------------------------------------------------------------

TEST_F(DuzuModulePictures, HelpPicture33Synchronizer) {
    Emulate({"--synchronizer"});
    form->miSynchro->trigger();
    auto* w = Window<TFormSynchro>(mkSynchro);
    ASSERT_NE(w, nullptr);
    TObjSynchro& o = *w->Object;
    o.PauseTime = 0.2;
    o.SlipPeriods = 1;
    Show(w, w->pageMain, w->pageParam, 1000, 560);
    SaveHelpPicture(*w, "duzu", "33_synchronizer_parameters.png");
    w->pageMain->setCurrentWidget(w->pageTest);
    for (auto [dU, df] : {std::pair{0.5, -0.08}, {1.5, 0.05}, {5.0, 0.25}}) {
        o.U2Begin = o.U1 + dU;
        o.Phi2Begin = 30;
        o.F2Begin = o.F1 + df;
        w->btAdd->click();
    }
    w->btStart->click();
    ASSERT_TRUE(RunEnds([&] { return w->Run->RunIdle; }));
    Show(w, w->pageMain, w->pageTest, 1250, 700);
    SaveHelpPicture(*w, "duzu", "33_synchronizer_test.png");
    // The turbine-generator unit of the non-linear model mode.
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
    const auto quiet = [&] {
        return !w->Exchange().Busy() && !w->MrzsRun().Running && !w->MrzsRun().Restoring() &&
               w->edHaracter->text().isEmpty();
    };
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

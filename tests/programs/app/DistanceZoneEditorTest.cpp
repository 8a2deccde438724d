// duzu's distance protection edits its zones in the oscillograph's zone editor: "Построение /
// Выбор ..." of the impedance page, reached from the main window's module menu, opens the
// editor with its tolerance page and the primary/secondary choice and without the library
// buttons; "Ok" gives the plane the edited zones.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "oscillograph/ui/FormEllipse.h"
#include "oscillograph/ui/FormZona.h"
#include "oscillograph/ui/ZoneParamsBox.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/ui/FormDystance.h"

TEST_F(DuzuProgramTest, DistanceZonesEditedFromTheImpedancePage) {
    form->miProtectDyst->trigger();
    auto* w = Window<TFormDystance>(mkDistance);
    ASSERT_NE(w, nullptr);
    w->pageMain->setCurrentWidget(w->pageImpendance);
    QApplication::processEvents();
    ASSERT_TRUE(w->btBuild->isEnabled());
    TZonaData& zones = w->Object->Impedance->Zones;
    const size_t before = zones.Ellipses.size();

    OnModal<TFormZona>([](TFormZona* z) {
        EXPECT_EQ(z->pcPages->count(), 2);  // "Зоны" and "Погрешности"
        EXPECT_TRUE(z->gbCoordinates->isVisibleTo(z));
        EXPECT_FALSE(z->btSave->isVisibleTo(z));
        EXPECT_FALSE(z->btLoad->isVisibleTo(z));
        OnModal<TFormEllipse>([](TFormEllipse* e) {
            e->Params()->edName->setText("Z4");
            emit e->Params()->edName->editingFinished();
            e->edReach->setText("20");
            emit e->edReach->editingFinished();
            e->edAngle->setText("75");
            emit e->edAngle->editingFinished();
            e->accept();
        });
        z->btAddClick(zlEllipse);
        z->rbPrimary->setChecked(true);
        GrabToPng(*z, "duzu_distance_zone_editor.png");
        z->accept();
    });
    w->btBuild->click();
    QApplication::processEvents();
    ASSERT_EQ(zones.Ellipses.size(), before + 1);
    EXPECT_EQ(zones.Ellipses.back()->Name, "Z4");
    EXPECT_EQ(zones.Ellipses.back()->Reach, 20);
    EXPECT_TRUE(w->Object->Impedance->ZonesPrimary);
    GrabToPng(*form, "duzu_distance_edited_zones.png");
}

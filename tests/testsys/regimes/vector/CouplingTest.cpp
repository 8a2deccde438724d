// Couplings of the free AC diagram: per change and for the whole diagram, the undo at a limit,
// and the derived components and powers.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testsys/regimes/vector/VectFakes.h"

namespace {

class Coupling : public DiagramFixture {
protected:
    /// A user change of phasor v as the page applies it.
    bool Change(TVector& v, double value, double angle, TVectInputMode u = vimPhase,
                TVectInputMode i = vimPhase) {
        v.PrevValue = v.Value;
        v.PrevAngle = v.Angle;
        v.SetValue(value);
        v.SetAngle(angle);
        return diagram->ApplyCoupling(&v, false, u, i);
    }
    void ExpectPhasor(const TVector& v, double m, double a) {
        EXPECT_NEAR(v.Value, m, 0.006) << v.Name;
        EXPECT_NEAR(v.Angle, a, 0.006) << v.Name;
    }
};

TEST_F(Coupling, ThreePhaseSinglePhaseAndABCPerChange) {
    struct Case {
        TCouplingModeAC mode;
        int changed;  // phase 0..2 of the voltages
        double m, a;
        double expected[3][2];
    } cases[] = {
        {cmThreePhase, 1, 100, -100, {{100, 20}, {100, -100}, {100, -220}}},
        {cmThreePhase, 0, 10, 300, {{10, 300}, {10, 180}, {10, 60}}},  // 420 brought inside
        {cmSinglePhase, 2, 30, 45, {{30, 45}, {30, 45}, {30, 45}}},
        {cmABC, 0, 50, 10, {{50, 10}, {50, -170}, {0, 0}}},
        {cmABC, 1, 40, 0, {{40, -180}, {40, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " from " << c.changed);
        diagram->ResetVectors(true);
        diagram->UCoupling = c.mode;
        EXPECT_TRUE(Change(diagram->Phase(c.changed), c.m, c.a));
        for (int k = 0; k < 3; ++k)
            if (c.mode != cmABC || k != 2)
                ExpectPhasor(diagram->Phase(k), c.expected[k][0], c.expected[k][1]);
    }
}

TEST_F(Coupling, ABCForCurrentsKeepsTheAngleAndLeavesPhaseCAlone) {
    diagram->SetNominal();
    diagram->ICoupling = cmABC;
    Change(diagram->Ia, 2, 10);
    ExpectPhasor(diagram->Ib, 2, 10);
    ExpectPhasor(diagram->Ic, 5, 150);
    Change(diagram->Ic, 3, 0);
    ExpectPhasor(diagram->Ia, 2, 10);
    ExpectPhasor(diagram->Ib, 2, 10);
    // The whole-diagram rule zeroes C.
    diagram->ApplyICoupling();
    ExpectPhasor(diagram->Ic, 0, 0);
    diagram->Ua.SetValue(50);
    diagram->Ua.SetAngle(10);
    diagram->UCoupling = cmABC;
    diagram->ApplyUCoupling();
    ExpectPhasor(diagram->Ub, 50, -170);
    EXPECT_EQ(diagram->Uc.Value, 0);
}

TEST_F(Coupling, WholeDiagramModesFromPhaseA) {
    diagram->SetNominal();
    diagram->Ua.SetAngle(240);
    diagram->UCoupling = cmThreePhase;
    diagram->ApplyUCoupling();
    ExpectPhasor(diagram->Ub, 57.74, 120);
    ExpectPhasor(diagram->Uc, 57.74, 360);  // folded, not brought to 0
    diagram->ICoupling = cmSinglePhase;
    diagram->ApplyICoupling();
    ExpectPhasor(diagram->Ic, 5, 30);
    diagram->ICoupling = cmPower;
    diagram->ApplyICoupling();
    // Phase a: 57.74 V at 240 degrees, 5 A at 30 degrees.
    EXPECT_NEAR(diagram->PowersI.A.Value, 57.74 * 5 * std::cos(210 * M_PI / 180), 0.06);
    EXPECT_NEAR(diagram->PowersI.A.Angle, 57.74 * 5 * std::sin(210 * M_PI / 180), 0.06);
    diagram->ICoupling = cmIndependent;  // nothing
    diagram->Ic.SetValue(1);
    diagram->ApplyICoupling();
    EXPECT_EQ(diagram->Ic.Value, 1);
}

TEST_F(Coupling, SequenceModeBothWays) {
    diagram->SetNominal();
    diagram->UCoupling = cmSequence;
    diagram->UpdateDerivedVectors();
    ExpectPhasor(diagram->U1, 57.74, 0);
    EXPECT_EQ(diagram->U2.Value, 0);  // its angle is that of a rounding residue
    // The user edits U0: the phases follow.
    EXPECT_TRUE(Change(diagram->U0, 10, 0, vimSequence));
    ExpectPhasor(diagram->Ua, 67.74, 0);
    // The user drags Ub: the components follow.
    EXPECT_TRUE(Change(diagram->Ub, 57.74, -120, vimPhase));
    EXPECT_NEAR(diagram->U0.Value, 20.0 / 3, 0.01);  // Ua and Uc still carry 10 V each
}

TEST_F(Coupling, ALimitUndoesTheChangeAndCouplesAgain) {
    diagram->SetNominal();
    diagram->UCoupling = cmSequence;
    diagram->UpdateDerivedVectors();
    // U0 of 80 V would drive Ua to 137.74 V, above the 125 V maximum.
    EXPECT_FALSE(Change(diagram->U0, 80, 0, vimSequence));
    ExpectPhasor(diagram->U0, 0, 0);
    ExpectPhasor(diagram->Ua, 57.74, 0);
    ExpectPhasor(diagram->Ub, 57.74, -120);
    // Modes 1 to 3 never hit a limit: they copy an already limited magnitude.
    diagram->UCoupling = cmThreePhase;
    EXPECT_TRUE(Change(diagram->Ua, 500, 0));
    EXPECT_EQ(diagram->Ub.Value, 125);
}

TEST_F(Coupling, PowerModes) {
    diagram->SetNominal();
    diagram->UCoupling = cmPower;
    diagram->UpdateDerivedVectors();
    // The user sets P and Q of phase a: the voltage follows from them and the current.
    EXPECT_TRUE(Change(diagram->PowersU.A, 100, 0, vimPower));
    ExpectPhasor(diagram->Ua, 20, 30);  // 100 W at 5 A in phase with the current
    // A phase voltage changed by dragging: the current follows from the powers.
    EXPECT_TRUE(Change(diagram->Ub, 100, -120, vimPhase));
    EXPECT_NEAR(diagram->Ib.Value,
                std::hypot(diagram->PowersU.B.Value, diagram->PowersU.B.Angle) / 100, 0.01);

    // With Ia = 0 the voltage from the powers is 0 at 0 degrees.
    diagram->Ia.SetValue(0);
    EXPECT_TRUE(Change(diagram->PowersU.A, 50, 20, vimPower));
    ExpectPhasor(diagram->Ua, 0, 0);

    // Currents in the power mode, voltages independent: a changed voltage gives the current.
    diagram->UCoupling = cmIndependent;
    diagram->ICoupling = cmPower;
    diagram->SetNominal();
    diagram->UpdateDerivedVectors();
    EXPECT_TRUE(Change(diagram->Uc, 28.87, 120));
    EXPECT_NEAR(diagram->Ic.Value, 10, 0.01);  // the same power at half the voltage
    EXPECT_NEAR(diagram->Ic.Angle, 150, 0.01);
    // A power above the range is cut, and the change is undone.
    EXPECT_FALSE(Change(diagram->PowersI.C, 3125, 0, vimPower));
    EXPECT_NEAR(diagram->Ic.Value, 10, 0.01);
}

TEST_F(Coupling, ProtocolPageTexts) {
    diagram->SetNominal();
    diagram->UCoupling = cmSinglePhase;
    diagram->ICoupling = cmSequence;
    diagram->Frequency = 50;
    TReportPages pages;
    const std::vector<std::string> comment{"Проверка"};
    diagram->AddReport(&comment, config, pages, false, "Независимый источник");
    ASSERT_EQ(pages.size(), 1u);
    TReport& r = *pages[0];
    EXPECT_EQ(r.Item("rlbNameRegim")->Text, "\"Переменный ток\"");
    EXPECT_EQ(r.Item("rlbNameModul")->Text, "Независимый источник");
    EXPECT_EQ(r.Item("rlbF")->Text, "50.00 Гц");
    EXPECT_EQ(r.Item("rlbMUa")->Text, "57.74 В");
    EXPECT_EQ(r.Item("rlbMIb")->Text, "5.000 А");
    EXPECT_EQ(r.Item("rlbFiIc")->Text, "150.00°");
    EXPECT_EQ(r.Item("rlbRegimUZ")->Text, "1 - фазный");
    EXPECT_EQ(r.Item("rlbRegimIZ")->Text, "");  // no text for modes 4 and 5
    EXPECT_EQ(r.Item("rlbRegimLU")->Text, "По напряжению");
    EXPECT_EQ(r.Item("rlbVectDiagram")->Text, "Векторная диаграмма:");
    EXPECT_TRUE(r.Band("rbandDetail")->Enabled);
    EXPECT_FALSE(r.Band("rbandDetail1")->Enabled);
    ASSERT_TRUE(r.Item("rimVectDiagram")->Picture);
    EXPECT_FALSE(r.Item("rimVectDiagram")->Picture->Ops.empty());
    EXPECT_EQ(r.Item("rmComent")->Lines, comment);

    // The page with a frequency per phase, in primary units, without a comment.
    MakePrimary(1, 1);
    diagram->Ic.Frequency = 61.5;
    diagram->AddReport(nullptr, config, pages, true, "Независимая частота");
    TReport& p = *pages[1];
    EXPECT_FALSE(p.Band("rbandDetail")->Enabled);
    EXPECT_TRUE(p.Band("rbandDetail1")->Enabled);
    EXPECT_EQ(p.Item("rlbMUa1")->Text, "57.74 кВ");
    EXPECT_EQ(p.Item("rlbFIc1")->Text, "61.50 Гц");
    EXPECT_FALSE(p.Band("rbandComent")->Enabled);

    // Both pages print their binary-input band after their detail.
    const TPreparedReport prepared = PrepareReports({pages[0].get(), pages[1].get()});
    int binaryBands = 0, diagrams = 0;
    for (const TPreparedPage& sheet : prepared.Pages)
        for (const std::string& t : sheet.Texts()) {
            binaryBands += t == "Бинарные входы:";
            diagrams += t == "Векторная диаграмма:";
        }
    EXPECT_EQ(binaryBands, 2);
    EXPECT_EQ(diagrams, 2);
    EXPECT_EQ(prepared.Pages.size(), 2u);  // each page ends its sheet
}

}  // namespace

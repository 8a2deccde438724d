// The distance diagram's stream (the vector diagram and its name), copying, and its protocol
// page.

#include <algorithm>

#include "graphlib/core/SystemValue.h"
#include "tests/testsys/modules/distance/diagram/DiagramFixture.h"
#include "testsys/modules/distance/FormReportDystanceAC.h"

namespace {

// Checks what leaves a calculated distance diagram: its byte stream, its copy made by Assign and
// its report page. Each test first runs the fixture's Calc, since the stream, the copy and the
// page take the vectors that the calculation left in the diagram. Stream() writes into a new
// ByteWriter on each call, so two diagrams can be compared byte for byte.
Bytes Stream(const TVectDiagramDyst& d) {
    ByteWriter w;
    d.Write(w);
    return w.Take();
}

}  // namespace

TEST_F(DiagramFixture, StreamIsTheVectorDiagramAndTheName) {
    Calc(kFaultBN, kFixedCurrent);
    d.FileName = "Точка 1";
    const Bytes b = Stream(d);
    // The seven characters take seven bytes because code page 1251 uses one byte per character; in
    // UTF-8 the same name takes 12.
    ASSERT_EQ(b.size(), kVectDiagramBlockSize + 4 + 7);
    EXPECT_EQ(b[kVectDiagramBlockSize], 7);  // length, then the name in code page 1251
    EXPECT_EQ(b[kVectDiagramBlockSize + 4], 0xD2);

    TConfigGeneral config2;
    TVectDiagramDyst back(&config2);
    ByteReader r(b);
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.FileName, "Точка 1");
    EXPECT_EQ(back.Model, nullptr);  // the model is stored by the owner
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(back.Phase(k).Value, d.Phase(k).Value) << k;
        EXPECT_EQ(back.Phase(k).Angle, d.Phase(k).Angle) << k;
    }
    // Writing the diagram back also covers the stored fields that are not compared one by one
    // above.
    EXPECT_EQ(Stream(back), b);

    // A stream cut inside the name is a read error.
    ByteReader cut(b.data(), b.size() - 1);
    // The length still announces seven bytes while only six are left, so Read must throw instead
    // of returning a shortened name.
    TVectDiagramDyst other(&config2);
    EXPECT_THROW(other.Read(cut), ReadError);
}

TEST_F(DiagramFixture, AssignCopiesTheDiagramButNotTheModel) {
    Calc(kFaultCA, kFixedVoltage);
    d.FileName = "КЗ";
    TParamDyst otherModel;
    TVectDiagramDyst copy(&config);
    copy.Model = &otherModel;
    copy.Assign(d);
    EXPECT_EQ(copy.Model, &otherModel);
    EXPECT_EQ(copy.FileName, "КЗ");
    EXPECT_EQ(copy.Ua.Value, d.Ua.Value);
    EXPECT_EQ(copy.Ic.Angle, d.Ic.Angle);
    // d's own model holds kFaultCA by now, so this value shows that Assign did not write through
    // the target's Model pointer either.
    EXPECT_EQ(otherModel.FaultType, kFaultABC);
}

TEST_F(DiagramFixture, ReportPage) {
    // The page prints this value, not the magnitude of ZS, which is 2 ohm in the fixture.
    m.FixedZS = 2.5;
    struct Case {
        TFaultType type;
        TFixedParamKind kind;
        bool primary;
        const char* fixed;
    };
    // The order matters: the checks after the loop pick pages 0 and 3 by index. The last row uses
    // a kind that is none of the three known ones, and its text stays empty.
    const Case cases[] = {
        {kFaultAB, kFixedCurrent, false, "I = 2.00 А"},
        {kFaultCN, kFixedVoltage, false, "U = 20.00 В"},
        {kFaultABC, kFixedSourceZ, false, "Z = 2.50 Ом"},
        {kFaultIndependent, kFixedCurrent, true, "I = 2.00 кА"},
        {kFaultAN, 5, false, ""},
    };
    TReportPages pages;
    for (const Case& c : cases) {
        config.Primary = c.primary;
        Calc(c.type, c.kind);
        const std::vector<std::string> comment{"Проверка"};
        d.AddReport(c.primary ? &comment : nullptr, config, pages, "(Дистанционная)");
        auto* p = dynamic_cast<TFormReportDystanceAC*>(pages.back().get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->rlbNameRegim->Text, "\"Векторна діаграма\"");
        EXPECT_EQ(p->rlbNameModul->Text, "(Дистанционная)");
        EXPECT_EQ(p->rbandComent->Enabled, c.primary);
        EXPECT_FALSE(p->rbandDetail1->Enabled);
        EXPECT_EQ(p->rlbTypKZ->Text, GetFaultTypeName(c.type)) << c.type;
        EXPECT_EQ(p->rlbFixParam->Text, c.fixed) << c.type;
        EXPECT_EQ(p->rlbF->Text, "50.00 Гц");
        EXPECT_TRUE(p->rimVectDiagram->Picture);
        ASSERT_NE(p->rtabBinaryInputs, nullptr);
    }
    // Four more calculations have run since this page was added, so it must hold its own texts and
    // not read the diagram later.
    auto* p = dynamic_cast<TFormReportDystanceAC*>(pages[0].get());
    EXPECT_EQ(p->rlbM[0]->Text, "30.55 В");
    EXPECT_EQ(p->rlbM[3]->Text, "2.000 А");
    EXPECT_EQ(p->rlbFi[3]->Text, "-23.13 °");
    EXPECT_EQ(p->rtabZ->Cells[0][TFormReportDystanceAC::colR], "   3.000");
    EXPECT_EQ(p->rtabZ->Cells[0][TFormReportDystanceAC::colZ], "   5.000");
    EXPECT_EQ(p->rtabZ->Cells[0][TFormReportDystanceAC::colZAngle], "  53.130");
    EXPECT_EQ(p->rlbTypKZ->Text, "Двухфазное AB");
    const TPreparedReport prepared = PrepareReports({p});
    ASSERT_FALSE(prepared.Pages.empty());
    const std::vector<std::string> texts = prepared.Pages[0].Texts();
    for (const char* t :
         {"Вид повреждения:", "Двухфазное AB", "Фиксированный параметр:", "I = 2.00 А",
          "Сопротивление повреждения:", "R, Ом", "Z, °", "  53.130", "Бинарные входы:"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Режим:"), texts.end());
    auto* q = dynamic_cast<TFormReportDystanceAC*>(pages[3].get());
    EXPECT_EQ(q->rlbTypKZ->Text, "");
    // The suffix is five bytes long: a space and two Cyrillic letters of two bytes each in UTF-8.
    EXPECT_EQ(q->rlbM[0]->Text.substr(q->rlbM[0]->Text.size() - 5), " кВ");
}

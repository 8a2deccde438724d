// Distance diagrams in the single-regime library: the record of tag 11 (diagram, name, fault
// model) round trips byte for byte, each entry owns its copy of the fault model, and only
// diagrams whose vectors were set freely (fault type 7) count as independent.

#include <gtest/gtest.h>

#include "testsys/modules/distance/DystLibraryEntry.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/settings/Settings.h"

namespace {

class DystLibraryEntry : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        InstallDystLibraryEntries();
        page.SetMaxRange();
        page.Model = &model;
        page.FileName = "Зона 1 AN";
        model.ZTest = {3, 4};
        model.KL = {0.5, 0};
        model.ZS = {0, 2};
        model.SetCurrent = 2;
        model.FaultType = kFaultAN;
        page.CalcVectors();
    }
    void TearDown() override { LibDystEntryKind = nullptr; }

    TConfigGeneral config;
    TParamDyst model;
    TVectDiagramDyst page{&config};
};

}  // namespace

TEST_F(DystLibraryEntry, RecordRoundTripsWithItsOwnFaultModel) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(MakeDystLibraryEntry(page, model, &config));
    model.FaultType = kFaultIndependent;
    lib.Entries.push_back(MakeDystLibraryEntry(page, model, &config));
    model.ZTest = {9, 9};  // the page's model changes; the entries keep their copies
    auto& first = dynamic_cast<TLibVectDiagramDyst&>(*lib.Entries[0]);
    EXPECT_EQ(first.Model, first.OwnModel.get());
    EXPECT_DOUBLE_EQ(first.OwnModel->ZTest.Re, 3);
    EXPECT_FALSE(first.GeneralUse);
    EXPECT_TRUE(dynamic_cast<TVectDiagram&>(*lib.Entries[1]).GeneralUse);
    EXPECT_EQ(RegimKindOf(lib.Entries[0].get()), rkDystDiagram);

    const Bytes saved = lib.SaveToData();
    ByteWriter diagram;
    first.Write(diagram);
    EXPECT_EQ(saved.size(),
              kDataFileHeaderSize + 2 * (4 + diagram.Size() + TParamDyst::kStreamSize));

    TLibRegimsGeneral back;
    ASSERT_TRUE(back.LoadFromData(saved, "/tmp/obj.LRG", &config));
    ASSERT_EQ(back.Entries.size(), 2u);
    EXPECT_EQ(back.SaveToData(), saved);
    auto& read = dynamic_cast<TLibVectDiagramDyst&>(*back.Entries[0]);
    EXPECT_EQ(read.FileName, "Зона 1 AN");
    EXPECT_EQ(read.Model, read.OwnModel.get());
    EXPECT_EQ(read.OwnModel->FaultType, kFaultAN);
    EXPECT_DOUBLE_EQ(read.OwnModel->ZTest.Im, 4);
    EXPECT_DOUBLE_EQ(read.Phase(0).Value, page.Phase(0).Value);
    // GeneralUse follows the fault type on loading, whatever the diagram stream said.
    EXPECT_FALSE(read.GeneralUse);
    EXPECT_TRUE(dynamic_cast<TVectDiagram&>(*back.Entries[1]).GeneralUse);
    EXPECT_EQ(back.FindByName("ЗОНА 1 an", rkDystDiagram), -1);  // Cyrillic is not folded
    EXPECT_EQ(back.FindByName("Зона 1 an", rkDystDiagram), 0);
}

TEST_F(DystLibraryEntry, ACutFaultModelIsADamagedRecord) {
    TLibRegimsGeneral lib;
    lib.Entries.push_back(MakeDystLibraryEntry(page, model, &config));
    const Bytes saved = lib.SaveToData();
    TLibRegimsGeneral back;
    EXPECT_THROW(back.LoadFromData(Bytes(saved.begin(), saved.end() - 10), "/tmp/obj.LRG", &config),
                 ReadError);
    EXPECT_TRUE(back.Entries.empty());
}

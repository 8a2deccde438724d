// The MRZS modules' stand-in window in duzu: a relay's .mrz or .mrl file opens into the whole
// MRZS object and is saved whole (Save, Save As, the close question), under the variant's
// extension; its protocol page is the object's; a damaged file says so and opens a new object.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/programs/app/DuzuProgramFixture.h"
#include "testsys/app/ModuleStub.h"
#include "testsys/modules/mrzs/FormReportMRZC.h"
#include "testsys/modules/mrzs/ObjMRZC.h"

namespace {

using MrzsStandIn = DuzuProgramTest;

/// A relay's object file with settings in every part of it.
Bytes WriteRelayFile(const std::string& path, int variant) {
    TObjMRZC o(variant);
    o.Config.NameStation = "ПС Северная";
    o.EnabledMSZ = o.MSZ1 = true;
    o.Iust1 = 6.5;
    o.VerProg = 0x0501;
    o.SetNameFider("Фидер 7");
    o.ReleOut[2].Functions[4] = true;
    o.TestPlan[3] = false;
    o.TestPlan[9] = true;
    o.FileName = path;
    EXPECT_TRUE(o.SaveToFile());
    return *ReadWholeFile(path);
}

}  // namespace

TEST_F(MrzsStandIn, ARelayFileOpensWholeAndIsSavedWhole) {
    for (TModuleKind kind : {mkMRZC, mkMRZC05L}) {
        const int variant = ModuleInfo(kind).Variant;
        SCOPED_TRACE(variant);
        const std::string ext = variant == kMrzsVariant05L ? ".mrl" : ".mrz";
        const std::string file = dir.File("relay" + ext);
        const Bytes original = WriteRelayFile(file, variant);

        NameObj[size_t(ModuleInfo(kind).NameIndex)] = file;
        form->ModuleCommand(kind);
        TModuleWindow* m = form->Module(kind);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ObjectFileName(), file);
        EXPECT_EQ(m->ModuleConfig()->NameStation, "ПС Северная");
        auto* stub = dynamic_cast<TFormModuleStub*>(m->ModuleWidget());
        ASSERT_NE(stub, nullptr);
        ASSERT_NE(stub->MrzsObject(), nullptr);
        EXPECT_EQ(stub->MrzsObject()->NameFiderText(), "Фидер 7");

        // Save writes the object as it was read, byte for byte.
        form->acSaveObj->trigger();
        EXPECT_EQ(*ReadWholeFile(file), original);
        // Save As gives the variant's extension whatever was typed, and the same bytes.
        fileAnswer = dir.File("copy.dat");
        form->acSaveAsObj->trigger();
        const std::string copy = dir.File("copy" + ext);
        EXPECT_EQ(m->ObjectFileName(), copy);
        ASSERT_TRUE(FileExists(copy));
        EXPECT_EQ(*ReadWholeFile(copy), original);

        // The protocol page is the object's own.
        form->acAddReport->trigger();
        ASSERT_FALSE(form->ReportPages.empty());
        auto* page = dynamic_cast<TFormReportMRZC*>(form->ReportPages.back().get());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IOrgan.Band->Enabled);

        // The close question names the file as the module does.
        messages.Clear();
        ASSERT_TRUE(CloseModule(kind, mrNo));
        EXPECT_EQ(messages.Texts().back(),
                  "Сохранить изменения в объекте: copy" +
                      std::string(variant == kMrzsVariant05L ? ".MRL" : ".MRZ") + "?");
    }
}

TEST_F(MrzsStandIn, ADamagedRelayFileSaysSoAndOpensANewObject) {
    const std::string file = dir.File("broken.mrl");
    Bytes b = WriteRelayFile(file, kMrzsVariant05L);
    b.resize(b.size() / 2);
    WriteFileAtomic(file, b);
    messages.Clear();
    NameObj[12] = file;
    form->ModuleCommand(mkMRZC05L);
    TModuleWindow* m = form->Module(mkMRZC05L);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных МРЗС <broken.mrl>!"});
    EXPECT_EQ(m->ObjectFileName(), "");
    // Nothing was written over the damaged file.
    EXPECT_EQ(ReadWholeFile(file)->size(), b.size());
    ASSERT_TRUE(CloseModule(mkMRZC05L, mrNo));
}

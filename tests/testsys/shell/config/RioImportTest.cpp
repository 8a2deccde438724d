// What the RIO imports of the modules share: the limits of the object file applied to an
// imported configuration, with the values they changed told, and the refusal of a file without
// any block a module reads.

#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/shell/ConfigGeneral.h"
#include "testsys/shell/RioImport.h"
#include "testsys/shell/Settings.h"

TEST(RioImport, ConfigurationLimitedAsTheObjectFileLimitsIt) {
    const struct {
        const char* lines;
        std::vector<std::string> limited;
    } cases[] = {
        {"VMAX-LL 2\n", {"номинальное фазное напряжение: 57.735 → 2 В"}},
        {"IMAX 0\n", {"номинальный ток: 1 → 0 А"}},
        {"VMAX-LL 2\nIMAX 0.5\nINOM 0.4\n", {"номинальное фазное напряжение: 57.735 → 2 В"}},
        {"VNOM 100\nINOM 0.5\n", {}},
    };
    for (const auto& c : cases) {
        TConfigGeneral config;
        config.RangeAC.URange.Default = 57.735026918962575;
        config.RangeAC.IRange.Default = 1;
        for (std::string_view line : SplitLines(c.lines)) {
            const std::string l(line);
            config.ReadRioDeviceParam(ExtractFirstWord(l), l);
        }
        EXPECT_EQ(LimitImportedConfig(config), c.limited) << c.lines;
        EXPECT_LE(config.RangeAC.URange.Default, config.RangeAC.URange.Max) << c.lines;
        EXPECT_LE(config.RangeAC.IRange.Default, config.RangeAC.IRange.Max) << c.lines;
        // What the object file's reader makes of it is what the import left.
        ByteWriter w;
        config.Write(w);
        ByteReader r(w.Data());
        TConfigGeneral again = config;
        again.Read(r, {2, 0});
        ByteWriter w2;
        again.Write(w2);
        EXPECT_EQ(w2.Data(), w.Data()) << c.lines;
    }

    // Primary values with a primary voltage of 0 cannot be: the file's reader turns them off.
    TConfigGeneral primary;
    primary.Primary = true;
    primary.ReadRioDeviceParam("VPRIM-LL", "VPRIM-LL 0");
    EXPECT_EQ(
        LimitImportedConfig(primary),
        std::vector<std::string>{"первичные величины выключены: номинальные значения не больше 0"});
    EXPECT_FALSE(primary.Primary);

    ScriptedMessages messages;
    ShowRioLimits("/d/relay.rio", {});
    EXPECT_TRUE(messages.Texts().empty());
    ShowRioLimits("/d/relay.rio", {"номинальный ток: 1 → 0 А"});
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значения файла <relay.rio> ограничены так, как их "
                                       "ограничивает файл объекта:\nноминальный ток: 1 → 0 А"});
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
}

TEST(RioImport, FileWithoutABlockOfTheModuleIsRefused) {
    TempDir dir;
    WriteFileAtomic(dir.File("device.rio"), std::string("BEGIN\tDEVICE\r\nVNOM 100\r\nEND\r\n"));
    WriteFileAtomic(dir.File("zones.rio"), std::string("BEGIN PROTECTIONDEVICE\nEND\n"));
    WriteFileAtomic(dir.File("text.rio"), std::string("DEVICE 1\nBEGINNER DEVICE\n"));
    const auto refusal = [&](const char* name) {
        return RioFileRefusal(dir.File(name), "Ошибка чтения", {"DEVICE", "SYNCHRO"});
    };
    EXPECT_EQ(refusal("device.rio"), "");
    const std::string none =
        "\nВ файле нет ни одного из блоков RIO, которые читает этот модуль "
        "(DEVICE, SYNCHRO).";
    EXPECT_EQ(refusal("zones.rio"), "Ошибка чтения <zones.rio>!" + none);
    EXPECT_EQ(refusal("text.rio"), "Ошибка чтения <text.rio>!" + none);
    EXPECT_EQ(refusal("none.rio"), "Ошибка чтения <none.rio>!\nФайл не найден.");
}

// What the RIO imports of the modules share: maxima the test set cannot give refused, the
// limits of the object file applied to an imported configuration, with what they changed told,
// and the refusal of a file without any block a module reads.

#include <gtest/gtest.h>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/config/RioImport.h"
#include "testsys/shell/settings/Settings.h"

namespace {

/// The DEVICE lines into `config` as an import hands them over, then the shared limiting step.
TRioLimits ImportDeviceLines(TConfigGeneral& config, const char* lines) {
    TRioMaxima maxima(config);
    size_t number = 0;
    for (std::string_view line : SplitLines(lines)) {
        const std::string l(line);
        maxima.DeviceLine(config, ExtractFirstWord(l), l, ++number);
    }
    return LimitImportedConfig(config, maxima);
}

}  // namespace

TEST(RioImport, MaximaTheTestSetCannotGiveAreRefusedAndTheOwnKept) {
    // The module's own maxima (20 V, 10 A) stay where the file's are refused, and a nominal
    // value is limited only by a maximum that stands.
    const struct {
        const char* lines;
        double uMax, iMax, uNom, iNom;
        std::vector<std::string> refused, limited;
    } cases[] = {
        {"IMAX 0\nINOM 5\n",
         20,
         10,
         2,
         5,
         {"строка 1 блока DEVICE \"IMAX 0\": максимальный ток не может быть 0 или меньше; "
          "остаётся 10 А"},
         {}},
        {"VMAX-LL -1\nIMAX 26\n",
         20,
         10,
         2,
         1,
         {"строка 1 блока DEVICE \"VMAX-LL -1\": максимальное напряжение не может быть 0 или "
          "меньше; остаётся 20 В",
          "строка 2 блока DEVICE \"IMAX 26\": максимальный ток больше, чем даёт испытательная "
          "установка (25 А); остаётся 10 А"},
         {}},
        // The last line of a kind counts.
        {"IMAX 0\nIMAX 0.5\n", 20, 0.5, 2, 0.5, {}, {"номинальный ток: 1 → 0.5 А"}},
        {"IMAX 4\nIMAX 0\nINOM 12\n",
         20,
         10,
         2,
         10,
         {"строка 2 блока DEVICE \"IMAX 0\": максимальный ток не может быть 0 или меньше; "
          "остаётся 10 А"},
         {"номинальный ток: 12 → 10 А"}},
        {"VMAX-LL 125\nIMAX 25\n", 125, 25, 2, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TConfigGeneral config;
        config.RangeAC.URange = {2, 0, 20, 1};
        config.RangeAC.IRange = {1, 0, 10, 0.1};
        const TRioLimits limits = ImportDeviceLines(config, c.lines);
        EXPECT_EQ(limits.Refused, c.refused);
        EXPECT_EQ(limits.Limited, c.limited);
        EXPECT_EQ(config.RangeAC.URange.Max, c.uMax);
        EXPECT_EQ(config.RangeAC.IRange.Max, c.iMax);
        EXPECT_EQ(config.RangeAC.URange.Default, c.uNom);
        EXPECT_EQ(config.RangeAC.IRange.Default, c.iNom);
    }

    // A maximum of another dialect's line is judged the same way.
    TConfigGeneral config;
    TRioMaxima maxima(config);
    maxima.Note(true, 0, "PROTECTIONDEVICE", 7, "\tMAX 0, 0.000 ");
    config.RangeAC.URange.Max = 0;
    EXPECT_EQ(LimitImportedConfig(config, maxima).Refused,
              std::vector<std::string>{"строка 7 блока PROTECTIONDEVICE \"MAX 0, 0.000\": "
                                       "максимальное напряжение не может быть 0 или меньше; "
                                       "остаётся 125 В"});
    EXPECT_EQ(config.RangeAC.URange.Max, 125);
}

TEST(RioImport, ConfigurationLimitedAsTheObjectFileLimitsIt) {
    const struct {
        const char* lines;
        std::vector<std::string> limited;
    } cases[] = {
        {"VMAX-LL 2\n", {"номинальное фазное напряжение: 57.735 → 2 В"}},
        {"VMAX-LL 2\nIMAX 0.5\nINOM 0.4\n", {"номинальное фазное напряжение: 57.735 → 2 В"}},
        {"VNOM 100\nINOM 0.5\n", {}},
    };
    for (const auto& c : cases) {
        TConfigGeneral config;
        config.RangeAC.URange.Default = 57.735026918962575;
        config.RangeAC.IRange.Default = 1;
        EXPECT_EQ(ImportDeviceLines(config, c.lines).Limited, c.limited) << c.lines;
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
    EXPECT_EQ(
        ImportDeviceLines(primary, "VPRIM-LL 0").Limited,
        std::vector<std::string>{"первичные величины выключены: номинальные значения не больше 0"});
    EXPECT_FALSE(primary.Primary);

    ScriptedMessages messages;
    ShowRioLimits("/d/relay.rio", {});
    EXPECT_TRUE(messages.Texts().empty());
    ShowRioLimits("/d/relay.rio", {.Limited = {"номинальный ток: 1 → 0.5 А"}});
    ShowRioLimits("/d/relay.rio", {.Refused = {"строка 1 блока DEVICE \"IMAX 0\": …"},
                                   .Limited = {"номинальный ток: 1 → 0.5 А"}});
    // What the readers replaced comes first, in the same box.
    ShowRioLimits("/d/relay.rio", {.Replaced = {"строка 4: TINDEX -0.1 → 1"},
                                   .Refused = {"строка 1 блока DEVICE \"IMAX 0\": …"},
                                   .Limited = {"номинальный ток: 1 → 0.5 А"}});
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  "Значения файла <relay.rio> ограничены так, как их ограничивает файл "
                  "объекта:\nноминальный ток: 1 → 0.5 А",
                  "Значения файла <relay.rio> не приняты:\nстрока 1 блока DEVICE \"IMAX 0\": …\n"
                  "Значения ограничены так, как их ограничивает файл объекта:\nноминальный ток: "
                  "1 → 0.5 А",
                  "Значения файла <relay.rio> заменены или отброшены:\nстрока 4: TINDEX -0.1 → 1\n"
                  "Не приняты:\nстрока 1 блока DEVICE \"IMAX 0\": …\n"
                  "Значения ограничены так, как их ограничивает файл объекта:\nноминальный ток: "
                  "1 → 0.5 А"}));
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
}

TEST(RioImport, DeviceValuesOutOfTheirRangesAreNotedWithTheValueTaken) {
    TConfigGeneral config;
    TRioReplacements replaced;
    TRioMaxima maxima(config, &replaced);
    size_t number = 0;
    for (std::string_view line :
         SplitLines("PHASES 1\nVNOM 400\nINOM -1\nFNOM 0\nIPRIM -5\nDEBOUNCETIME -0.01\n"
                    "VNOM 100\nPHASES 2\nIMAX 30\n")) {
        const std::string l(line);
        replaced.At(++number, l);
        maxima.DeviceLine(config, ExtractFirstWord(l), l, number);
    }
    const TRioLimits limits = LimitImportedConfig(config, maxima);
    EXPECT_EQ(limits.Replaced, (std::vector<std::string>{
                                   "строка 1: PHASES 1 → 3",
                                   "строка 2: VNOM 400 → 125",  // line to line, as the file
                                   "строка 3: INOM -1 → 25",
                                   "строка 4: FNOM 0 → 50",
                                   "строка 5: IPRIM -5 → 1000",
                                   "строка 6: DEBOUNCETIME -0.01 → 0",
                               }));
    // A maximum is judged once, by the limiting step.
    EXPECT_EQ(limits.Refused.size(), 1u);
    EXPECT_EQ(config.Phases, 2);
    EXPECT_EQ(config.FreqNom, 50);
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

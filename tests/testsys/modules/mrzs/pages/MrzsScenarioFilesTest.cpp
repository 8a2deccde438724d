// The scenario's text files: the settings file of a variant, the object list, the comment file
// name and the protocol's comment lines.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/TempDir.h"
#include "testsys/modules/mrzs/MrzsScenarioFiles.h"

// A line that does not parse ends the reading, and the fields from there on keep the values they
// had before the call. With "x" as the port line the 9600 below it is not taken either, so the
// result is port 2 at 115200. Blanks around a number do no harm: " 3 " gives port 3.
TEST(MrzsScenarioFiles, SettingsFileLinesInOrderUntilOneDoesNotParse) {
    struct Case {
        const char* text;
        TMrzsScenarioSettings expected;
    };
    const TMrzsScenarioSettings opening{"noname.lfm", 2, 115200};
    const Case cases[] = {
        {"D:\\lists\\a.lfm\r\n5\r\n9600\r\n", {"D:\\lists\\a.lfm", 5, 9600}},
        {"a.lfm\n7\n", {"a.lfm", 7, 115200}},  // two lines keep the opening speed
        {"a.lfm\nx\n9600\n", {"a.lfm", 2, 115200}},
        {"a.lfm\n 3 \nfast\n", {"a.lfm", 3, 115200}},
        {"", opening},
    };
    for (const Case& c : cases) {
        // The parser overwrites just the fields it could read, so a case must start from a fresh
        // copy or it would inherit the values of the one before.
        TMrzsScenarioSettings s = opening;
        ParseMrzsSettings(c.text, s);
        EXPECT_EQ(s.ListFile, c.expected.ListFile) << c.text;
        EXPECT_EQ(s.PortNumber, c.expected.PortNumber) << c.text;
        EXPECT_EQ(s.PortSpeed, c.expected.PortSpeed) << c.text;
    }
    // The name goes in as UTF-8 and comes out in code page 1251. The last line ends in CR LF too.
    EXPECT_EQ(FormatMrzsSettings({"Списки/a.lfm", 3, 57600}),
              ToCp1251("Списки/a.lfm") + "\r\n3\r\n57600\r\n");
}

TEST(MrzsScenarioFiles, ListsCommentsAndTheirFiles) {
    // Blank lines name no object: the scenario would test a default object for them.
    EXPECT_EQ(ParseMrzsObjectList("a.mrz\r\n\r\n  \r\n\t\nb.mrz\n\n"),
              (std::vector<std::string>{"a.mrz", "b.mrz"}));
    // Spaces in a line that is not blank belong to the file name and are kept, the leading and
    // trailing ones included.
    EXPECT_EQ(ParseMrzsObjectList(" a b.mrz \n"), std::vector<std::string>{" a b.mrz "});
    // Protocol lines are fitted to 68 characters, counted as characters and not as UTF-8 bytes:
    // "Фидер 10" is 8 characters in 13 bytes and gets 60 spaces.
    const std::vector<std::string> fitted = MrzsProtocolComment({std::string(70, 'x'), "Фидер 10"});
    EXPECT_EQ(fitted[0], std::string(68, 'x'));
    EXPECT_EQ(fitted[1], "Фидер 10" + std::string(60, ' '));

    TempDir dir;
    const std::vector<std::string> list = {dir.File("ф1.mrl"), dir.File("b.mrl")};
    ASSERT_TRUE(WriteMrzsObjectList(dir.File("l.lml"), list));
    EXPECT_EQ(ReadMrzsObjectList(dir.File("l.lml")), list);
    EXPECT_FALSE(WriteMrzsObjectList("   ", list));  // no name: nothing written
    EXPECT_TRUE(ReadMrzsObjectList(dir.File("missing.lml")).empty());
    // Must come before the write below: an object without a comment file gives no value, which a
    // caller can tell from an empty comment.
    EXPECT_FALSE(ReadMrzsComment(list[0]).has_value());
    ASSERT_TRUE(WriteMrzsComment(list[0], {"Строка 1", "Строка 2"}));
    EXPECT_EQ(*ReadMrzsComment(list[0]), (std::vector<std::string>{"Строка 1", "Строка 2"}));
}

TEST(MrzsScenarioFiles, EachObjectHasItsOwnCommentAndOlderSharedOnesAreStillRead) {
    // The own name is the whole object name plus ".cmm", so a.mrz and a.mrl stay apart. The shared
    // name drops the extension and adds "cmm" without a dot, so both meet in one file.
    EXPECT_EQ(MrzsCommentFileName("C:/obj/a.mrz"), "C:/obj/a.mrz.cmm");
    EXPECT_EQ(MrzsCommentFileName("C:/obj/a"), "C:/obj/a.cmm");
    EXPECT_EQ(MrzsSharedCommentFileName("C:/obj/a.mrl"), "C:/obj/acmm");

    TempDir dir;
    const std::string mrz = dir.File("a.mrz"), mrl = dir.File("a.mrl"), bare = dir.File("a");
    // A comment stored the older way serves every object that shares it, empty lines kept.
    WriteFileAtomic(dir.File("acmm"), ToCp1251("Фидер\r\n\r\nстарый\r\n"));
    for (const std::string& object : {mrz, mrl, bare})
        EXPECT_EQ(*ReadMrzsComment(object), (std::vector<std::string>{"Фидер", "", "старый"}));
    // Once an object has its own file, that one wins over the shared file, which is left as it
    // was: the object without an extension still reads "Фидер".
    ASSERT_TRUE(WriteMrzsComment(mrz, {"Комментарий a.mrz"}));
    ASSERT_TRUE(WriteMrzsComment(mrl, {"Комментарий a.mrl"}));
    EXPECT_EQ(*ReadMrzsComment(mrz), std::vector<std::string>{"Комментарий a.mrz"});
    EXPECT_EQ(*ReadMrzsComment(mrl), std::vector<std::string>{"Комментарий a.mrl"});
    EXPECT_EQ(ReadMrzsComment(bare)->front(), "Фидер");
    EXPECT_FALSE(ReadMrzsComment(dir.File("b.mrz")).has_value());
}

TEST(MrzsScenarioFiles, EveryWriteThatFailsSaysWhichFileAndWhy) {
    TempDir dir;
    ScriptedMessages messages;
    const std::string missing = dir.File("no/such/folder/");
    EXPECT_FALSE(WriteMrzsComment(missing + "x.mrl", {"a"}));
    EXPECT_FALSE(WriteMrzsSettingsFile(missing + "MRZS_05L.ini", {"a.lml", 1, 9600}));
    EXPECT_FALSE(WriteMrzsObjectList(missing + "a.lml", {"x.mrl"}));
    // A read-only settings file keeps what it held.
    const std::string ini = dir.File("MRZS_05M.ini");
    WriteFileAtomic(ini, std::string("old.lfm\r\n2\r\n9600\r\n"));
    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
    EXPECT_FALSE(WriteMrzsSettingsFile(ini, {"new.lfm", 3, 115200}));
    // The texts are compared in the order of the four writes above, and they name the file without
    // its folder.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Ошибка записи файла <x.mrl.cmm>!\nПапка не найдена.",
                                        "Ошибка записи файла <MRZS_05L.ini>!\nПапка не найдена.",
                                        "Ошибка записи файла <a.lml>!\nПапка не найдена.",
                                        "Ошибка записи файла <MRZS_05M.ini>!\nФайл только для "
                                        "чтения."}));
    for (const auto& m : messages.All()) EXPECT_EQ(m.kind, MsgKind::Error);
    TMrzsScenarioSettings kept;
    ASSERT_TRUE(ReadMrzsSettingsFile(ini, kept));
    EXPECT_EQ(kept.ListFile, "old.lfm");
}

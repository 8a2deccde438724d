/*
 * Checks conversion between UTF-8 and two single-byte Cyrillic code pages, both ways, and what
 * becomes of input without a counterpart.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

TEST(CodePage, EveryByteRoundTrips) {
    for (CodePage cp : {CodePage::Cp1251, CodePage::Cp866}) {
        std::string all;
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        // This includes 0x98, which code page 1251 leaves unassigned: it too must survive the
        // round trip.
        EXPECT_EQ(EncodeCodePage(DecodeCodePage(all, cp), cp), all);
    }
}

TEST(CodePage, CyrillicLetters) {
    EXPECT_EQ(ToCp1251("Ошибка"), "\xCE\xF8\xE8\xE1\xEA\xE0");
    EXPECT_EQ(FromCp1251("\xA8\xB8\xB9"), "Ёё№");
    EXPECT_EQ(ToCp866("Привет"), "\x8F\xE0\xA8\xA2\xA5\xE2");
    EXPECT_EQ(FromCp866("\xF0\xF1"), "Ёё");
    // Ukrainian letters of code page 1251.
    EXPECT_EQ(ToCp1251("ІіЇїЄєҐґ"), "\xB2\xB3\xAF\xBF\xAA\xBA\xA5\xB4");
}

TEST(CodePage, UnmappableAndInvalidBecomeQuestionMarks) {
    // The literal is split because "\xACb" would be read as one hex escape.
    EXPECT_EQ(ToCp1251("a\xE2\x82\xAC"
                       "b"),
              "a\x88"
              "b");                            // the euro sign exists in 1251
    EXPECT_EQ(ToCp1251("\xE4\xB8\xAD"), "?");  // a Chinese character does not
    EXPECT_EQ(ToCp1251("\xFF\xFE"), "??");     // not UTF-8 at all
    EXPECT_EQ(ToCp866("€"), "?");
}

TEST(CodePage, Utf8Length) {
    EXPECT_EQ(Utf8Length("Ab"), 2u);
    // Characters are counted, not bytes: these four letters take eight.
    EXPECT_EQ(Utf8Length("Щука"), 4u);
}

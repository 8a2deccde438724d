/*
 * Checks the loading of vector fonts in the .CHR layout and the drawing of text with them.
 * MakeFont assembles a small font file in memory, and TestFont loads one whose strokes and widths
 * give coordinates that can be worked out by hand. A TCHRText takes a pointer to its font, so the
 * font is declared first and outlives the text. The text is drawn into a RecordingCanvas, and
 * LinesOf reduces the recording to pairs of line ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/CHRText.h"
#include "platform/CodePage.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/TempDir.h"

using Kind = RecordingCanvas::OpKind;

namespace {

// One character for MakeFont, in font units. The width is how far the next character moves on and
// need not match the strokes.
struct Glyph {
    uint8_t width;
    std::vector<TCHRStroke> strokes;
};

// A font file in the .CHR layout with the given characters from `first` on.
Bytes MakeFont(uint8_t first, const std::vector<Glyph>& glyphs, int8_t top = 10,
               int8_t descender = -3) {
    const size_t n = glyphs.size();
    Bytes strokes;
    std::vector<uint16_t> offsets;
    for (const auto& g : glyphs) {
        // Offsets count from the start of the stroke data, not of the file: in TestFont 'A' takes
        // four strokes of 2 bytes plus a 2-byte end mark, so 'B' starts at 10 and 'C' at 16.
        offsets.push_back(static_cast<uint16_t>(strokes.size()));
        for (const auto& s : g.strokes) {
            // Coordinates are cut to 7 bits, so they must lie in -64 to 63; -3 becomes 0x7D. The
            // first byte of a stroke has its top bit set, which keeps it distinct from the two
            // zero bytes of the end mark.
            strokes.push_back(static_cast<uint8_t>(0x80 | (s.X & 0x7F)));
            strokes.push_back(static_cast<uint8_t>((s.Draw ? 0x80 : 0) | (s.Y & 0x7F)));
        }
        strokes.push_back(0);
        strokes.push_back(0);
    }
    Bytes f(128, ' ');
    // Counted from byte 128, where the header starts: 16 header bytes, then 2 bytes of offset and
    // 1 of width per character. With one character the strokes begin at 128 + 19 = 147.
    const uint16_t strokeOffset = static_cast<uint16_t>(16 + 3 * n);
    const uint8_t head[16] = {'+',
                              uint8_t(n),
                              0,
                              0,
                              first,
                              uint8_t(strokeOffset),
                              uint8_t(strokeOffset >> 8),
                              0,
                              uint8_t(top),
                              0,
                              uint8_t(descender),
                              0,
                              0,
                              0,
                              0,
                              0};
    f.insert(f.end(), head, head + 16);
    for (uint16_t o : offsets) {
        f.push_back(uint8_t(o));
        f.push_back(uint8_t(o >> 8));
    }
    for (const auto& g : glyphs) f.push_back(g.width);
    f.insert(f.end(), strokes.begin(), strokes.end());
    return f;
}

// 'A': a move to (0, 0), a line to (4, 0), a move to (0, 2), a line to (0, -3); 'B' a dot; 'C' a
// vertical bar. Widths 6, 3, 9.
TCHRFont TestFont() {
    TCHRFont font;
    const bool ok = font.LoadFromBytes(
        MakeFont('A', {{6, {{0, 0, false}, {4, 0, true}, {0, 2, false}, {0, -3, true}}},
                       {3, {{1, 1, false}, {2, 1, true}}},
                       {9, {{0, 0, false}, {0, 10, true}}}}));
    // A function that returns a value cannot use ASSERT_TRUE, so a failed load is reported here
    // and the test goes on.
    EXPECT_TRUE(ok);
    return font;
}

std::vector<std::vector<TPoint>> LinesOf(const RecordingCanvas& c) {
    std::vector<std::vector<TPoint>> out;
    for (const auto& op : c.OpsOf(Kind::Line)) out.push_back(op.points);
    return out;
}

}  // namespace

TEST(CHRFont, ReadsHeaderTablesAndStrokes) {
    const TCHRFont font = TestFont();
    EXPECT_TRUE(font.Loaded);
    EXPECT_EQ(font.FirstChar, 'A');
    EXPECT_EQ(font.CharCount, 3);
    EXPECT_EQ(font.Top, 10);
    EXPECT_EQ(font.Descender, -3);
    EXPECT_EQ(font.CharWidth('C'), 9);
    EXPECT_EQ(font.CharWidth('D'), 0);
    EXPECT_EQ(font.CharWidth('@'), 0);
    const auto a = font.CharStrokes('A');
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[3].X, 0);
    EXPECT_EQ(a[3].Y, -3);  // signed 7-bit
    EXPECT_TRUE(a[3].Draw);
    EXPECT_FALSE(a[2].Draw);
}

TEST(CHRFont, DamagedFilesAreRejectedOrStayInBounds) {
    Bytes good = MakeFont('A', {{5, {{1, 1, false}, {2, 2, true}}}});
    TCHRFont font;
    // Each cut ends before the strokes at byte 147: no data at all, inside the leading 128 bytes,
    // inside the header, in the middle of the offset table and just before the width.
    for (size_t cut : {size_t(0), size_t(100), size_t(143), size_t(145), size_t(146)}) {
        EXPECT_FALSE(font.LoadFromBytes(Bytes(good.begin(), good.begin() + cut))) << cut;
        EXPECT_FALSE(font.Loaded);
    }
    // A stroke offset past the end of the file.
    Bytes bad = good;
    // Byte 134 is the high byte of the stroke offset, which becomes 0x7F13 in a file of 153 bytes.
    bad[134] = 0x7F;
    EXPECT_FALSE(font.LoadFromBytes(bad));
    // A character offset past the stroke data, and stroke data without an end mark.
    bad = good;
    // Byte 144 is the low byte of the first character's offset. Its strokes would start at 147 +
    // 240 = 387, past the end, yet the file still loads and that character is merely empty.
    bad[144] = 0xF0;
    ASSERT_TRUE(font.LoadFromBytes(bad));
    EXPECT_TRUE(font.CharStrokes('A').empty());
    bad = Bytes(good.begin(), good.end() - 2);
    // 0x83 has the top bit of a stroke but no second byte follows, so reading has to stop after
    // the two whole strokes.
    bad.push_back(0x83);  // an odd byte at the end
    ASSERT_TRUE(font.LoadFromBytes(bad));
    EXPECT_EQ(font.CharStrokes('A').size(), 2u);
}

TEST(CHRFont, FileMessages) {
    // Declared before the fonts, as their constructors report failures while they run and nothing
    // passes them this object.
    ScriptedMessages messages;
    TempDir dir;
    const std::string missing = dir.File("small.chr");
    TCHRFont font(missing);
    EXPECT_FALSE(font.Loaded);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.All()[0].text, "Not found file\xC2\xA0 <" + missing + ">!");
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Information);

    WriteFileAtomic(missing, std::string("short"));
    TCHRFont broken(missing);
    EXPECT_FALSE(broken.Loaded);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.All()[1].kind, MsgKind::Error);
    EXPECT_EQ(messages.All()[1].text, "Неверный формат файла векторного шрифта <" + missing + ">!");

    // A folder in the font's place cannot be read as a file.
    const std::string folder = dir.File("folder.chr");
    std::filesystem::create_directory(folder);
    TCHRFont unreadable(folder);
    EXPECT_FALSE(unreadable.Loaded);
    ASSERT_EQ(messages.Count(), 3u);
    EXPECT_EQ(messages.All()[2].kind, MsgKind::Error);
    EXPECT_EQ(messages.All()[2].text, "Ошибка чтения файла <" + folder + ">!");

    TCHRText text(&font);
    text.SetText("ABC");
    text.SetPosition({0, 0});
    EXPECT_EQ(text.GetTextWidth(), 0);
    EXPECT_EQ(text.GetTextHeight(), 0);
    RecordingCanvas c;
    text.Draw(c, IdentityTransform());
    EXPECT_TRUE(c.Ops().empty());
}

TEST(CHRFont, ShippedFontCoversCodePage866Letters) {
    ScriptedMessages messages;
    const TCHRFont font(ExecutableFolder() + "small.chr");
    ASSERT_TRUE(font.Loaded) << "small.chr is copied beside the binaries by the build";
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_GT(font.Top, 0);
    EXPECT_LT(font.Descender, 0);
    const std::string letters =
        "ABCXYZabcxyz0123456789.,:;!?()+-*/=<>%"
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюяЄєЇїЎў°";
    // Going by code points matters since a Cyrillic letter takes two bytes in UTF-8. The code is
    // asserted non-negative before the cast, which would turn -1 into 255.
    for (char32_t ch : Utf8ToUtf32(letters)) {
        const int code = UnicodeToCodePage(ch, CodePage::Cp866);
        ASSERT_GE(code, 0);
        EXPECT_GT(font.CharWidth(uint8_t(code)), 0) << Utf32ToUtf8(std::u32string(1, ch));
        EXPECT_GE(font.CharStrokes(uint8_t(code)).size(), 2u) << Utf32ToUtf8(std::u32string(1, ch));
    }
    EXPECT_GT(font.CharWidth(' '), 0);
    EXPECT_TRUE(font.CharStrokes(' ').empty());
}

TEST(CHRText, DefaultsAndMeasuresOfTwoLines) {
    const TCHRFont font = TestFont();
    TCHRText t(&font);
    EXPECT_EQ(t.Angle, 0);
    EXPECT_EQ(t.ScaleX, 1.0);
    EXPECT_EQ(t.ScaleY, 1.0);
    EXPECT_EQ(t.LineGap, 2);
    EXPECT_TRUE(t.Text.empty());
    t.SetText("A~BC");
    t.SetAngleScale(0, 1.5, 2);
    // A tilde starts a new line. The gap of 2 counts once, between the lines, and is scaled with
    // them: (26 + 2) * 2 = 56.
    EXPECT_DOUBLE_EQ(t.GetTextHeight(), (2 * (10 - -3) + 2) * 2.0);
    EXPECT_DOUBLE_EQ(t.GetTextWidth(), (3 + 9) * 1.5);  // 'BC' is wider than 'A'
    t.SetText("CA~B");
    EXPECT_DOUBLE_EQ(t.GetTextWidth(), 15 * 1.5);
    EXPECT_DOUBLE_EQ(t.GetTextHeight(), 2 * (2 * 13 + 2));
    t.SetText("A");
    EXPECT_DOUBLE_EQ(t.GetTextHeight(), 13 * 2.0);
}

TEST(CHRText, DrawsStrokesFromTheBaselineWithPixelsAtMoves) {
    const TCHRFont font = TestFont();
    TCHRText t(&font);
    t.SetText("AB");
    t.SetPosition({100, 50});
    t.Pen = MakeDrawPen(clRed, 1, PenStyle::Solid);
    RecordingCanvas c;
    t.Draw(c, IdentityTransform());
    // Font y grows upwards, the world's downwards.
    EXPECT_EQ(LinesOf(c),
              (std::vector<std::vector<TPoint>>{
                  {{100, 50}, {104, 50}}, {{100, 48}, {100, 53}}, {{107, 49}, {108, 49}}}));
    // The end of the first stroke of 'A' is set before the move to its second stroke.
    const auto pixels = c.OpsOf(Kind::Pixel);
    // A pixel is set where a move follows a drawn line within one character. 'A' has one such
    // place; its last line ends the character, and 'B' has no move after its line.
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0].points[0], (TPoint{104, 50}));
    EXPECT_EQ(pixels[0].color, clRed);
    EXPECT_EQ(c.OpsOf(Kind::Line)[0].pen.color, clRed);
}

TEST(CHRText, LinesStackUpwardsFromTheAnchor) {
    const TCHRFont font = TestFont();
    TCHRText t(&font);
    t.SetText("C~C");
    t.SetPosition({0, 100});
    RecordingCanvas c;
    t.Draw(c, IdentityTransform());
    // One line takes top, descender and gap, 15 in all. The last line stands on the anchor at 100
    // and the first one at 85.
    const int pitch = 10 + 3 + 2;
    EXPECT_EQ(LinesOf(c), (std::vector<std::vector<TPoint>>{{{0, 100 - pitch}, {0, 90 - pitch}},
                                                            {{0, 100}, {0, 90}}}));
}

TEST(CHRText, CharactersOutsideTheFontNeitherDrawNorAdvance) {
    const TCHRFont font = TestFont();
    TCHRText t(&font);
    t.SetText("@CDZC");  // '@' below the first character, 'D' and 'Z' past the last
    t.SetPosition({0, 0});
    RecordingCanvas c;
    t.Draw(c, IdentityTransform());
    EXPECT_EQ(LinesOf(c),
              (std::vector<std::vector<TPoint>>{{{0, 0}, {0, -10}}, {{9, 0}, {9, -10}}}));
}

TEST(CHRText, SpaceAsFirstCharacterAdvancesByItsWidth) {
    TCHRFont font;
    ASSERT_TRUE(font.LoadFromBytes(MakeFont(' ', {{5, {}}, {3, {{0, 0, false}, {0, 1, true}}}})));
    TCHRText t(&font);
    t.SetText(" !");
    t.SetPosition({0, 0});
    RecordingCanvas c;
    t.Draw(c, IdentityTransform());
    EXPECT_EQ(LinesOf(c), (std::vector<std::vector<TPoint>>{{{5, 0}, {5, -1}}}));
}

TEST(CHRText, ScaleXWidensWithoutChangingHeights) {
    const TCHRFont font = TestFont();
    TCHRText t(&font);
    t.SetText("AC");
    t.SetPosition({0, 0});
    t.SetAngleScale(0, 2, 1);
    RecordingCanvas c;
    t.Draw(c, IdentityTransform());
    // The scale applies to the advance too: 'C' starts at 6 * 2 = 12.
    EXPECT_EQ(LinesOf(c), (std::vector<std::vector<TPoint>>{
                              {{0, 0}, {8, 0}}, {{0, -2}, {0, 3}}, {{12, 0}, {12, -10}}}));
    EXPECT_EQ(t.GetTextWidth(), 30);
    EXPECT_EQ(t.GetTextHeight(), 13);
}

TEST(CHRText, AngleTurnsAboutTheAnchorAndTransformApplies) {
    const TCHRFont font = TestFont();
    TCHRText t(&font);
    t.SetText("AC");
    t.SetPosition({10, 20});
    t.SetAngleScale(90, 1, 1);
    RecordingCanvas c;
    // The turn happens in world units, before the transform. The end of the first line, 4 to the
    // right of (10, 20), turns to (10, 16) and then becomes (10 * 10 + 1000, 16 * 10 + 2000) =
    // (1100, 2160).
    t.Draw(c, MakeDrawTransform(1000, 2000, 10, 10));
    // Turned by -90 degrees on the y-down world: the text runs upwards from its anchor.
    EXPECT_EQ(LinesOf(c), (std::vector<std::vector<TPoint>>{{{1100, 2200}, {1100, 2160}},
                                                            {{1080, 2200}, {1130, 2200}},
                                                            {{1100, 2140}, {1000, 2140}}}));
}

TEST(CHRText, CyrillicTextIsDrawnInCodePage866) {
    TCHRFont font;
    // Code 0x81 is 'Б' in code page 866.
    ASSERT_TRUE(font.LoadFromBytes(
        MakeFont(0x80, {{4, {{0, 0, false}, {1, 0, true}}}, {7, {{0, 0, false}, {0, 5, true}}}})));
    TCHRText t(&font);
    t.SetText("ББ?");
    t.SetPosition({0, 0});
    // Two letters of width 7; '?' lies below the first code 0x80 and adds nothing. The letter's
    // UTF-8 bytes, 0xD0 and 0x91, are outside this font, so unconverted text would measure 0.
    EXPECT_EQ(t.GetTextWidth(), 14);
    RecordingCanvas c;
    t.Draw(c, IdentityTransform());
    EXPECT_EQ(LinesOf(c), (std::vector<std::vector<TPoint>>{{{0, 0}, {0, -5}}, {{7, 0}, {7, -5}}}));
}

TEST(CHRText, NothingWhenHiddenEmptyOrWithoutPoint) {
    const TCHRFont font = TestFont();
    TCHRText t(&font);
    // One canvas serves all four cases, empty text, hidden text, no position and no font, and has
    // to stay empty throughout.
    RecordingCanvas c;
    t.SetPosition({0, 0});
    t.Draw(c, IdentityTransform());  // empty text
    t.SetText("A");
    t.Visible = false;
    t.Draw(c, IdentityTransform());
    TCHRText noPoint(&font);
    noPoint.SetText("A");
    noPoint.Draw(c, IdentityTransform());
    TCHRText noFont(nullptr);
    noFont.SetText("A");
    noFont.SetPosition({0, 0});
    noFont.Draw(c, IdentityTransform());
    EXPECT_TRUE(c.Ops().empty());
}

// The harmonic library and its .HAR file: layout and round trips byte for byte, the empty
// library deleting its file, foreign and damaged files, lookups, and the signal preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/RecordingCanvas.h"
#include "tests/support/TempDir.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/shell/settings/Settings.h"

namespace {

std::unique_ptr<TListHarmonic> Signal(const std::string& name, std::vector<THarmonic> components) {
    auto s = std::make_unique<TListHarmonic>();
    s->Name = name;
    s->Components = std::move(components);
    return s;
}

/// Two signals: a fundamental with a decaying third harmonic, and a sub-harmonic.
void Fill(TLibHarmonics& lib) {
    lib.Signals.push_back(Signal("Бросок тока", {{1, 100, 0, 0}, {3, 33.3, 90, 12.5}}));
    lib.Signals.push_back(Signal("sub", {{0.5, 40, -30, 0}}));
}

}  // namespace

TEST(HarmonicLibraryFile, LayoutAndRoundTripByteForByte) {
    TempDir dir;
    const std::string path = HarmonicLibraryFile(dir.File("object.gnr"));
    EXPECT_EQ(path, dir.File("object.HAR"));
    TLibHarmonics lib;
    Fill(lib);
    lib.SaveToFile(path);
    const Bytes file = *ReadWholeFile(path);
    // Header, count, name (11 cp1251 bytes), 2 components, name (3), 1 component.
    ASSERT_EQ(file.size(), 131 + 4 + (4 + 11 + 4 + 64) + (4 + 3 + 4 + 32));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "HAR");
    EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 8), "V1.2");
    EXPECT_EQ(std::string(file.begin() + 11, file.begin() + 35), "List of harmonic signals");
    int32_t count = 0;
    std::memcpy(&count, &file[131], 4);
    EXPECT_EQ(count, 2);
    double k = 0;
    std::memcpy(&k, &file[131 + 4 + 4 + 11 + 4 + 32 + 24], 8);
    EXPECT_DOUBLE_EQ(k, 12.5);

    TLibHarmonics back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.Signals.size(), 2u);
    EXPECT_EQ(back.Signals[0]->Name, "Бросок тока");
    EXPECT_EQ(back.Signals[1]->Components, (std::vector<THarmonic>{{0.5, 40, -30, 0}}));
    EXPECT_EQ(back.SaveToData(), file);

    // Loading appends to what the library holds.
    back.LoadFromFile(path);
    EXPECT_EQ(back.Signals.size(), 4u);
}

TEST(HarmonicLibraryFile, AnEmptyLibraryDeletesItsFile) {
    TempDir dir;
    const std::string path = dir.File("x.HAR");
    TLibHarmonics lib;
    Fill(lib);
    lib.SaveToFile(path);
    ASSERT_TRUE(FileExists(path));
    lib.Clear();
    lib.SaveToFile(path);
    EXPECT_FALSE(FileExists(path));
    lib.SaveToFile(path);  // nothing to delete, nothing made
    EXPECT_FALSE(FileExists(path));
    Fill(lib);
    EXPECT_THROW(lib.SaveToFile(dir.File("missing/folder/y.HAR")), WriteError);
}

TEST(HarmonicLibraryFile, ForeignMissingAndDamagedFilesLoadNothing) {
    TLibHarmonics lib;
    Fill(lib);
    const Bytes good = lib.SaveToData();
    auto loads = [](const Bytes& data) {
        TLibHarmonics target;
        target.Signals.push_back(Signal("kept", {}));
        bool matched = false;
        try {
            matched = target.LoadFromData(data);
        } catch (const ReadError&) {
            matched = true;
            EXPECT_EQ(target.Signals.size(), 1u) << "a damaged body leaves the library as it was";
            return -1;
        }
        return matched ? static_cast<int>(target.Signals.size()) - 1 : 0;
    };
    EXPECT_EQ(loads(good), 2);

    Bytes older = good;
    older[7] = '1';  // "V1.1"
    EXPECT_EQ(loads(older), 0);
    Bytes title = good;
    title[11] = 'l';
    EXPECT_EQ(loads(title), 0);
    Bytes freeText = good;
    freeText[60] = 'Z';  // never compared
    EXPECT_EQ(loads(freeText), 2);

    Bytes cut = good;
    cut.resize(cut.size() - 8);
    EXPECT_EQ(loads(cut), -1);
    Bytes hugeCount = good;
    hugeCount[134] = 0x40;  // 2^30 signals in a file of 300 bytes
    EXPECT_EQ(loads(hugeCount), -1);
    Bytes hugeComponents = good;
    hugeComponents[131 + 4 + 4 + 11 + 3] = 0x7F;
    EXPECT_EQ(loads(hugeComponents), -1);
    EXPECT_EQ(loads(Bytes(good.begin(), good.begin() + 100)), -1);

    TempDir dir;
    TLibHarmonics none;
    none.LoadFromFile(dir.File("none.HAR"));
    EXPECT_TRUE(none.Signals.empty());
}

TEST(HarmonicLibraryFile, CommandsShowReadAndWriteErrorsAndGoOn) {
    ScriptedMessages messages;
    TempDir dir;
    const std::string object = dir.File("obj.gnr");
    TLibHarmonics lib;
    Fill(lib);
    ASSERT_TRUE(SaveHarmonicLibraryFile(lib, object));
    Bytes damaged = *ReadWholeFile(dir.File("obj.HAR"));
    damaged.resize(damaged.size() - 5);
    WriteFileAtomic(dir.File("obj.HAR"), damaged);

    TLibHarmonics target;
    EXPECT_FALSE(LoadHarmonicLibraryFile(target, object));
    EXPECT_TRUE(target.Signals.empty());
    // The messages name the file and say what is wrong in the program's words, never a
    // reader's internal note.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "Ошибка чтения файла <obj.HAR>!\n"
              "Файл короче, чем его содержимое: в нём нет места для 1 записи.");
    // The object saved with the library left empty does not delete the file it could not read;
    // a library with signals replaces it.
    EXPECT_TRUE(SaveHarmonicLibraryFile(target, object));
    EXPECT_EQ(*ReadWholeFile(dir.File("obj.HAR")), damaged);
    ASSERT_TRUE(SaveHarmonicLibraryFile(lib, object));
    EXPECT_TRUE(LoadHarmonicLibraryFile(target, object));
    EXPECT_EQ(target.Signals.size(), lib.Signals.size());

    // A folder that cannot be written: the message, and the program goes on.
    EXPECT_FALSE(SaveHarmonicLibraryFile(lib, dir.File("no/such/folder/obj.gnr")));
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Texts()[1].rfind("Ошибка записи файла <obj.HAR>!\n", 0), 0u)
        << messages.Texts()[1];
    TLibHarmonics none;
    EXPECT_TRUE(LoadHarmonicLibraryFile(none, dir.File("missing.gnr")));
    EXPECT_TRUE(none.Signals.empty());
}

TEST(HarmonicLibrary, LookupsByObjectAndExactName) {
    TLibHarmonics lib;
    Fill(lib);
    lib.Signals.push_back(Signal("sub", {}));
    EXPECT_EQ(lib.FindByName("sub"), 1);  // the first of two
    EXPECT_EQ(lib.FindByName("SUB"), -1);
    EXPECT_EQ(lib.FindByName(""), -1);
    EXPECT_EQ(lib.FindByName("Бросок тока"), 0);
    EXPECT_EQ(lib.IndexOf(lib.Signals[2].get()), 2);
    TListHarmonic stranger;
    EXPECT_EQ(lib.IndexOf(&stranger), -1);
    EXPECT_EQ(lib.IndexOf(nullptr), -1);
    EXPECT_EQ(lib.At(3), nullptr);
    EXPECT_EQ(lib.At(-1), nullptr);

    TListHarmonic copy;
    copy.Assign(*lib.Signals[0]);
    EXPECT_EQ(copy.Name, "Бросок тока");
    EXPECT_EQ(copy.Components, lib.Signals[0]->Components);
}

TEST(HarmonicPreview, SubHarmonicsWidenTheWindowAndTheSumStandsOut) {
    Settings = DefaultSettings();
    TListHarmonic empty;
    RecordingCanvas nothing(300, 200);
    empty.DrawPreview(nothing, 300, 200);
    EXPECT_TRUE(nothing.Ops().empty());

    TListHarmonic s;
    s.Components = {{0.5, 100, 0, 0}, {1, 50, 90, 0}};
    EXPECT_EQ(PreviewPeriods(s.Components), 2);
    Settings.StoredConfigGraph.BackgroundColor = clBlack;
    RecordingCanvas canvas(300, 200);
    s.DrawPreview(canvas, 300, 200);
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"0", "T = 0.04 c"}));
    const auto curves = canvas.OpsOf(RecordingCanvas::OpKind::Polyline);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0].pen.color, clLime);
    EXPECT_EQ(curves[2].pen.color, clYellow);
    EXPECT_EQ(curves[2].points.size(), 200u);
    // The window runs from -0.01 s to 0.05 s over 300 px: 0 at x 50, one period T at x 250.
    const auto lines = canvas.OpsOf(RecordingCanvas::OpKind::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].points[0].x, 50);
    EXPECT_EQ(lines[2].points[0].x, 250);
    // Every point within the box, the extremes at its margins.
    int top = 200, bottom = 0;
    for (const auto& c : curves)
        for (const TPoint& p : c.points) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    EXPECT_EQ(top, 15);
    EXPECT_EQ(bottom, 185);

    Settings.StoredConfigGraph.BackgroundColor = clWhite;
    RecordingCanvas white(300, 200);
    s.DrawPreview(white, 300, 200);
    EXPECT_EQ(white.OpsOf(RecordingCanvas::OpKind::Polyline)[2].pen.color, clRed);

    // An order far below the fundamental does not make an endless preview.
    s.Components = {{1e-12, 1, 0, 0}};
    EXPECT_EQ(PreviewPeriods(s.Components), kMaxPreviewPeriods);
}

// The library dialogs' changes to the library and the component grid, without the windows.

#include <gtest/gtest.h>

#include "platform/MessageService.h"
#include "testsys/regimes/HarmonicLibraryEdit.h"

namespace {

// Each component is written as {N, A, Phi, k}, so {1, 100, 0, 0} has N = 1 and A = 100.
TListHarmonic Make(const std::string& name, std::vector<THarmonic> components) {
    TListHarmonic s;
    s.Name = name;
    s.Components = std::move(components);
    return s;
}

class HarmonicLibraryEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the tests address signals by index, with "A" at 0 and "B" at 1.
        for (const char* n : {"A", "B"}) AddHarmonicSignal(lib, Make(n, {{1, 100, 0, 0}}));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& s : lib.Signals) n.push_back(s->Name);
        return n;
    }

    ScriptedMessages messages;
    TLibHarmonics lib;
    // Takes the signals that an edit or a deletion removes from the library, so they can still be
    // read after they have left it.
    THarmonicRemoved removed;
};

}  // namespace

TEST(HarmonicGrid, CellsAreReadOneByOneAndWrittenBackWithTwoDecimals) {
    std::vector<THarmonic> comps = {{1, 100, 0, 0}, {3, 20, 45, 0}};
    auto cells = HarmonicCells(comps);
    // The grid puts A before N, while THarmonic holds N first: {3, 20, 45, 0} becomes "20.00",
    // "3.00", "45.00", "0.00".
    EXPECT_EQ(cells[1], (THarmonicCells{"20.00", "3.00", "45.00", "0.00"}));  // A, N, Phi, k
    // Only "abc" is refused in this row. Spaces around a number are accepted, and -30.456 is
    // stored in full though its cell is rewritten as "-30.46".
    cells[0] = {"50", "abc", "-30.456", " 2.5 "};
    // The empty cell and "7,5" are refused, while "1e1" reads as 10.
    cells[1] = {"", "5", "1e1", "7,5"};
    ScriptedMessages messages;
    const auto shown = ReadHarmonicCells(comps, cells);
    // One message for each refused cell, three over both rows: a bad value does not stop the cells
    // after it from being read.
    EXPECT_EQ(shown, (std::vector<std::string>(3, "Не коректне значення!")));
    EXPECT_EQ(comps[0], (THarmonic{1, 50, -30.456, 2.5}));  // N kept
    EXPECT_EQ(comps[1], (THarmonic{5, 20, 10, 0}));         // A and k kept
    EXPECT_EQ(cells[0], (THarmonicCells{"50.00", "1.00", "-30.46", "2.50"}));
    EXPECT_EQ(cells[1], (THarmonicCells{"20.00", "5.00", "10.00", "0.00"}));
    EXPECT_TRUE(HarmonicNameMissing("   "));
    EXPECT_TRUE(HarmonicNameMissing(""));
    EXPECT_FALSE(HarmonicNameMissing(" x "));
}

TEST_F(HarmonicLibraryEditTest, AddingAnExistingNameAsksBeforeOverwriting) {
    // The answer is queued before the call that asks for it.
    messages.Answer(mrNo);
    EXPECT_FALSE(AddHarmonicSignal(lib, Make("A", {{5, 1, 0, 0}})));
    EXPECT_EQ(lib.Signals[0]->Components[0].N, 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kHarmonicExistsText});
    messages.Answer(mrYes);
    EXPECT_TRUE(AddHarmonicSignal(lib, Make("A", {{5, 1, 0, 0}})));
    EXPECT_EQ(lib.Signals[0]->Components[0].N, 5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(AddHarmonicSignal(lib, Make("C", {})));             // no components: discarded
    EXPECT_TRUE(AddHarmonicSignal(lib, Make("a", {{2, 1, 0, 0}})));  // names are exact
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "a"}));
}

TEST_F(HarmonicLibraryEditTest, EditingReplacesRenamesOrDeletes) {
    TListHarmonic* b = lib.At(1);
    EXPECT_TRUE(ApplyEditedHarmonicSignal(lib, 1, Make("B", {{7, 1, 0, 0}}), removed));
    EXPECT_EQ(lib.At(1), b);  // the same object: regimes keep referring to it
    EXPECT_EQ(b->Components[0].N, 7);
    // "B2" is not in use yet, so the signal is renamed in its place with no answer queued.
    EXPECT_TRUE(ApplyEditedHarmonicSignal(lib, 1, Make("B2", {{7, 1, 0, 0}}), removed));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B2"}));

    // Renamed to another signal's name: that one is overwritten after "yes", the row's stays.
    messages.Answer(mrYes);
    EXPECT_TRUE(ApplyEditedHarmonicSignal(lib, 1, Make("A", {{9, 1, 0, 0}}), removed));
    EXPECT_EQ(lib.At(0)->Components[0].N, 9);
    EXPECT_EQ(lib.At(1)->Name, "B2");
    messages.Answer(mrNo);
    EXPECT_FALSE(ApplyEditedHarmonicSignal(lib, 1, Make("A", {{11, 1, 0, 0}}), removed));
    EXPECT_EQ(lib.At(0)->Components[0].N, 9);

    // All components removed: the signal goes, kept aside until the dialog closes.
    EXPECT_TRUE(ApplyEditedHarmonicSignal(lib, 0, Make("A", {}), removed));
    EXPECT_EQ(Names(), (std::vector<std::string>{"B2"}));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]->Name, "A");
    // With "A" gone, "B2" has moved up to index 0. Deleting it empties the library, so the same
    // index is refused the second time.
    EXPECT_TRUE(DeleteHarmonicSignal(lib, 0, removed));
    EXPECT_FALSE(DeleteHarmonicSignal(lib, 0, removed));
    EXPECT_TRUE(lib.Signals.empty());
    // An edit needs an existing row: with the library empty, index 0 is refused even for a signal
    // that has a component.
    EXPECT_FALSE(ApplyEditedHarmonicSignal(lib, 0, Make("X", {{1, 1, 0, 0}}), removed));
}

// The three regime libraries: empty when created; freeing a library frees its entries, each
// with its own class's destructor, and never the regimes that composite steps refer to.

#include <gtest/gtest.h>

#include <memory>

#include "testsys/regimes/LibHarmonics.h"
#include "testsys/regimes/LibProcess.h"
#include "testsys/regimes/LibRegimsGeneral.h"

namespace {

/// A regime entry that counts its destructions.
class CountedRegime : public TGeneral {
public:
    // The counter is only borrowed, so it must be declared before the library that holds the
    // entry; otherwise the destructor would increment an int that no longer exists.
    explicit CountedRegime(int* freed) : freed_(freed) {}
    ~CountedRegime() override { ++*freed_; }

private:
    int* freed_;
};

// Builds a composite with a single AC step. The step stores a plain pointer, so the caller keeps
// ownership of the regime and must keep it alive as long as the step may be used.
std::unique_ptr<TListRegimsGeneral> CompositeOf(TGeneral* regime) {
    auto composite = std::make_unique<TListRegimsGeneral>();
    composite->FileName = "Composite1";
    auto step = std::make_unique<TRegimGeneral>();
    step->Regime = regime;
    composite->StepsAC.push_back(std::move(step));
    return composite;
}

}  // namespace

TEST(RegimeLibraries, NewLibrariesAreEmpty) {
    EXPECT_TRUE(TLibHarmonics().Signals.empty());
    EXPECT_TRUE(TLibRegimsGeneral().Entries.empty());
    EXPECT_TRUE(TLibProcess().Composites.empty());
    TRegimGeneral step;
    // -1 stands for no contact, because 0 is already a valid input index.
    EXPECT_EQ(step.Contact, -1);
    EXPECT_EQ(step.AnalogInput, -1);
    EXPECT_EQ(TListRegimsGeneral().Kind, 0);
}

TEST(RegimeLibraries, SingleRegimeEntriesAreFreedByTheirOwnClassOnClearAndOnDestruction) {
    int freed = 0;
    {
        // The inner scope ends the library's life before the last check: Clear accounts for two
        // destructions and the library's destructor for the third.
        TLibRegimsGeneral lib;
        lib.Entries.push_back(std::make_unique<CountedRegime>(&freed));
        lib.Entries.push_back(std::make_unique<CountedRegime>(&freed));
        lib.Clear();
        EXPECT_EQ(freed, 2);
        EXPECT_TRUE(lib.Entries.empty());
        lib.Entries.push_back(std::make_unique<CountedRegime>(&freed));
    }
    EXPECT_EQ(freed, 3);
}

TEST(RegimeLibraries, CompositesDoNotFreeTheRegimesTheirStepsReferTo) {
    int freed = 0;
    // Declared outside the inner scope so that the entry outlives the composites; the count must
    // stay 0 through both Clear and the destructor of TLibProcess.
    TLibRegimsGeneral regimes;
    regimes.Entries.push_back(std::make_unique<CountedRegime>(&freed));
    {
        TLibProcess lib;
        lib.Composites.push_back(CompositeOf(regimes.Entries[0].get()));
        lib.Clear();
        EXPECT_TRUE(lib.Composites.empty());
        lib.Composites.push_back(CompositeOf(regimes.Entries[0].get()));
    }
    EXPECT_EQ(freed, 0);
    ASSERT_EQ(regimes.Entries.size(), 1u);
}

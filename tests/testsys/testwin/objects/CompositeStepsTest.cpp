// The rules of the composite page without a window: the step rows and which of their times
// the user may type, the contact combos, the times typed back, and the trip time of each step
// after a run.

#include <gtest/gtest.h>

#include <memory>

#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/CompositeSteps.h"

namespace {

// Tests the step-list rules of a composite regime by calling free functions on hand-built data.
// Add puts a regime into the library and hands back a raw pointer, Step wraps that pointer in a
// step of the composite, and the functions under test read the step together with the input
// settings. SetUp must come first, as it fills the globals and publishes the library through one
// of them.
class CompositeSteps : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceRangeTable = MakeDeviceRangeTable();
        LibRegimsGeneral = &lib;
        AnalogInputConfig = {};
        AnalogInputCount = 6;
    }
    void TearDown() override {
        // The global points into this fixture, so it is cleared before lib is destroyed.
        LibRegimsGeneral = nullptr;
        AnalogInputConfig = {};
    }
    template <class T>
    T* Add(std::unique_ptr<T> entry, const char* name) {
        entry->FileName = name;
        // Taken before the move empties entry. It stays valid as the vector grows, because only
        // the owning pointers move, not the regimes.
        T* raw = entry.get();
        lib.Entries.push_back(std::move(entry));
        return raw;
    }
    // A contact of -1 means that no input ends the step; inputs count from 0.
    TRegimGeneral& Step(TGeneral* regime, double T, double dT = 0, int contact = -1) {
        auto s = std::make_unique<TRegimGeneral>();
        s->Regime = regime;
        s->T = T;
        s->dT = dT;
        s->Contact = contact;
        composite.StepsAC.push_back(std::move(s));
        return *composite.StepsAC.back();
    }

    TLibRegimsGeneral lib;
    TConfigGeneral config;
    TListRegimsGeneral composite;
};

TEST_F(CompositeSteps, RowsAndTheCellsTheUserMayType) {
    struct Case {
        TGeneral* regime;
        const char* type;
        bool t, dt;
    };
    const Case cases[] = {
        {Add(std::make_unique<TVectDiagramGeneral>(&config), "Нагрузка"), "Диаграмма", true, true},
        {Add(std::make_unique<TVectHarmonic>(), "Гарм"), "Гармоники", true, false},
        {Add(std::make_unique<TNameDigram>(), "dir/КЗ"), "Цифрограммы", false, false},
        {Add(std::make_unique<TRegimGeneratorAC>(&config), "Рост"), "Изменение AC", false, false},
        {Add(std::make_unique<TDataBeat>(), "Качание"), "Качания", false, false},
        {Add(std::make_unique<TDiagramDirect>(), "Пост"), "Постоянный", true, true},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TRegimGeneral& s = Step(c.regime, 1.25, 0.5);
        const auto row = StepRow(s, ++k, 0);
        EXPECT_EQ(row[scNumber], std::to_string(k));
        EXPECT_EQ(row[scType], c.type);
        // Times show four decimals, also in rows whose cells cannot be typed in.
        EXPECT_EQ(row[scT], "1.2500");
        EXPECT_EQ(row[scDT], "0.5000");
        EXPECT_EQ(StepCellEditable(s, scT), c.t);
        EXPECT_EQ(StepCellEditable(s, scDT), c.dt);
        EXPECT_FALSE(StepCellEditable(s, scName));
    }
    // The recorded waveforms show the name without its folder; a DC list names DC diagrams
    // "Диаграмма".
    EXPECT_EQ(StepRow(*composite.StepsAC[2], 3, 0)[scName], "КЗ");
    // The third argument picks the wording, not the list that holds the step: this same step read
    // "Постоянный" with 0.
    EXPECT_EQ(StepRow(*composite.StepsAC[5], 6, 1)[scType], "Диаграмма");

    // A refused text gives an empty optional, which keeps a typed 0 distinct from an error. The
    // upper limit is inclusive: 216552 passes, 216553 does not.
    for (const char* bad : {"1,5", "-1", "abc", "", "1e300", "216553"})
        EXPECT_FALSE(ParseStepTime(bad)) << bad;
    EXPECT_EQ(ParseStepTime("216552"), std::optional<double>(216552.0));
    EXPECT_EQ(*ParseStepTime("1.5"), 1.5);
    EXPECT_EQ(*ParseStepTime("0"), 0.0);
}

TEST_F(CompositeSteps, ContactCombosOfferTheInputsThatStopTheRegime) {
    config.BinaryIn[2] = {};
    config.BinaryIn[2].Action = InputActionStopRegime;
    config.BinaryIn[2].Name = "Откл";
    config.BinaryIn[5].Action = InputActionStopDevice;
    config.BinaryIn[6].Action = InputActionStopRegime;
    config.BinaryIn[6].Name = "Пуск";
    AnalogInputConfig[1].Conditions[acStopRegime].Enabled = true;
    // Binary inputs come in index order, then the analog ones. Labels count from 1, so BinaryIn[2]
    // reads №3; input 5 gets no entry because its action is a different one.
    const std::vector<std::string> items = ContactComboItems(config);
    EXPECT_EQ(items, (std::vector<std::string>{"Без контакта", "№3: Откл", "№7: Пуск", "АВх №2"}));

    TRegimGeneral step;
    step.Contact = 6;
    EXPECT_EQ(ContactComboIndex(step, items), 2);
    step.Contact = 5;  // stops the device, no longer offered: dropped
    // The lookup also writes to the step: a choice that is not among the items is reset to -1.
    EXPECT_EQ(ContactComboIndex(step, items), 0);
    EXPECT_EQ(step.Contact, -1);
    step.AnalogInput = 1;
    EXPECT_EQ(ContactComboIndex(step, items), 3);
    step.AnalogInput = 4;
    EXPECT_EQ(ContactComboIndex(step, items), 0);
    EXPECT_EQ(step.AnalogInput, -1);

    ApplyContactChoice(step, 1, items[1]);
    EXPECT_EQ(step.Contact, 2);
    EXPECT_EQ(step.AnalogInput, -1);
    ApplyContactChoice(step, 3, items[3]);
    // Contact and analog input exclude each other, so choosing one sets the other to -1.
    EXPECT_EQ(step.Contact, -1);
    EXPECT_EQ(step.AnalogInput, 1);
    ApplyContactChoice(step, 0, items[0]);
    EXPECT_EQ(step.AnalogInput, -1);
}

TEST_F(CompositeSteps, TripTimesCountFromTheStartOfTheirStep) {
    auto* first = Add(std::make_unique<TVectDiagramGeneral>(&config), "1");
    auto* second = Add(std::make_unique<TVectDiagramGeneral>(&config), "2");
    Step(first, 1.0, 0.1, 2);  // ends on input 3, 0.1 s after its trip
    Step(second, 2.0, 0, 2);   // the same input again
    TTripContact trips;
    trips.TripsIn[2] = {{1, 0.4, 0.4}, {0, 0.45, 0.45}, {1, 1.7, 1.7}};
    // The first step ends at 0.4 + 0.1 = 0.5 s, before its T of 1.0 runs out, so the trip at 1.7 s
    // lies 1.7 - 0.5 = 1.2 s into the second step. The call also rewrites RelTime in trips.
    const auto times = StepTripTimes(composite, trips, config, true);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].Input, 2);
    EXPECT_NEAR(times[0].Time, 0.4, 1e-12);
    EXPECT_NEAR(times[1].Time, 1.2, 1e-12);  // the second step started at 0.5 s
    EXPECT_NEAR(trips.TripsIn[2][0].RelTime, 0.4, 1e-12);
    EXPECT_NEAR(trips.TripsIn[2][2].RelTime, 1.2, 1e-12);

    // Inputs are numbered from 1 here: 3 reads TripsIn[2] and gives the later trip's 1.2, not 0.4.
    // Number 0 and an input without trips give -1.
    EXPECT_EQ(ContactTripTime(composite, trips, config, 0), -1.0);
    EXPECT_NEAR(ContactTripTime(composite, trips, config, 3), 1.2, 1e-12);
    EXPECT_EQ(ContactTripTime(composite, trips, config, 4), -1.0);
}

}  // namespace

// The commands of the marker popup menus and the clearing of program markers.

#include <gtest/gtest.h>

#include "MarkerFixtures.h"

namespace {

// Fixture of the command tests: a display of two 50 Hz sines, with markers put straight into its
// lists rather than placed by mouse. Tests set PopupMarker or PopupMarker2 themselves, as a right
// click would, and then call the command.
class MarkerCommands : public ::testing::Test {
protected:
    void SetUp() override { pole = MakeDisplay(Sines(2), &host); }

    // Names count on from the current list size, so three markers on an empty list are M1, M2 and
    // M3. Pass at least one time: on an empty list the code below would set ActiveMarker to 0 with
    // no marker behind it.
    void AddUsers(std::initializer_list<double> times) {
        for (double t : times) {
            auto m = std::make_unique<TDataMarker>(2);
            m->Name = "M" + std::to_string(pole->Markers.size() + 1);
            m->Time = t;
            pole->Markers.push_back(std::move(m));
        }
        if (pole->ActiveMarker < 0) pole->ActiveMarker = 0;
        pole->BuildMarkerTable();
        pole->UpdateMarkerTable();
    }
    // The returned reference stays valid when Markers2 grows, because the vector holds pointers,
    // but it ends with the marker's deletion. A measurement gets empty names; the other kind is
    // named M1-1 and M1-2 whatever the list holds.
    TDataMarker2& AddTwoPoint(bool measure) {
        auto m = std::make_unique<TDataMarker2>();
        m->Time1 = 0.05;
        m->Time2 = 0.07;
        m->Measure = measure ? 1 : 0;
        m->Name1 = measure ? "" : "M1-1";
        m->Name2 = measure ? "" : "M1-2";
        pole->Markers2.push_back(std::move(m));
        pole->BuildMarkerTable();
        return *pole->Markers2.back();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& m : pole->Markers) n.push_back(m->Name);
        return n;
    }

    DefaultState state;
    MarkerHost host;
    ScriptedMessages messages;
    ScriptedRecordDialogs dialogs;
    // Declared last and so destroyed first, while the host, the scripted dialogs and the default
    // settings still exist.
    std::unique_ptr<TPoleCreate> pole;
};

}  // namespace

TEST(MarkerIndices, AFreshDisplayHasNoMarkerSelected) {
    DefaultState state;
    TPoleCreate pole;
    EXPECT_EQ(pole.ActiveMarker, -1);
    EXPECT_EQ(pole.PopupMarker, -1);
    EXPECT_EQ(pole.PopupMarker2, -1);
    // The menu commands on no marker do nothing (and touch no list).
    ScriptedMessages messages;
    pole.EditMarkerTime();
    pole.DeleteMarker();
    pole.DeleteAllMarkers();
    pole.SetActiveMarker();
    EXPECT_FALSE(pole.ToggleMarkerValues());
    // No message at all also means that DeleteAllMarkers did not ask for confirmation.
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(MarkerCommands, DeletingKeepsTheReferenceOnItsMarker) {
    AddUsers({0.01, 0.02, 0.03, 0.04});
    // Deleting index 0 moves M3 from index 2 to 1, so ActiveMarker has to follow the marker and
    // not keep its number.
    pole->ActiveMarker = 2;  // M3
    pole->PopupMarker = 0;
    pole->DeleteMarker();
    EXPECT_EQ(Names(), (std::vector<std::string>{"M2", "M3", "M4"}));
    EXPECT_EQ(pole->Markers[pole->ActiveMarker]->Name, "M3");
    EXPECT_EQ(pole->PopupMarker, -1);
    // The active marker, last in the list: the first becomes active.
    pole->ActiveMarker = 2;
    // The list is now M2, M3, M4, so index 2 is M4, both the reference and the marker to delete.
    // PopupMarker is set before each deletion because the command resets it to -1.
    pole->PopupMarker = 2;
    pole->DeleteMarker();
    EXPECT_EQ(pole->ActiveMarker, 0);
    // Three columns: the row titles, M2 and M3.
    EXPECT_EQ(pole->MarkerTable->ColCount(), 3);
    EXPECT_EQ(pole->MarkerTable->Cell(2, 0), "M3");
    // The last one: no reference, no table, the graphs get the room back.
    pole->PopupMarker = 0;
    pole->DeleteMarker();
    pole->PopupMarker = 0;
    // Counted just before the last deletion, so that the redraws of the earlier ones cannot
    // satisfy the check below.
    const int arranged = host.invalidations;
    pole->DeleteMarker();
    EXPECT_TRUE(pole->Markers.empty());
    EXPECT_EQ(pole->ActiveMarker, -1);
    EXPECT_EQ(pole->MarkerTable, nullptr);
    EXPECT_EQ(host.table, nullptr);
    EXPECT_GT(host.invalidations, arranged);
}

// A time measurement has no column in the table. Once the one user marker is gone nothing is left
// to list, so the table goes although Markers2 still holds an entry.
TEST_F(MarkerCommands, ATableOfTimeMeasurementsOnlyIsRemoved) {
    AddUsers({0.01});
    AddTwoPoint(true);
    pole->PopupMarker = 0;
    pole->DeleteMarker();
    EXPECT_EQ(pole->MarkerTable, nullptr);
    EXPECT_EQ(pole->Markers2.size(), 1u);
}

TEST_F(MarkerCommands, DeleteAllAsksAndClearsOneKindOfMarkers) {
    AddUsers({0.01, 0.02});
    AddTwoPoint(false);
    AddTwoPoint(true);
    pole->PopupMarker = 1;
    // The answer has to be queued before the command, which asks while it runs.
    messages.Answer(mrNo);
    pole->DeleteAllMarkers();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Удалить все маркеры?"});
    EXPECT_EQ(pole->Markers.size(), 2u);

    messages.Answer(mrYes);
    // PopupMarker is not set again: the test relies on the refused call having left it in place.
    pole->DeleteAllMarkers();
    EXPECT_TRUE(pole->Markers.empty());
    EXPECT_EQ(pole->ActiveMarker, -1);
    ASSERT_NE(pole->MarkerTable, nullptr) << "the two-point marker is still listed";
    // The title column and the two points of the named marker; the measurement adds none.
    EXPECT_EQ(pole->MarkerTable->ColCount(), 3);

    // Index 1 is the measurement. It merely selects the kind: the whole of Markers2 is cleared,
    // the named marker at index 0 included.
    pole->PopupMarker2 = 1;
    messages.Answer(mrYes);
    pole->DeleteAllMarkers();
    EXPECT_TRUE(pole->Markers2.empty()) << "time measurements go too";
    EXPECT_EQ(pole->MarkerTable, nullptr);
}

TEST_F(MarkerCommands, ClearFixedMarkersFreesOnlyWhatTheProgramPlaced) {
    AddUsers({0.01});
    AddTwoPoint(false);
    AddTwoPoint(true);
    // These go into FixedMarkers, a list apart from Markers, where AddUsers puts its markers of
    // kind 2. The two periods below have pointers of their own and must survive as well.
    for (int kind : {0, 1, 5}) pole->FixedMarkers.push_back(std::make_unique<TDataMarker>(kind));
    pole->HarmonicPeriod = std::make_unique<TDataMarkerPeriod>(4);
    pole->VectorPeriod = std::make_unique<TDataMarkerPeriod>(3);
    pole->ClearFixedMarkers();
    EXPECT_TRUE(pole->FixedMarkers.empty());
    EXPECT_EQ(pole->Markers.size(), 1u);
    EXPECT_EQ(pole->Markers2.size(), 2u) << "the user's two-point markers and measurements stay";
    EXPECT_NE(pole->HarmonicPeriod, nullptr);
    EXPECT_NE(pole->VectorPeriod, nullptr);
    EXPECT_NE(pole->MarkerTable, nullptr);
}

TEST_F(MarkerCommands, TimeAndNameDialogsChangeTheMarkerOnlyWhenConfirmed) {
    AddUsers({0.01, 0.02});
    TDataMarker2& two = AddTwoPoint(false);
    pole->PopupMarker = 1;
    dialogs.markerTime = [](double& t) {
        // The dialog changes its argument even though it is cancelled, so the display must look at
        // the result before it stores the time.
        t = 0.5;
        return 2;  // cancelled
    };
    pole->EditMarkerTime();
    EXPECT_EQ(dialogs.markerName, "M2");
    EXPECT_DOUBLE_EQ(pole->Markers[1]->Time, 0.02);
    dialogs.markerTime = [](double& t) {
        // Being offered 0.02 again shows that the cancelled 0.5 was not kept anywhere.
        EXPECT_DOUBLE_EQ(t, 0.02);
        t = 0.03;
        return 1;
    };
    pole->EditMarkerTime();
    EXPECT_DOUBLE_EQ(pole->Markers[1]->Time, 0.03);
    // Cells are addressed by column, then row: column 2 is M2 and row 1 holds the times. The
    // command refreshes the table itself.
    EXPECT_EQ(pole->MarkerTable->Cell(2, 1), "0.0300");

    // Point 2 of the two-point marker.
    pole->PopupMarker = -1;
    pole->PopupMarker2 = 0;
    // Selects which of the two times, names and label sides the dialogs edit.
    pole->PopupMarker2Point = 2;
    dialogs.markerTime = [](double& t) {
        EXPECT_DOUBLE_EQ(t, 0.07);
        // This puts point 2 before point 1 at 0.05. The order is accepted and the points are not
        // swapped.
        t = 0.03;
        return 1;
    };
    pole->EditMarkerTime();
    EXPECT_EQ(dialogs.markerName, "M1-2");
    EXPECT_DOUBLE_EQ(two.Time2, 0.03);
    EXPECT_DOUBLE_EQ(two.Time1, 0.05);
    dialogs.markerLabel = [](std::string& name, int32_t& align) {
        EXPECT_EQ(align, 0);
        name = "Пуск";
        align = 1;
        return 1;
    };
    pole->EditMarkerName();
    EXPECT_EQ(two.Name2, "Пуск");
    EXPECT_EQ(two.LabelLeft2, 1);
    // Column 4 follows the titles, M1, M2 and M1-1.
    EXPECT_EQ(pole->MarkerTable->Cell(4, 0), "Пуск");
}

TEST_F(MarkerCommands, ReferenceAndValueSwitches) {
    AddUsers({0.01, 0.02});
    AddTwoPoint(false);
    pole->PopupMarker = 1;
    pole->SetActiveMarker();
    EXPECT_EQ(pole->ActiveMarker, 1);
    // M1 measured from the new reference M2: 0.01 - 0.02 = -0.01 s, half a period at 50 Hz, hence
    // -180 degrees.
    EXPECT_EQ(pole->MarkerTable->Cell(1, 2), "-0.0100  (-180.00)");
    // The result is the state after the switch, so two calls give true and then false.
    EXPECT_TRUE(pole->ToggleMarkerValues());
    EXPECT_FALSE(pole->ToggleMarkerValues());
    pole->PopupMarker2 = 0;
    EXPECT_TRUE(pole->ToggleMarker2Values());
    EXPECT_EQ(pole->Markers2[0]->ShowValues, 1);
}

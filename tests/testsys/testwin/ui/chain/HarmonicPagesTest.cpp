// The harmonics and recorded-waveform pages of the chain: magnitudes, angles and frequency
// typed into the harmonic regime, the three-phase coupling, signals of the harmonic library and
// record signals chosen for the outputs (the dialogs replaced by scripted choices).

#include <QComboBox>
#include <QPushButton>

#include "platform/qt/QtCanvas.h"
#include "tests/testsys/testwin/ui/chain/ChainFixture.h"
#include "testsys/regimes/LibHarmonics.h"
#include "testsys/testwin/PageRules.h"
#include "testsys/testwin/ui/PageWidgets.h"
#include "testsys/testwin/ui/SpinButton.h"

namespace {

// The signal edits tell their state by background: grey with white text when the channel has no
// signal, yellow while its chooser is open, and the palette's base colour once a signal is set.
constexpr TColor kGrey = RGB(128, 128, 128);
constexpr TColor kYellow = RGB(255, 255, 0);

// Setting the index from code does not emit activated, so the signal is added to reach the slots
// that a user's choice would reach.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Opens the harmonic page over a library of two signals. Their components are the same, so the
// tests tell them apart by name and by address.
class HarmonicPage : public ChainWindow {
protected:
    // The library is filled and published through LibHarmonics before the page is shown, so the
    // page never comes up without it.
    void SetUp() override {
        ChainWindow::SetUp();
        for (const char* name : {"Пусковой ток", "Третья гармоника"}) {
            auto s = std::make_unique<TListHarmonic>();
            s->Name = name;
            s->Components = {{1, 100, 0, 0}, {3, 30, 90, 0}};
            library.Signals.push_back(std::move(s));
        }
        LibHarmonics = &library;
        ShowPage(window->pageHarmonic);
    }
    // The base is torn down while LibHarmonics still points at the library. The library is a
    // member of the fixture and outlives both steps.
    void TearDown() override {
        ChainWindow::TearDown();
        LibHarmonics = nullptr;
    }

    // Owns the signals. LibHarmonics and the regime's Signal entries only point at them, so
    // erasing a signal here can leave such an entry without its library signal.
    TLibHarmonics library;
};

TEST_F(HarmonicPage, ThreePhaseVoltagesFollowPhaseA) {
    TVectHarmonic& h = object.harmonic;
    // The coupling is chosen first, so that each value typed for phase A is carried over to B and
    // C as it is entered.
    Choose(window->cbRegimGarU, hmThreePhase);
    EXPECT_EQ(h.UMode, hmThreePhase);
    TypeEnter(window->edAmplG[0], "100");
    TypeEnter(window->edPhaseG[0], "10");
    EXPECT_EQ(h.Ampl[1], 100);
    EXPECT_EQ(h.Ampl[2], 100);
    // B lags A by 120 degrees and C leads it by 120: 10 - 120 = -110 and 10 + 120 = 130. The
    // magnitude is copied unchanged.
    EXPECT_EQ(h.Phase[1], -110);
    EXPECT_EQ(h.Phase[2], 130);
    EXPECT_EQ(window->edAmplG[2]->text().toStdString(), "100.00");
    EXPECT_EQ(window->edPhaseG[1]->text().toStdString(), "-110.00");
    // B and C are derived from A, so their edits and signal buttons are locked. The currents have
    // their own mode, and index 4 stays open.
    for (int k : {1, 2}) {
        EXPECT_FALSE(window->edAmplG[k]->isEnabled());
        EXPECT_FALSE(window->edPhaseG[k]->isEnabled());
        EXPECT_FALSE(window->btGar[k]->isEnabled());
    }
    EXPECT_TRUE(window->edAmplG[4]->isEnabled());
    EXPECT_FALSE(GrabToPng(*window->pageHarmonic, "chain_harmonic_three_phase.png").empty());

    Choose(window->cbRegimGarU, hmIndependent);
    EXPECT_TRUE(window->edAmplG[1]->isEnabled());
    EXPECT_TRUE(window->btGar[2]->isEnabled());
    EXPECT_EQ(h.Phase[2], 130);  // the last values stay
    // Once the phases are independent, an entry for B must not reach back to A, which keeps its
    // 100.
    TypeEnter(window->edAmplG[1], "30");
    EXPECT_EQ(h.Ampl[1], 30);
    EXPECT_EQ(h.Ampl[0], 100);
}

TEST_F(HarmonicPage, TextThatIsNoNumberIsRefused) {
    // The decimal sign is a point, so a comma makes the whole text invalid. It is reported, and
    // the magnitude keeps its earlier value of 5 instead of becoming the part before the comma.
    TypeEnter(window->edAmplG[4], "5,5");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{NotANumberText("5,5")});
    EXPECT_EQ(object.harmonic.Ampl[4], 5);
    TypeEnter(window->edPhaseG[5], "-30.5");
    EXPECT_EQ(object.harmonic.Phase[5], -30.5);
}

TEST_F(HarmonicPage, FrequencyLimitsAndSteps) {
    TVectHarmonic& h = object.harmonic;
    // Typing a value within the limits must pass without a message; this also leaves the message
    // list empty for the check that follows.
    TypeEnter(window->edFH, "50.00");
    EXPECT_EQ(messages.Count(), 0u);
    // A frequency that is too low is raised to the limit of 1 after the message, in the regime as
    // well as in the edit.
    TypeEnter(window->edFH, "0.5");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Значение не может быть меньше, чем 1.00"});
    EXPECT_EQ(h.Frequency, 1);
    EXPECT_EQ(window->edFH->text().toStdString(), "1.00");
    // A step of 0.1 down from 1.05 would give 0.95, so it is refused and not cut to 1. The step up
    // is allowed and gives 1.15.
    h.Frequency = 1.05;
    emit window->spFH->downClick();
    EXPECT_EQ(h.Frequency, 1.05);
    emit window->spFH->upClick();
    EXPECT_DOUBLE_EQ(h.Frequency, 1.15);
    EXPECT_EQ(window->edFH->text().toStdString(), "1.15");
}

TEST_F(HarmonicPage, LibrarySignalForIaGoesToTheCoupledCurrents) {
    TVectHarmonic& h = object.harmonic;
    EXPECT_EQ(window->edGar[3]->text().toStdString(), "Сигнал отсутствует");
    EXPECT_EQ(EditBackground(window->edGar[3]), kGrey);
    EXPECT_EQ(EditTextColor(window->edGar[3]), clWhite);
    // With the currents coupled, the signal chosen for Ia below has to be handed to Ib and Ic as
    // well.
    Choose(window->cbRegimGarI, hmThreePhase);
    // The colour is sampled inside the chooser, the only time it is yellow. Starting from clNone
    // makes the later check fail if the chooser is never called.
    TColor whileOpen = clNone;
    window->HarmonicChooser = [&](int& index) {
        whileOpen = EditBackground(window->edGar[3]);
        // The chooser answers through its reference parameter, an index into the library, and its
        // return value says whether the answer counts.
        index = 1;
        return int(mrOk);
    };
    QTest::mouseClick(window->btGar[3], Qt::LeftButton);
    EXPECT_EQ(whileOpen, kYellow);
    for (size_t k : {3, 4, 5}) {
        // The regime holds the library's own signal and not a copy, so addresses are compared.
        EXPECT_EQ(h.Signal[k], library.At(1)) << k;
        EXPECT_EQ(window->edGar[k]->text().toStdString(), "Третья гармоника");
        EXPECT_EQ(EditBackground(window->edGar[k]), FromQColor(QPalette().color(QPalette::Base)));
    }
    EXPECT_FALSE(window->btGar[4]->isEnabled());
    // The current coupling must not spill over to the voltages, which still have no signal.
    EXPECT_EQ(h.Signal[0], nullptr);
    // The previews show the signal: the current preview differs from the sinusoids'.
    const QImage before = window->pbGarI->grab().toImage();
    EXPECT_FALSE(SaveImage(before, "chain_harmonic_currents.png").empty());

    // The row "Сигнал отсутствует" takes the signal away.
    window->HarmonicChooser = [](int& index) {
        index = -1;
        return int(mrOk);
    };
    // Index -1 together with mrOk means no signal. Like a choice, it applies to the whole coupled
    // group, so the check looks at the other two phases and not at the one clicked.
    QTest::mouseClick(window->btGar[3], Qt::LeftButton);
    EXPECT_EQ(h.Signal[4], nullptr);
    EXPECT_EQ(EditBackground(window->edGar[5]), kGrey);
}

TEST_F(HarmonicPage, CancelledDialogStillDropsDeletedSignals) {
    TVectHarmonic& h = object.harmonic;
    // The signals are assigned directly, past the chooser, so the page has to be refreshed before
    // the click.
    h.Signal[0] = library.At(0);
    h.Signal[1] = library.At(1);
    window->ShowHarmonicRegime();
    std::unique_ptr<TListHarmonic> deleted;
    window->HarmonicChooser = [&](int& index) {
        // Moving the pointer out keeps the signal alive, so the entry for channel 0 still points
        // at a valid object that merely no longer belongs to the library.
        deleted = std::move(library.Signals[0]);  // kept aside as the dialog does
        library.Signals.erase(library.Signals.begin());
        // An index is set although the dialog is cancelled, to show that the return value decides:
        // channel 2 must stay empty.
        index = 0;
        return int(mrCancel);
    };
    QTest::mouseClick(window->btGar[2], Qt::LeftButton);
    EXPECT_EQ(h.Signal[0], nullptr);
    // The second signal moved up to position 0 when the first was erased. Channel 1 keeps it
    // because the link is the address and not the position.
    EXPECT_EQ(h.Signal[1], library.At(0));
    EXPECT_EQ(h.Signal[2], nullptr);  // cancelled: not assigned
    EXPECT_EQ(window->edGar[0]->text().toStdString(), "Сигнал отсутствует");
    EXPECT_EQ(EditBackground(window->edGar[2]), kGrey);
}

TEST_F(HarmonicPage, PrimaryUnits) {
    EXPECT_EQ(window->lbUnitG[3]->text().toStdString(), "А");
    // The flag changes only the configuration. The labels are read again after ShowHarmonicRegime,
    // which puts the units in kilovolts and kiloamperes.
    object.config.Primary = true;
    window->ShowHarmonicRegime();
    EXPECT_EQ(window->lbUnitG[0]->text().toStdString(), "кВ");
    EXPECT_EQ(window->lbUnitG[5]->text().toStdString(), "кА");
}

class DigramPage : public ChainWindow {
protected:
    void SetUp() override {
        ChainWindow::SetUp();
        ShowPage(window->pageDigram);
    }
    /// A signal of 0.1 s for channel k.
    void Fill(TDigram& d, int k, const std::string& name) {
        // Name, times and values of a channel lie in parallel arrays under the same index, and
        // times and values need equal lengths. The graph is updated last, when all three are in
        // place.
        d.Data.Names[static_cast<size_t>(k)] = name;
        d.Data.Times[static_cast<size_t>(k)] = {0, 0.05, 0.1};
        d.Data.Values[static_cast<size_t>(k)] = {0, 50, -20};
        d.UpdateGraph(object.config, true);
    }
};

TEST_F(DigramPage, ChosenRecordSignalsAndNone) {
    EXPECT_EQ(window->edSignal[1]->text().toStdString(), "Сигнал отсутствует");
    EXPECT_EQ(EditBackground(window->edSignal[1]), kGrey);
    TColor whileOpen = clNone;
    // This chooser writes into the recorded-waveform regime itself and returns only the dialog's
    // result. The window has to read the new name back from the regime afterwards.
    window->SignalChooser = [&](TDigram& d, int channel) {
        whileOpen = EditBackground(window->edSignal[static_cast<size_t>(channel)]);
        Fill(d, channel, "UB_ЛИНИЯ");
        return int(mrOk);
    };
    QTest::mouseClick(window->btSignal[1], Qt::LeftButton);
    EXPECT_EQ(whileOpen, kYellow);
    EXPECT_EQ(window->edSignal[1]->text().toStdString(), "UB_ЛИНИЯ");
    EXPECT_EQ(EditBackground(window->edSignal[1]), FromQColor(QPalette().color(QPalette::Base)));
    EXPECT_FALSE(object.digram.Data.IsEmpty(1));

    // Cancelled: the channel stays, the edit is back in the window colour.
    window->SignalChooser = [](TDigram&, int) { return int(mrCancel); };
    // The chooser changes nothing here, so the test is about the colour: the yellow set for the
    // dialog must be taken back after a cancel too.
    QTest::mouseClick(window->btSignal[1], Qt::LeftButton);
    EXPECT_EQ(window->edSignal[1]->text().toStdString(), "UB_ЛИНИЯ");
    EXPECT_EQ(EditBackground(window->edSignal[1]), FromQColor(QPalette().color(QPalette::Base)));

    // "Сигнал отсутствует" chosen: the channel is emptied.
    window->SignalChooser = [this](TDigram& d, int channel) {
        // A null record with signal number -1 empties the channel. The answer is still mrOk, since
        // taking the signal away is a choice and not a cancel.
        d.SetChannelFromRecord(channel, nullptr, -1, object.config);
        return int(mrOk);
    };
    QTest::mouseClick(window->btSignal[1], Qt::LeftButton);
    EXPECT_TRUE(object.digram.Data.IsEmpty(1));
    EXPECT_EQ(window->edSignal[1]->text().toStdString(), "Сигнал отсутствует");
    EXPECT_EQ(EditBackground(window->edSignal[1]), kGrey);
    EXPECT_EQ(EditTextColor(window->edSignal[1]), clWhite);
}

}  // namespace

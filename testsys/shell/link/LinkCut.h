#pragma once
// The end of a run that the link to the test set cut: whichever module ran it, the points
// measured so far stay, the link switch and the status bar show the link as lost (the link's
// OnLinkState), and one box says so and names the step or point that was cut.

#include <functional>
#include <string>

class TDataModuleCom;

/// The test set does not answer: the box of a command that found no link, and the headline of a
/// run that the link cut.
inline constexpr const char* kNoLinkText = "Нет связи с устройством!";

/// The headline of a run's end when noise on the line sent the test set off course and it did
/// not come back, or came back and went off again within the same point.
inline constexpr const char* kLineNoiseText = "Помехи на линии связи с установкой!";

/// The headline of a run's end when the test set was switched off and on in the point under
/// way, and again in the same point (or its report lost there after it).
inline constexpr const char* kTestSetRestartedText = "Установка была выключена и снова включена!";

/// The first lines of a cut run's box: "Нет связи с устройством!" and, on a line of its own,
/// the outputs the test set may have on still (TDataModuleCom::OutputsMayBeOnText); or
/// kLineNoiseText when the point under way met noise (TDataModuleCom::NoiseMet).
std::string LinkCutHeadline();
/// LinkCutHeadline and, on a line of its own, what was cut (when given).
std::string LinkCutText(const std::string& what);
/// LinkCutText as a warning box: the one box of a run that the link ended.
void ShowLinkCut(const std::string& what);

/// The first line of a run's box when an output of one point, phase, test or step never
/// reached the test set twice, though the test set answered each time it was asked: the line
/// spoils or loses what goes to it, so kLineNoiseText; the link is not lost. The test set
/// switched off and on in the point (TDataModuleCom::RestartMet) is what kTestSetRestartedText
/// says instead, and so does `restarted`: a regime a window had loaded into the test set, which
/// it lost by the restart. A test set that took no stop is said first, as in LinkCutHeadline.
std::string OutputLostHeadline(bool restarted = false);
/// OutputLostHeadline and, on a line of its own, what was cut, as a warning box.
void ShowOutputLost(const std::string& what, bool restarted = false);
/// The one box of a run whose download failed, not by the user's Cancel: the link cut
/// (ShowLinkCut) or a load that did not fit twice, the test set answering (ShowOutputLost).
/// False, nothing said, when neither (a Cancel).
bool ShowDownloadFailed(const TDataModuleCom* link, const std::string& what);

/// The box of a test set that took none of the sends of a stop, and the outputs it may have on.
inline constexpr const char* kNotStoppedText = "Установка не остановилась!";
inline constexpr const char* kOutputsMayBeOnText = "Могут оставаться включёнными выходы: ";

/// The box of a run that ended at a point whose relay was not at rest when the test set began
/// it (the stop before it lost on the line, or its trip contact, open at rest, closed from its
/// start on), after one more try from a stop; what was cut on a line of its own.
inline constexpr const char* kRelayNotResetText = "Реле не вернулось в исходное состояние!";
/// The first line of that box, once the stop that ended the run has the test set's word:
/// kRelayNotResetText, or the link's box that the test set did not stop (its text when not
/// shown yet, then the box is the run's; kNotStoppedText when said already).
std::string RelayNotResetHeadline();
/// RelayNotResetHeadline and, on a line of its own, what was cut, as a warning box.
void ShowRelayNotReset(const std::string& what);
/// What a run learns of the stop it sent before its next point, phase, test or step.
enum class TStopWord {
    /// The test set took the stop (or no stop waits for its word): the next may begin. A test
    /// set that fell silent meanwhile (the link lost) is found by the run's own question.
    Go,
    /// The test set took none of the stop's sends and runs on: nothing may begin over it; the
    /// run ends with EndStopNotTaken.
    NotStopped,
    /// The run went meanwhile (its Stop, the link's abort).
    Ended,
};
/// The pause of `pauseMs` after a stop a run sent between its points (phases, tests, steps):
/// `pause` waits as the run's own pause does and says whether the run goes on. The stop's check
/// runs within it; after it the run waits only until the test set has taken the stop (a slow
/// line adds at most its loop time), while `goesOn` says that it goes on. A stop the link had to
/// send again gives the relay its rest anew: the pause runs on until `pauseMs` after that send.
/// The link's box that the test set did not stop is held meanwhile: with NotStopped, returned
/// as soon as the check says so (the rest of the pause not waited), it is the run's box.
TStopWord PauseAfterStop(TDataModuleCom* link, unsigned pauseMs,
                         const std::function<bool(unsigned ms)>& pause,
                         const std::function<bool()>& goesOn);
/// The first lines of the box of a run that ended because the test set took none of the sends
/// of its stop, though it answered: kLineNoiseText (the line loses what goes to it), then,
/// unless the test set was seen idle since, the link's box that the test set did not stop,
/// with the outputs that may be on when it was not shown yet.
std::string StopNotTakenHeadline();
/// Ends a run at a stop the test set took none of: `stopRun` ends it (its stop goes once more),
/// then, once the test set answered that stop (TDataModuleCom::AwaitStopAnswer), one warning
/// box, StopNotTakenHeadline and on a line of its own what was cut. The link's boxes wait
/// meanwhile: that the test set stopped later is said after it.
void EndStopNotTaken(const std::string& what, const std::function<void()>& stopRun);

/// The binary inputs closed at rest (bit i = input i+1), for a run about to give the relay its
/// first output: as the test set last reported them; 0 when it has not. A watched contact
/// closed at rest (a break contact, a contact through an intermediate relay) that is closed at
/// a point's start and never changes tells of no relay that did not return: the point is
/// judged as any point without its operation.
int InputsClosedAtRest(const TDataModuleCom* link);

/// "Прервана проверка точки 3 из 8." (index from 0); "Прервана проверка точки." for a single
/// test (index below 0).
std::string CutPointText(int index, int count);
/// "Прерван шаг 2 из 5." (step from 1); without the count when it is not known (0).
std::string CutStepText(int step, int count);

/// Whether the test set still answers, for a run that is about to start a point. No link
/// module (a window on its own) and a report within the last second count at once; otherwise
/// the test set is asked (TDataModuleCom::ReachTestSet: a closed port is opened first). False,
/// with the link marked lost, when it does not answer. Answering, it has its word on the
/// settings sent it first (TDataModuleCom::AwaitSettings). The wait keeps the windows alive:
/// the caller's step timer must be off meanwhile.
bool TestSetAnswers(TDataModuleCom* link);
/// Whether "no operation" may be a point's result: a silent or stalled test set reports no
/// trip either, so the test set is asked every time (no link module: true). As TestSetAnswers
/// otherwise.
bool TestSetConfirmsNoTrip(TDataModuleCom* link);
/// TestSetConfirmsNoTrip for a point whose time limit the run's clock has just seen pass. That
/// clock ran from sending the point's output, the test set's from applying it: the test set
/// runs the point as much longer as its report of that output came late
/// (TDataModuleCom::CreditLagMs, at most a minute), learnt anew when that report comes only
/// while the test set is asked. False as TestSetConfirmsNoTrip, and when `goesOn` says after a
/// wait that the run went meanwhile.
bool TestSetConfirmsNoTripInItsTime(TDataModuleCom* link, const std::function<bool()>& goesOn);

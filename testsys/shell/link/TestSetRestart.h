#pragma once
// A test set switched off and on, and what the link does about it.
//
// Switched off and on (its status carries another mark of its start), the test set runs
// nothing, holds nothing it had loaded, and keeps none of the settings the program sent it:
// which binary inputs stop or start it, how its binary outputs switch, the analog inputs'
// conditions, functions and angles, the sound, the mains synchronisation, the GPS start time,
// the system-functions password. A point run on it would be judged on a test set that no longer
// stops at the relay's trip.
//
// What the link sends again: every setting it had sent (TConfigurationHeld), before any stop,
// output, launch or download goes out again, and the test set's statuses prove it taken. The
// password is not kept by the program: the user must give it again.
//
// What it ends: a download waiting for its load loads again; the point, phase, test or step
// under way goes again from a stop (a loaded regime of a test window cannot go again: the
// window ends it with one box, kTestSetRestartedText); between points nothing else changes.
//
// What it says: once the test set holds what went again (at once when nothing was to go), one
// notice for the main window's status bar, never a box over a running series.
//
// The unit holds the rules; the link sends on its line.

#include <cstdint>
#include <string>

/// The notice of a restart the link handled by itself, and what it sent again: the settings
/// of the inputs and outputs, the service switches (named), and the password it cannot send.
inline constexpr const char* kRestartNoticeText = "Установка была выключена и снова включена.";
inline constexpr const char* kConfigurationAgainText =
    "Настройки входов и выходов переданы в неё снова.";
inline constexpr const char* kServiceAgainText = "Сервисные настройки переданы в неё снова: ";
inline constexpr const char* kPasswordNotKeptText =
    "Пароль системных функций программа не хранит: введите его снова.";

class TTestSetRestart {
public:
    /// What the link is doing when it finds the test set switched off and on.
    struct Situation {
        bool LoadAwaited = false;    ///< a download waits for the report of its load
        bool PointUnderWay = false;  ///< a point, phase, test or step of a run
    };
    /// What it ends.
    enum class Cut {
        None,   ///< between points: the next runs as it would
        Load,   ///< the download loads again
        Point,  ///< the point goes again from a stop
    };
    Cut Restarted(const Situation& s);

    /// The system-functions password went to the test set: a restart takes it, and the program
    /// cannot send it again.
    void PasswordSent() { password_ = true; }

    /// Whether the notice waits for the test set to hold what went again.
    bool Pending() const { return noticeDue_; }
    /// The notice, once the settings are settled: `inputsOutputs` whether the settings of the
    /// inputs and outputs went again and were taken, `service` the service switches that went
    /// again and were taken ("звук, синхронизация от сети"; empty none). Said once.
    std::string TakeNotice(bool inputsOutputs, const std::string& service);
    /// Restarts found since the link was created: a window whose loaded regime a restart took
    /// notes the count when it loads it.
    uint64_t Count() const { return count_; }

private:
    uint64_t count_ = 0;
    bool noticeDue_ = false;
    bool password_ = false;
};

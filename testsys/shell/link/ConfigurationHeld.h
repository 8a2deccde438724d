#pragma once
// What the test set keeps of the settings the program sent it, proven by its statuses.
//
// The settings fall in four groups (TConfigGroup): which binary inputs stop or start the test
// set, how its binary outputs switch, the analog inputs' conditions, functions, angles and step
// lists, and the main window's service switches (sound, mains synchronisation, the GPS start
// time). The line may lose or garble any message, and nothing answers one; so every status of
// the test set carries one register per group: the CRC-16 of every command of the group it took
// since it was switched on, in order. The program keeps, per group, the register the test set
// shows once it has taken what the program sent it: a status that shows it proves the group
// taken, whenever it comes.
//
// A status that shows another register proves nothing while a send may be on its way: it may
// have left the test set before the test set took it. Only a status that answers a state request
// sent after the group's last send tells: the link asks once a send is out, and the answer is
// the status that comes after as many as may have been on their way (the rule of the link's
// ConfirmAnswering). One that shows another register says that the test set did not take all of
// it: the group goes again (the last message of each kind the program sent, in the order last
// sent), at most Resends times; after that one box names the groups the test set did not take.
// A status that shows another register while nothing of the group is on its way says that the
// test set lost or changed what it held (line noise taken for a command): the group goes again,
// and the point under way with it. A test set switched off and on holds nothing: every group it
// was sent goes again.
//
// The unit holds the rules; the link sends what it asks for and says what it finds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteStream.h"
#include "testsys/shell/link/TestSetCommands.h"

/// The box (and the first line of a run's box) of settings the test set did not take, however
/// often they went: the groups follow, "Установка не приняла настройки: бинарные входы.".
inline constexpr const char* kSettingsNotTakenText = "Установка не приняла настройки: ";

class TConfigurationHeld {
public:
    /// How often a group goes again before the box.
    int Resends = 2;
    static constexpr unsigned kAllGroups = (1u << kConfigGroups) - 1;
    static constexpr unsigned Bit(TConfigGroup g) { return 1u << static_cast<int>(g); }

    // ---- what the program sends ----
    /// A configuration message (one command or more) goes on the line now: each command is kept
    /// as the last of its kind, and its group waits for the test set's word.
    void Sent(const Bytes& message);
    /// The commands kept of the groups (bit g), the last of each kind, in the order last sent.
    Bytes Kept(unsigned groups = kAllGroups) const;
    /// The groups that go again (bit g), and that they went (Kept(groups) is on the line).
    unsigned Owed() const;
    void SentAgain(unsigned groups);
    /// Whether a state request is due: something went since the test set was last asked.
    bool AskDue() const { return askDue_; }
    /// A state request went out, `statuses` statuses counted so far: the status counted
    /// `statuses + answers` answers it (and every one after).
    void Asked(uint64_t statuses, uint64_t answers, int64_t nowMs);
    /// Whether the test set, asked at least `limitMs` ago, has not answered: it is asked again.
    bool AnswerOverdue(int64_t nowMs, int64_t limitMs) const;

    // ---- the test set's word ----
    struct Word {
        unsigned Taken = 0;    ///< groups now shown held
        unsigned Lost = 0;     ///< shown not taken by an answer: they go again (or failed)
        unsigned Changed = 0;  ///< held before, and the test set holds something else now
        unsigned Failed = 0;   ///< not taken however often they went: said in one box
    };
    /// A status came, counted `status`, with the registers `kept` and its flags (the sound and
    /// the mains synchronisation as it has them).
    Word OnStatus(const std::array<uint16_t, 4>& kept, uint64_t status, uint8_t flags = 0);
    /// The test set was switched off and on: it holds nothing, and every group kept goes again.
    void Restarted();
    /// Groups the test set did not take go once more, as often as at first (a run that is about
    /// to begin asks so).
    void TryAgain();

    // ---- what is known ----
    /// Nothing is owed or waits for the test set's word (failed groups aside).
    bool Settled() const;
    /// Settled, and the test set holds every group the program sent.
    bool Holds() const { return Settled() && Failed() == 0; }
    /// Groups (bit g) the test set did not take, however often they went.
    unsigned Failed() const;
    /// Groups on their way, not yet shown taken or lost.
    unsigned Awaiting() const;
    /// Groups the test set is known to lack: owed, or failed.
    unsigned Missing() const { return Owed() | Failed(); }
    /// Whether a group was kept (the program sent it something).
    bool Sends(TConfigGroup g) const { return (KeptGroups() & Bit(g)) != 0; }
    unsigned KeptGroups() const;
    /// The register the program holds for the group: what the test set shows once it took all.
    uint16_t Register(TConfigGroup g) const { return groups_[static_cast<int>(g)].Register; }

    /// The service switches the program set, by their menu items: "звук, синхронизация от
    /// сети, время старта по GPS"; empty when it set none.
    std::string ServiceNames() const;
    /// "Установка не приняла настройки: бинарные входы, звук." for the groups (bit g); the
    /// service group is named by the switches the program set that the last status shows
    /// otherwise (the GPS start time when both show as set).
    std::string NotTakenText(unsigned groups) const;
    /// The box of groups that failed, once; it is said no more.
    bool BoxDue() const { return boxGroups_ != 0; }
    std::string TakeBoxText();

private:
    enum class State {
        Unknown,   // no register known yet: nothing heard since the program started
        Held,      // the test set shows Register
        Awaiting,  // sent: Register once it took it
        Owed,      // goes again, Register being the test set's now
        Failed,    // not taken after every send; Register is the test set's
    };
    struct Group {
        State St = State::Unknown;
        uint16_t Register = 0xFFFF;
        bool SentUnknown = false;  // sent before any register was known
        int Rounds = 0;            // sends without the word that the test set took them
        uint64_t LastSend = 0;     // the send it was last part of
    };
    struct Kind {
        uint32_t Key = 0;
        int GroupIndex = 0;
        Bytes Command;
    };
    void Took(int g, const uint8_t* command, size_t size);
    void Lost(int g, uint16_t kept, Word& word);

    std::array<Group, kConfigGroups> groups_{};
    std::vector<Kind> kept_;  // the last of each kind, in the order sent
    uint64_t sends_ = 0;      // sends so far (a send is a message or what goes again)
    bool askDue_ = false;
    bool asked_ = false;
    uint64_t askedSend_ = 0;  // the last send before the state request
    uint64_t answerAt_ = 0;
    int64_t askedMs_ = 0;
    unsigned boxGroups_ = 0;
    uint8_t flags_ = 0;  // the last status's
    /// Whether the last message of the switch's kind the program sent is `on` (kept).
    bool KeptAs(uint8_t on, bool& state) const;
};

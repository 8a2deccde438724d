#pragma once
// What the test set holds of the settings the program sent it, proven by its statuses.
//
// The settings fall in items (TConfigGroup): which binary inputs stop or start the test set,
// how its binary outputs switch, the analog inputs' conditions, functions and angles, their step
// lists, the GPS start time, the sound, the mains synchronisation. The line may lose or garble
// any message, and nothing answers one; so every status of the test set shows what it holds of
// the settings taken since the program's session began (its configuration request): for each
// of the first five items a flag that it holds something of it and a register (the CRC-32 of
// the command it keeps of each kind, in the order of the kinds), the sound and the mains
// synchronisation by flags. The program keeps the last command of each kind it sent and knows
// what a status must show once the test set holds exactly that: a lost change passes for held
// only when its register equals the old one, about once in 4·10⁹.
//
// Only a status that answers a state request sent after the item's last send proves or
// disproves it: one whose count of requests taken is past the mark of that send
// (TStateRequests), whatever the line's delay; a status before it may have left the test set
// before it took the send, and so may show an old setting held that the send changes back
// (sent A, B, A again). The answer that shows the item as sent proves it held; one that shows
// otherwise says that the test set did not take it: the item goes again (the last command of
// each of its kinds, in the order last sent), at most Resends times; after that one box names
// the items the test set did not take (a status showing them held later takes that back). A
// status that shows a held item otherwise, nothing of it on its way, says that the test set
// lost or changed what it held (line noise taken for a command): the item goes again, and the
// point under way with it. A test set switched off and on holds nothing, and a new session
// (the program's configuration request) makes it show nothing taken before: every item the
// program sent goes again.
//
// The program claims only the items it sent something of: what the test set holds of the
// others (from a session before) is not looked at.
//
// The unit holds the rules; the link sends what it asks for and says what it finds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteStream.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/link/TestSetReplies.h"

/// The box (and the first line of a run's box) of settings the test set did not take, however
/// often they went: the items follow, "Установка не приняла настройки: бинарные входы.".
inline constexpr const char* kSettingsNotTakenText = "Установка не приняла настройки: ";

class TConfigurationHeld {
public:
    /// How often an item goes again before the box.
    int Resends = 2;
    static constexpr unsigned kAllGroups = (1u << kConfigGroups) - 1;
    static constexpr unsigned Bit(TConfigGroup g) { return 1u << static_cast<int>(g); }

    // ---- what the program sends ----
    /// A configuration message (one command or more) goes on the line now, `mark` the mark of
    /// the state requests then (TStateRequests::Mark): each command is kept as the last of its
    /// kind, and its item waits for the answer to a request sent after it.
    void Sent(const Bytes& message, uint64_t mark);
    /// The commands kept of the items (bit g), the last of each kind, in the order last sent.
    Bytes Kept(unsigned groups = kAllGroups) const;
    /// The items that go again (bit g), and that they went (Kept(groups) is on the line, the
    /// requests' mark `mark`).
    unsigned Owed() const;
    void SentAgain(unsigned groups, uint64_t mark);
    /// Whether a state request is due: an item on its way went after the last request (the
    /// requests' mark is still `mark`, the mark of its send).
    bool AskDue(uint64_t mark) const;

    // ---- the test set's word ----
    struct Word {
        unsigned Taken = 0;    ///< items now shown held
        unsigned Lost = 0;     ///< shown not taken by an answer: they go again (or failed)
        unsigned Changed = 0;  ///< held before, and the test set holds something else now
        unsigned Failed = 0;   ///< not taken however often they went: said in one box
    };
    /// A status came showing `answered` state requests taken (TStateRequests::Answered): it
    /// answers the sends whose marks it is past.
    Word OnStatus(const TStatusReply& r, uint64_t answered);
    /// The test set was switched off and on, or a new session began (the program's
    /// configuration request): it shows nothing held, and every item sent goes again.
    void Restarted();
    /// Items the test set did not take go once more, as often as at first (a run that is about
    /// to begin asks so).
    void TryAgain();

    // ---- what is known ----
    /// Nothing is owed or waits for the test set's word (failed items aside).
    bool Settled() const;
    /// Settled, and the test set holds every item the program sent.
    bool Holds() const { return Settled() && Failed() == 0; }
    /// Items (bit g) the test set did not take, however often they went.
    unsigned Failed() const;
    /// Items on their way, not yet shown held or not taken.
    unsigned Awaiting() const;
    /// Items the test set is known to lack: owed, or failed.
    unsigned Missing() const { return Owed() | Failed(); }
    /// The items the program sent something of (bit g).
    unsigned KeptGroups() const;
    /// The register a status shows for one of the first five items once the test set holds
    /// what the program sent (0: nothing of it sent).
    uint32_t Register(TConfigGroup g) const;

    /// The service settings among the items (bit g).
    static constexpr unsigned kService = (1u << static_cast<int>(TConfigGroup::GpsStart)) |
                                         (1u << static_cast<int>(TConfigGroup::Sound)) |
                                         (1u << static_cast<int>(TConfigGroup::NetworkSync));
    /// The items (bit g) by their names in the menus and pages: "бинарные входы, звук,
    /// синхронизация от сети, время старта по GPS"; empty for none.
    static std::string Names(unsigned groups);
    /// "Установка не приняла настройки: бинарные входы, звук." for the items (bit g).
    static std::string NotTakenText(unsigned groups);
    /// The box of items that failed, once; it is said no more.
    bool BoxDue() const { return boxGroups_ != 0; }
    std::string TakeBoxText();

private:
    enum class State {
        Held,      // the test set shows it held (or nothing of it was sent)
        Awaiting,  // sent: the test set shows it once it took it
        Owed,      // goes again
        Failed,    // not taken after every send
    };
    struct Group {
        State St = State::Held;
        int Rounds = 0;     // sends without the word that the test set took them
        uint64_t Mark = 0;  // the requests' mark at its last send
    };
    struct Kind {
        uint32_t Key = 0;
        int GroupIndex = 0;
        Bytes Command;
    };
    /// Whether the status shows the item as the program sent it.
    bool Shows(int g, const TStatusReply& r) const;
    /// The last command kept of the kind, or null.
    const Kind* KeptKind(uint32_t key) const;
    void Took(int g);
    void Lost(int g, Word& word);
    void Held(int g, Word& word);

    std::array<Group, kConfigGroups> groups_{};
    std::vector<Kind> kept_;  // the last of each kind, in the order sent
    unsigned boxGroups_ = 0;
};

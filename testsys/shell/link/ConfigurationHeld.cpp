/*
 * Runs a state machine for each settings item. Sent stores the commands and normally sets the item
 * Awaiting, OnStatus moves it to Held, Owed or Failed by what a status shows, and SentAgain
 * returns an Owed item to Awaiting once its kept commands are on the line. The methods share
 * kept_, from which the expected registers and switch states are worked out, and groups_, whose
 * Mark decides which statuses count for an item. Sets of items are passed as bit masks, bit g for
 * group g.
 */
#include "testsys/shell/link/ConfigurationHeld.h"

#include <algorithm>
#include <utility>

#include "testsys/shell/link/TestSetReplies.h"

namespace {

const char* GroupName(TConfigGroup g) {
    switch (g) {
        case TConfigGroup::Inputs:
            return "бинарные входы";
        case TConfigGroup::Outputs:
            return "бинарные выходы";
        case TConfigGroup::AnalogInputs:
            return "аналоговые входы";
        case TConfigGroup::AnalogSteps:
            return "шаги режима по аналоговым входам";
        case TConfigGroup::GpsStart:
            return "время старта по GPS";
        case TConfigGroup::Sound:
            return "звук";
        // Leaves the switch for the return below it, so the function yields a name on every path.
        case TConfigGroup::NetworkSync:
            break;
    }
    return "синхронизация от сети";
}

}  // namespace

// The walk needs ConfigurationCommandLength to return at least 1 and no more than the bytes left:
// 0 would loop for ever, and more would copy past the message.
void TConfigurationHeld::Sent(const Bytes& message, uint64_t mark) {
    for (size_t at = 0; at < message.size();) {
        const uint8_t* command = message.data() + at;
        const size_t size = ConfigurationCommandLength(command, message.size() - at);
        at += size;
        const int g = ConfigurationGroup(command[0]);
        if (g < 0) continue;
        const uint32_t key = SettingKind(command, size);
        // Erasing before appending moves a kind sent again to the end: after A, B and a new A,
        // kept_ holds B, then the new A, which is the order Kept replays.
        std::erase_if(kept_, [key](const Kind& k) { return k.Key == key; });
        kept_.push_back({key, g, Bytes(command, command + size)});
        Took(g);
        // Set in every state, Owed included, so a status that answers only requests from before
        // this send is not held against it.
        groups_[g].Mark = mark;
    }
}

void TConfigurationHeld::Took(int g) {
    Group& s = groups_[g];
    switch (s.St) {
        case State::Held:
            // The count starts afresh from Held; an item still Awaiting keeps its rounds when
            // another of its commands goes out.
            s.Rounds = 0;
            s.St = State::Awaiting;
            return;
        case State::Awaiting:
        case State::Owed:  // goes again with it
            return;
        case State::Failed:
            // A new try: everything of the item goes again.
            s.St = State::Owed;
            s.Rounds = 0;
            return;
    }
}

Bytes TConfigurationHeld::Kept(unsigned groups) const {
    Bytes all;
    for (const Kind& k : kept_)
        if (groups & (1u << k.GroupIndex))
            all.insert(all.end(), k.Command.begin(), k.Command.end());
    return all;
}

// The pointer goes into kept_ and is good only until the next Sent, which erases and appends
// there.
const TConfigurationHeld::Kind* TConfigurationHeld::KeptKind(uint32_t key) const {
    const auto it =
        std::find_if(kept_.begin(), kept_.end(), [key](const Kind& k) { return k.Key == key; });
    return it == kept_.end() ? nullptr : &*it;
}

unsigned TConfigurationHeld::KeptGroups() const {
    unsigned groups = 0;
    for (const Kind& k : kept_) groups |= 1u << k.GroupIndex;
    return groups;
}

uint32_t TConfigurationHeld::Register(TConfigGroup g) const {
    std::vector<const Kind*> kinds;
    for (const Kind& k : kept_)
        if (k.GroupIndex == static_cast<int>(g)) kinds.push_back(&k);
    if (kinds.empty()) return 0;
    // kept_ is in the order sent, but the register is taken in the order of the kinds: key 9 sent
    // before key 5 must still be summed after it. Keys are unique in kept_, so the result does not
    // depend on the order of sending.
    std::sort(kinds.begin(), kinds.end(),
              [](const Kind* a, const Kind* b) { return a->Key < b->Key; });
    Bytes all;
    for (const Kind* k : kinds) all.insert(all.end(), k->Command.begin(), k->Command.end());
    return ReplyCheck32(all.data(), all.size());
}

bool TConfigurationHeld::Shows(int g, const TStatusReply& r) const {
    const auto switchShown = [&](uint8_t on, uint8_t flag) {
        const uint8_t m[1] = {on};
        // The on command serves to find the kept one, which works because on and off share a kind;
        // the kept byte then tells which of the two was sent last.
        const Kind* k = KeptKind(SettingKind(m, 1));
        return !k || (k->Command[0] == on) == ((r.Flags & flag) != 0);
    };
    switch (static_cast<TConfigGroup>(g)) {
        case TConfigGroup::Sound:
            return switchShown(CmdSoundOn, StatusSoundOn);
        case TConfigGroup::NetworkSync:
            return switchShown(CmdNetworkSyncOn, StatusNetworkSyncOn);
        default:
            // Something held, and exactly what was sent: "holds nothing" is a flag of its own.
            return (r.Holds & (1u << g)) != 0 &&
                   r.Kept[g] == Register(static_cast<TConfigGroup>(g));
    }
}

unsigned TConfigurationHeld::Owed() const {
    unsigned groups = 0;
    for (int g = 0; g < kConfigGroups; ++g)
        if (groups_[g].St == State::Owed) groups |= 1u << g;
    return groups;
}

unsigned TConfigurationHeld::Failed() const {
    unsigned groups = 0;
    for (int g = 0; g < kConfigGroups; ++g)
        if (groups_[g].St == State::Failed) groups |= 1u << g;
    return groups;
}

unsigned TConfigurationHeld::Awaiting() const {
    unsigned groups = 0;
    for (int g = 0; g < kConfigGroups; ++g)
        if (groups_[g].St == State::Awaiting) groups |= 1u << g;
    return groups;
}

void TConfigurationHeld::SentAgain(unsigned groups, uint64_t mark) {
    for (int g = 0; g < kConfigGroups; ++g) {
        Group& s = groups_[g];
        // An item that a status settled between Owed and this call keeps its state and its mark.
        if (!(groups & (1u << g)) || s.St != State::Owed) continue;
        s.St = State::Awaiting;
        s.Mark = mark;
    }
}

bool TConfigurationHeld::AskDue(uint64_t mark) const {
    return std::any_of(groups_.begin(), groups_.end(), [mark](const Group& s) {
        // A send made at mark 4 is due while the requests' mark is still 4, and no longer once a
        // request has raised it.
        return s.St == State::Awaiting && s.Mark >= mark;
    });
}

TConfigurationHeld::Word TConfigurationHeld::OnStatus(const TStatusReply& r, uint64_t answered) {
    Word word;
    const unsigned claimed = KeptGroups();
    for (int g = 0; g < kConfigGroups; ++g) {
        // An item with nothing sent stands as Held by default; without this skip it would be
        // compared with a register of 0 and reported as changed.
        if (!(claimed & (1u << g))) continue;
        Group& s = groups_[g];
        // Left the test set before it took a request sent after the item's last send: it may
        // have left before the send came, and tells nothing of it.
        if (answered <= s.Mark) continue;
        const bool shows = Shows(g, r);
        switch (s.St) {
            case State::Held:
                if (!shows) {
                    // Nothing was on its way: it lost or changed what it held.
                    s.St = State::Owed;
                    // Not counted as a round: the item was Held with Rounds at 0, so it gets the
                    // full number of resends.
                    word.Changed |= 1u << g;
                }
                break;
            case State::Awaiting:
                if (shows)
                    Held(g, word);
                else
                    Lost(g, word);
                break;
            case State::Owed:
            case State::Failed:
                // Shown held after all: nothing more goes.
                if (shows) Held(g, word);
                break;
        }
    }
    return word;
}

void TConfigurationHeld::Held(int g, Word& word) {
    groups_[g].St = State::Held;
    groups_[g].Rounds = 0;
    // Set also when an Owed or Failed item turns out to be held, not only for one that was
    // Awaiting.
    word.Taken |= 1u << g;
    boxGroups_ &= ~(1u << g);
}

void TConfigurationHeld::Lost(int g, Word& word) {
    Group& s = groups_[g];
    word.Lost |= 1u << g;
    // With Resends at 2, the first and second refusals make Rounds 1 and 2 and the item Owed; the
    // third makes it 3 and the item Failed, after three sends in all.
    if (++s.Rounds > Resends) {
        s.St = State::Failed;
        word.Failed |= 1u << g;
        boxGroups_ |= 1u << g;
    } else {
        s.St = State::Owed;
    }
}

void TConfigurationHeld::Restarted() {
    const unsigned claimed = KeptGroups();
    for (int g = 0; g < kConfigGroups; ++g) {
        // Clears the rounds and the mark too, while kept_ stays untouched, as it is the source of
        // what goes again.
        groups_[g] = {};
        if (claimed & (1u << g)) groups_[g].St = State::Owed;
    }
    boxGroups_ = 0;
}

void TConfigurationHeld::TryAgain() {
    for (Group& s : groups_)
        if (s.St == State::Failed) {
            // The item's bit in boxGroups_ may stay set here; TakeBoxText filters it out while the
            // item is not Failed.
            s.St = State::Owed;
            s.Rounds = 0;
        }
}

bool TConfigurationHeld::Settled() const {
    return std::none_of(groups_.begin(), groups_.end(), [](const Group& s) {
        return s.St == State::Owed || s.St == State::Awaiting;
    });
}

std::string TConfigurationHeld::Names(unsigned groups) {
    std::string names;
    // The binary inputs and outputs, the analog inputs, then the service settings as the menu
    // orders them.
    for (const TConfigGroup g :
         {TConfigGroup::Inputs, TConfigGroup::Outputs, TConfigGroup::AnalogInputs,
          TConfigGroup::AnalogSteps, TConfigGroup::Sound, TConfigGroup::NetworkSync,
          TConfigGroup::GpsStart})
        if (groups & Bit(g)) names += (names.empty() ? "" : ", ") + std::string(GroupName(g));
    return names;
}

std::string TConfigurationHeld::NotTakenText(unsigned groups) {
    const std::string names = Names(groups);
    return names.empty() ? std::string() : kSettingsNotTakenText + names + ".";
}

std::string TConfigurationHeld::TakeBoxText() {
    // An item retried since its bit was set is no longer Failed and is not named, so the text can
    // be empty although BoxDue was true.
    const unsigned groups = boxGroups_ & Failed();
    boxGroups_ = 0;
    return NotTakenText(groups);
}

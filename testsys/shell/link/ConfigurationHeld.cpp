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
        case TConfigGroup::NetworkSync:
            break;
    }
    return "синхронизация от сети";
}

}  // namespace

void TConfigurationHeld::Sent(const Bytes& message) {
    ++sends_;
    for (size_t at = 0; at < message.size();) {
        const uint8_t* command = message.data() + at;
        const size_t size = ConfigurationCommandLength(command, message.size() - at);
        at += size;
        const int g = ConfigurationGroup(command[0]);
        if (g < 0) continue;
        const uint32_t key = SettingKind(command, size);
        std::erase_if(kept_, [key](const Kind& k) { return k.Key == key; });
        kept_.push_back({key, g, Bytes(command, command + size)});
        Took(g);
        askDue_ = true;
    }
}

void TConfigurationHeld::Took(int g) {
    Group& s = groups_[g];
    s.LastSend = sends_;
    switch (s.St) {
        case State::Held:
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

uint16_t TConfigurationHeld::Register(TConfigGroup g) const {
    std::vector<const Kind*> kinds;
    for (const Kind& k : kept_)
        if (k.GroupIndex == static_cast<int>(g)) kinds.push_back(&k);
    std::sort(kinds.begin(), kinds.end(),
              [](const Kind* a, const Kind* b) { return a->Key < b->Key; });
    uint16_t crc = 0xFFFF;
    for (const Kind* k : kinds) crc = ReplyChecksumOn(crc, k->Command.data(), k->Command.size());
    return crc;
}

bool TConfigurationHeld::Shows(int g, const std::array<uint16_t, kConfigRegisters>& kept,
                               uint8_t flags) const {
    const auto switchShown = [&](uint8_t on, uint8_t flag) {
        const uint8_t m[1] = {on};
        const Kind* k = KeptKind(SettingKind(m, 1));
        return !k || (k->Command[0] == on) == ((flags & flag) != 0);
    };
    switch (static_cast<TConfigGroup>(g)) {
        case TConfigGroup::Sound:
            return switchShown(CmdSoundOn, StatusSoundOn);
        case TConfigGroup::NetworkSync:
            return switchShown(CmdNetworkSyncOn, StatusNetworkSyncOn);
        default:
            return kept[g] == Register(static_cast<TConfigGroup>(g));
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

void TConfigurationHeld::SentAgain(unsigned groups) {
    ++sends_;
    for (int g = 0; g < kConfigGroups; ++g) {
        Group& s = groups_[g];
        if (!(groups & (1u << g)) || s.St != State::Owed) continue;
        s.St = State::Awaiting;
        s.LastSend = sends_;
        askDue_ = true;
    }
}

void TConfigurationHeld::Asked(uint64_t statuses, uint64_t answers, int64_t nowMs) {
    askedMs_ = nowMs;
    if (!askDue_) return;  // asked again: the answer awaited stays the one counted before
    askDue_ = false;
    asked_ = true;
    askedSend_ = sends_;
    answerAt_ = statuses + answers;
}

bool TConfigurationHeld::AnswerOverdue(int64_t nowMs, int64_t limitMs) const {
    return asked_ && !askDue_ && nowMs - askedMs_ >= limitMs;
}

TConfigurationHeld::Word TConfigurationHeld::OnStatus(
    const std::array<uint16_t, kConfigRegisters>& kept, uint8_t flags, uint64_t status) {
    Word word;
    const bool answer = asked_ && status >= answerAt_;
    const unsigned claimed = KeptGroups();
    for (int g = 0; g < kConfigGroups; ++g) {
        if (!(claimed & (1u << g))) continue;
        Group& s = groups_[g];
        const bool shows = Shows(g, kept, flags);
        switch (s.St) {
            case State::Held:
                if (!shows) {
                    // Nothing was on its way: it lost or changed what it held.
                    s.St = State::Owed;
                    word.Changed |= 1u << g;
                }
                break;
            case State::Awaiting:
                if (shows)
                    Held(g, word);
                else if (answer && s.LastSend <= askedSend_)
                    Lost(g, word);
                break;
            case State::Owed:
            case State::Failed:
                // Taken after all (a send that came late): nothing more goes.
                if (shows) Held(g, word);
                break;
        }
    }
    if (answer) asked_ = false;
    return word;
}

void TConfigurationHeld::Held(int g, Word& word) {
    groups_[g].St = State::Held;
    groups_[g].Rounds = 0;
    word.Taken |= 1u << g;
    boxGroups_ &= ~(1u << g);
}

void TConfigurationHeld::Lost(int g, Word& word) {
    Group& s = groups_[g];
    word.Lost |= 1u << g;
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
        groups_[g] = {};
        if (claimed & (1u << g)) groups_[g].St = State::Owed;
    }
    askDue_ = asked_ = false;
    boxGroups_ = 0;
}

void TConfigurationHeld::TryAgain() {
    for (Group& s : groups_)
        if (s.St == State::Failed) {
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
    const unsigned groups = boxGroups_ & Failed();
    boxGroups_ = 0;
    return NotTakenText(groups);
}

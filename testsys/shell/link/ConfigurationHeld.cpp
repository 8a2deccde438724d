#include "testsys/shell/link/ConfigurationHeld.h"

#include <algorithm>
#include <utility>

#include "testsys/shell/link/TestSetReplies.h"

namespace {

/// The kind of a configuration command: its code; one kind for the two codes of a switch; an
/// analog input's function or angle (switched on and off by two codes) per input and function
/// or angle.
uint32_t KindOf(const uint8_t* m, size_t size) {
    uint8_t code = m[0];
    if (code == CmdSoundOn) code = CmdSoundOff;
    if (code == CmdNetworkSyncOff) code = CmdNetworkSyncOn;
    const int k = code & 0x0F;
    const bool onOff = ConfigurationGroup(code) == static_cast<int>(TConfigGroup::AnalogInputs) &&
                       (k == AnalogInputOn || k == AnalogInputOff);
    if (!onOff) return static_cast<uint32_t>(code) << 16;
    const uint32_t input = 0x1000000u | (static_cast<uint32_t>(code & 0xF0) << 16);
    if (size >= 3 && m[1] == 0x05) return input | 0x100 | m[2];  // an angle
    return size >= 2 ? input | m[1] : input;                     // a function
}

const char* GroupName(int g) {
    switch (static_cast<TConfigGroup>(g)) {
        case TConfigGroup::Inputs:
            return "бинарные входы";
        case TConfigGroup::Outputs:
            return "бинарные выходы";
        case TConfigGroup::AnalogInputs:
            return "аналоговые входы";
        case TConfigGroup::Service:
            break;
    }
    return "сервисные настройки";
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
        const uint32_t key = KindOf(command, size);
        std::erase_if(kept_, [key](const Kind& k) { return k.Key == key; });
        kept_.push_back({key, g, Bytes(command, command + size)});
        Took(g, command, size);
        askDue_ = true;
    }
}

void TConfigurationHeld::Took(int g, const uint8_t* command, size_t size) {
    Group& s = groups_[g];
    s.LastSend = sends_;
    switch (s.St) {
        case State::Unknown:
            s.SentUnknown = true;
            return;
        case State::Held:
            s.Rounds = 0;
            [[fallthrough]];
        case State::Awaiting:
            s.Register = ReplyChecksumOn(s.Register, command, size);
            s.St = State::Awaiting;
            return;
        case State::Owed:
            // Taken now, the rest after it: the register it will show goes on from here.
            s.Register = ReplyChecksumOn(s.Register, command, size);
            return;
        case State::Failed:
            // A new try: everything of the group goes again.
            s.Register = ReplyChecksumOn(s.Register, command, size);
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

unsigned TConfigurationHeld::KeptGroups() const {
    unsigned groups = 0;
    for (const Kind& k : kept_) groups |= 1u << k.GroupIndex;
    return groups;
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
    for (int g = 0; g < kConfigGroups; ++g) {
        const Group& s = groups_[g];
        if (s.St == State::Awaiting || (s.St == State::Unknown && s.SentUnknown)) groups |= 1u << g;
    }
    return groups;
}

void TConfigurationHeld::SentAgain(unsigned groups) {
    ++sends_;
    for (int g = 0; g < kConfigGroups; ++g) {
        Group& s = groups_[g];
        if (!(groups & (1u << g)) || s.St != State::Owed) continue;
        const Bytes again = Kept(1u << g);
        s.Register = ReplyChecksumOn(s.Register, again.data(), again.size());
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

TConfigurationHeld::Word TConfigurationHeld::OnStatus(const std::array<uint16_t, 4>& kept,
                                                      uint64_t status, uint8_t flags) {
    flags_ = flags;
    Word word;
    const bool answer = asked_ && status >= answerAt_;
    for (int g = 0; g < kConfigGroups; ++g) {
        Group& s = groups_[g];
        const bool told = answer && s.LastSend <= askedSend_;
        switch (s.St) {
            case State::Unknown:
                if (!s.SentUnknown) {
                    // The program claims nothing of it yet: whatever it holds is the start.
                    s.Register = kept[g];
                    s.St = State::Held;
                } else if (told) {
                    // Sent before anything was heard of it: what it took is not known.
                    s.Register = kept[g];
                    s.St = State::Owed;
                    s.SentUnknown = false;
                    word.Lost |= 1u << g;
                }
                break;
            case State::Held:
                if (kept[g] != s.Register) {
                    // Nothing was on its way: it lost or changed what it held.
                    s.Register = kept[g];
                    s.St = State::Owed;
                    word.Changed |= 1u << g;
                }
                break;
            case State::Awaiting:
                if (kept[g] == s.Register) {
                    s.St = State::Held;
                    s.Rounds = 0;
                    word.Taken |= 1u << g;
                    boxGroups_ &= ~(1u << g);
                } else if (told) {
                    Lost(g, kept[g], word);
                }
                break;
            case State::Owed:
                break;
            case State::Failed:
                s.Register = kept[g];  // what it holds now, for the next try
                break;
        }
    }
    if (answer) asked_ = false;
    return word;
}

void TConfigurationHeld::Lost(int g, uint16_t kept, Word& word) {
    Group& s = groups_[g];
    s.Register = kept;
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
    const unsigned keptGroups = KeptGroups();
    for (int g = 0; g < kConfigGroups; ++g) {
        Group& s = groups_[g];
        s = {};
        s.St = (keptGroups & (1u << g)) ? State::Owed : State::Held;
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
        return s.St == State::Owed || s.St == State::Awaiting ||
               (s.St == State::Unknown && s.SentUnknown);
    });
}

std::string TConfigurationHeld::ServiceNames() const {
    const auto kept = [&](uint8_t code) {
        const uint8_t m[1] = {code};
        const uint32_t key = KindOf(m, 1);
        return std::any_of(kept_.begin(), kept_.end(),
                           [key](const Kind& k) { return k.Key == key; });
    };
    std::string names;
    for (const auto& [code, name] : {std::pair<uint8_t, const char*>{CmdSoundOn, "звук"},
                                     {CmdNetworkSyncOn, "синхронизация от сети"},
                                     {CmdGpsStartTime, "время старта по GPS"}})
        if (kept(code)) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

bool TConfigurationHeld::KeptAs(uint8_t on, bool& state) const {
    const uint8_t m[1] = {on};
    const uint32_t key = KindOf(m, 1);
    for (const Kind& k : kept_)
        if (k.Key == key) {
            state = k.Command[0] == on;
            return true;
        }
    return false;
}

std::string TConfigurationHeld::NotTakenText(unsigned groups) const {
    std::string names;
    const auto add = [&](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
    for (int g = 0; g < kConfigGroups; ++g) {
        if (!(groups & (1u << g))) continue;
        if (g != static_cast<int>(TConfigGroup::Service)) {
            add(GroupName(g));
            continue;
        }
        // The switches the test set shows otherwise than the program set them; the GPS start
        // time, which no status shows, when they agree.
        const size_t before = names.size();
        bool wanted = false;
        if (KeptAs(CmdSoundOn, wanted) && wanted != ((flags_ & StatusSoundOn) != 0)) add("звук");
        if (KeptAs(CmdNetworkSyncOn, wanted) && wanted != ((flags_ & StatusNetworkSyncOn) != 0))
            add("синхронизация от сети");
        const uint8_t gps[1] = {CmdGpsStartTime};
        const uint32_t gpsKey = KindOf(gps, 1);
        if (names.size() == before &&
            std::any_of(kept_.begin(), kept_.end(),
                        [gpsKey](const Kind& k) { return k.Key == gpsKey; }))
            add("время старта по GPS");
        if (names.size() == before) add(GroupName(g));
    }
    return names.empty() ? std::string() : kSettingsNotTakenText + names + ".";
}

std::string TConfigurationHeld::TakeBoxText() {
    const unsigned groups = boxGroups_ & Failed();
    boxGroups_ = 0;
    return NotTakenText(groups);
}

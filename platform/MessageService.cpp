/*
 * Routes message boxes through one replaceable service and returns the button chosen. The helpers
 * for errors, warnings, notices and questions end in ShowMessageBox, which answers by itself in
 * unattended mode and otherwise asks the current service. Until another is set, that service
 * prints to stderr and takes the first button.
 */
#include "platform/MessageService.h"

#include <cstdio>

#include "platform/EventLoop.h"

namespace {

class QuietMessages : public MessageService {
public:
    int Show(const std::string& text, const std::string&, MsgKind, unsigned buttons) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return FirstButtonResult(buttons);
    }
};

QuietMessages quiet;
MessageService* current = &quiet;
bool unattended = false;
int standing = 0;

}  // namespace

void AnswerMessagesUnattended(bool on) {
    unattended = on;
}

bool MessagesUnattended() {
    return unattended;
}

// Refusal comes first: Yes, No and Cancel together give mrNo here but mrYes from
// FirstButtonResult.
int UnattendedAnswer(unsigned buttons) {
    if (buttons & mbNo) return mrNo;
    if (buttons & mbCancel) return mrCancel;
    return FirstButtonResult(buttons);
}

int FirstButtonResult(unsigned buttons) {
    if (buttons & mbOK) return mrOk;
    if (buttons & mbYes) return mrYes;
    if (buttons & mbAbort) return mrAbort;
    if (buttons & mbRetry) return mrRetry;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbIgnore) return mrIgnore;
    if (buttons & mbCancel) return mrCancel;
    // A mask with none of these bits, 0 included, counts as OK.
    return mrOk;
}

MessageService& Messages() {
    return *current;
}

// Null brings back the built-in service, so current is never null. The service is not owned and
// must outlive its use here.
void SetMessageService(MessageService* service) {
    current = service ? service : &quiet;
}

int ShowMessageBox(const std::string& text, MsgKind kind, unsigned buttons,
                   const std::string& caption) {
    if (unattended) {
        // Indexed by the answer, so the order must follow the mr values.
        static const char* const kNames[] = {"",      "OK",     "Cancel", "Abort",
                                             "Retry", "Ignore", "Yes",    "No"};
        const int answer = UnattendedAnswer(buttons);
        std::fprintf(stderr, "message while the program ends, answered %s: %s\n", kNames[answer],
                     text.c_str());
        return answer;
    }
    // The destructor lowers the count even when Show throws.
    struct Standing {
        Standing() { ++standing; }
        ~Standing() { --standing; }
    } box;
    return Messages().Show(text, caption, kind, buttons);
}

int BoxesStanding() {
    return standing;
}

void ShowError(const std::string& text) {
    ShowMessageBox(text, MsgKind::Error);
}
void ShowWarning(const std::string& text) {
    ShowMessageBox(text, MsgKind::Warning);
}
void ShowInfo(const std::string& text) {
    ShowMessageBox(text, MsgKind::Information);
}

int AskQuestion(const std::string& text, unsigned buttons) {
    return ShowMessageBox(text, MsgKind::Confirmation, buttons);
}

ScriptedMessages::ScriptedMessages() : previous_(&Messages()) {
    SetMessageService(this);
}

ScriptedMessages::~ScriptedMessages() {
    // Restores only while still current, so a service set later is not displaced.
    if (&Messages() == this) SetMessageService(previous_ == this ? nullptr : previous_);
}

int ScriptedMessages::Show(const std::string& text, const std::string& caption, MsgKind kind,
                           unsigned buttons) {
    EventLoop& loop = AppLoop();
    // An index stays valid when boxes shown during the hold below make shown_ reallocate.
    const size_t index = shown_.size();
    shown_.push_back({text, caption, kind, buttons, loop.NowMs(), loop.NowMs()});
    int r = default_ != mrNone ? default_ : FirstButtonResult(buttons);
    if (!answers_.empty()) {
        // Taken before the hold, so a box opened meanwhile gets the next answer.
        r = answers_.front();
        answers_.pop_front();
    }
    if (holdMs_ > 0) {
        // Read for a while: the loop runs under the box, as it does under a real one.
        const unsigned clears = clears_;
        ++standing_;
        loop.StandAsBox(holdMs_);
        --standing_;
        // After a change of clears_ the index may no longer belong to this box.
        if (clears == clears_) shown_[index].closedMs = loop.NowMs();
    }
    return r;
}

std::vector<std::string> ScriptedMessages::Texts() const {
    std::vector<std::string> out;
    for (const auto& s : shown_) out.push_back(s.text);
    return out;
}

#pragma once
// Message boxes as a service: the windows answer them with real dialogs, tests from a script.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

enum class MsgKind { Error, Warning, Information, Confirmation };

// Buttons, combined with |.
enum MsgButton : unsigned {
    mbOK = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};
constexpr unsigned mbOKCancel = mbOK | mbCancel;
constexpr unsigned mbYesNo = mbYes | mbNo;
constexpr unsigned mbYesNoCancel = mbYes | mbNo | mbCancel;

// Modal results, with the values the dialog functions return.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

/// Shows one modal message and returns the button pressed.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int Show(const std::string& text, const std::string& caption, MsgKind kind,
                     unsigned buttons) = 0;
};

/// The service the program uses; a quiet one that answers with the first button until a
/// program or test installs its own.
MessageService& Messages();
/// Installs a service (not owned); nullptr restores the quiet default.
void SetMessageService(MessageService* service);

/// The program is told to end (the end of the session): from now on no message waits for an
/// answer. Each is written to the standard error and answered at once with UnattendedAnswer.
void AnswerMessagesUnattended(bool on = true);
bool MessagesUnattended();
/// The answer of a message no one is there to answer: the button that starts nothing (No, else
/// Cancel, else OK or the first).
int UnattendedAnswer(unsigned buttons);

/// The boxes standing now: shown through ShowMessageBox and not answered yet. A box is modal and
/// the program's loop runs under it, so code that a timer or a report runs meanwhile may find
/// one standing (and another box shown then stands on top of it).
int BoxesStanding();

/// Shorthands.
int ShowMessageBox(const std::string& text, MsgKind kind = MsgKind::Information,
                   unsigned buttons = mbOK, const std::string& caption = {});
void ShowError(const std::string& text);
void ShowWarning(const std::string& text);
void ShowInfo(const std::string& text);
/// Asks a question; returns the button pressed.
int AskQuestion(const std::string& text, unsigned buttons = mbYesNo);

/// Records the messages shown and answers them from a queue (for tests). With an empty queue
/// it answers with the default answer, or the first button when no default is set. It answers
/// at once, or as a user who reads the box first: each box stands for a while, the program's
/// loop running under it as under a real modal box (timers fire, reports come in, other boxes
/// open on top of it), and is answered then.
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MsgKind kind;
        unsigned buttons;
        int64_t openedMs = 0;  ///< the program's loop time the box opened
        int64_t closedMs = 0;  ///< and was answered (the same without a hold)
    };

    ScriptedMessages();
    ~ScriptedMessages() override;

    int Show(const std::string& text, const std::string& caption, MsgKind kind,
             unsigned buttons) override;

    void Answer(int result) { answers_.push_back(result); }
    /// Forgets the answers no box has taken (after a command that asks only sometimes).
    void DropAnswers() { answers_.clear(); }
    void SetDefaultAnswer(int result) { default_ = result; }
    /// Every box from now on stands `ms` of the program's loop time before it is answered
    /// (0: at once).
    void HoldOpen(unsigned ms) { holdMs_ = ms; }
    /// Whether one of its boxes stands now.
    bool Standing() const { return standing_ > 0; }
    const std::vector<Shown>& All() const { return shown_; }
    std::vector<std::string> Texts() const;
    size_t Count() const { return shown_.size(); }
    void Clear() {
        shown_.clear();
        ++clears_;
    }

private:
    std::deque<int> answers_;
    std::vector<Shown> shown_;
    int default_ = mrNone;
    unsigned holdMs_ = 0;
    int standing_ = 0;
    unsigned clears_ = 0;  // a box standing across a Clear is no longer in the record
    MessageService* previous_;
};

/// The modal result of the first button of a set (OK, Yes, Abort, Retry ...).
int FirstButtonResult(unsigned buttons);

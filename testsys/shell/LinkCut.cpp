/*
 * Words the messages for a check that was cut short and asks the link whether the test set still
 * answers. Without a link both questions are answered with yes.
 */
#include "testsys/shell/LinkCut.h"

#include "platform/MessageService.h"
#include "testsys/shell/DataModuleCom.h"
#include "testsys/shell/ServiceCommands.h"

std::string LinkCutText(const std::string& what) {
    return what.empty() ? std::string(kNoLinkText) : std::string(kNoLinkText) + "\n" + what;
}

void ShowLinkCut(const std::string& what) {
    ShowWarning(LinkCutText(what));
}

std::string CutPointText(int index, int count) {
    // The index counts from 0 and is shown from 1: index 2 of 5 reads "3 из 5". A negative index
    // names no point.
    if (index < 0) return "Прервана проверка точки.";
    return "Прервана проверка точки " + std::to_string(index + 1) + " из " + std::to_string(count) +
           ".";
}

std::string CutStepText(int step, int count) {
    std::string text = "Прерван шаг " + std::to_string(step);
    if (count > 0) text += " из " + std::to_string(count);
    return text + ".";
}

namespace {

/// A report this fresh proves the test set (it reports at least every 500 ms).
constexpr int kFreshReportMs = 1000;

}  // namespace

bool TestSetAnswers(TDataModuleCom* link) {
    // A fresh report settles the question, so ReachTestSet is called just when there is none.
    return !link || link->Answering(kFreshReportMs) || link->ReachTestSet();
}

bool TestSetConfirmsNoTrip(TDataModuleCom* link) {
    return !link || link->ConfirmAnswering();
}

/*
 * Holds one process-wide pointer to the dialog service and falls back to a built-in object that
 * declines every dialog, so callers get a usable reference without a null check.
 */
#include "graphlib/markers/RecordDialogs.h"

namespace {

/// Confirms nothing and shows nothing.
class QuietRecordDialogs : public IRecordDialogs {
public:
    void ShowValueForm(int, int, int, const MasTexts&, double) override {}
    void UpdateValueForm(const MasReal&, double) override {}
    void CloseValueForm() override {}
    // Leaves the caller's time untouched, as 2 means not confirmed.
    int ExecuteMarkerTimeDialog(const std::string&, double&) override { return 2; }
    int ExecuteMarkerNameDialog(std::string&, int32_t&) override { return 2; }
    int ExecuteSymmetricalTimeDialog(TSymmetricalTimeArgs&) override { return 7; }
    int ExecuteFrequencyTimeDialog(TFrequencyTimeArgs&) override { return 7; }
};

QuietRecordDialogs quiet;
IRecordDialogs* installed = nullptr;

}  // namespace

IRecordDialogs& RecordDialogs() {
    return installed ? *installed : quiet;
}

void SetRecordDialogs(IRecordDialogs* dialogs) {
    // Only the pointer is stored, so the service must outlive its installation.
    installed = dialogs;
}

bool RecordDialogsQuiet() {
    return installed == nullptr;
}

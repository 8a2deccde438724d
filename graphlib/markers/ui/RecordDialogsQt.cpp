/*
 * Connects the Qt value and marker forms to the record-dialog interface. A stateless adapter
 * passes each call on to the free function of the same name, and the installer registers one
 * shared instance of it.
 */
#include "graphlib/markers/ui/RecordDialogsQt.h"

#include "graphlib/markers/RecordDialogs.h"
#include "graphlib/markers/ui/FormFreqTime.h"
#include "graphlib/markers/ui/FormSymetrT.h"
#include "graphlib/markers/ui/FormValue.h"
#include "graphlib/markers/ui/FormValueMarker.h"

namespace {

class QtRecordDialogs : public IRecordDialogs {
public:
    // The leading :: is needed in each of these methods: inside the class the plain name means the
    // method itself, which would then call itself without end.
    void ShowValueForm(int left, int top, int count, const MasTexts& legend,
                       double timeFactor) override {
        ::ShowValueForm(left, top, count, legend, timeFactor);
    }
    void UpdateValueForm(const MasReal& values, double time) override {
        ::UpdateValueForm(values, time);
    }
    void CloseValueForm() override { ::CloseValueForm(); }
    int ExecuteMarkerTimeDialog(const std::string& name, double& time) override {
        return ::ExecuteMarkerTimeDialog(name, time);
    }
    int ExecuteMarkerNameDialog(std::string& name, int32_t& align) override {
        return ::ExecuteMarkerNameDialog(name, align);
    }
    int ExecuteSymmetricalTimeDialog(TSymmetricalTimeArgs& args) override {
        return ::ExecuteSymmetricalTimeDialog(args);
    }
    int ExecuteFrequencyTimeDialog(TFrequencyTimeArgs& args) override {
        return ::ExecuteFrequencyTimeDialog(args);
    }
};

}  // namespace

void InstallQtRecordDialogs() {
    // Static because the service is registered by pointer and has to outlive this call.
    static QtRecordDialogs dialogs;
    if (RecordDialogsQuiet()) SetRecordDialogs(&dialogs);
}

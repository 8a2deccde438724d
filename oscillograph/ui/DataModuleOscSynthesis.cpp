// The shell's dialogs of the hodographs and the synthesised signals: the services the record
// windows call (set here for both programs) and the commands of the File menu that open a new
// hodograph or a window of synthesised signals.

#include <QMdiArea>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/files/SignalSelection.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "oscillograph/FileHeadFun.h"
#include "oscillograph/PoleFun.h"
#include "oscillograph/ui/DataModuleOsc.h"
#include "oscillograph/ui/FormFunction.h"
#include "oscillograph/ui/FormGodograph.h"
#include "oscillograph/ui/FormGodographZ.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

/// The format's record is of the .A32 kind, which has no impedance hodograph.
bool IsA32Record(int32_t format) {
    const TFileHeadGraph* head = RecordFormatHead(format);
    return format == 2 && head && Q(ExtractFileExt(head->FileName)).toUpper() == ".A32";
}

}  // namespace

void TDataModuleOsc::InstallDialogServices() {
    TOscillographServices& s = OscillographServices();
    s.ExecuteSynthesisDialog = [](TFileHeadGraph& head, QWidget* parent) {
        auto* list = dynamic_cast<TFileHeadFun*>(&head);
        return list ? ExecuteSynthesisDialog(*list, parent) : int(mrCancel);
    };
    s.BuildChannels = [](TFileHeadGraph& head) {
        if (auto* list = dynamic_cast<TFileHeadFun*>(&head)) list->BuildChannels();
    };
    s.ExecuteHodographDialog = [](TFileHeadGraph& head, QWidget* parent) {
        return ExecuteHodographDialog(&head, parent);
    };
    s.ExecuteImpedanceHodographDialog = [](TFileHeadGraph& head, TConfigGraph& config,
                                           QWidget* parent) {
        return ExecuteImpedanceHodographDialog(&head, config, parent);
    };
    HodographDialog = [this](int subKind) {
        if (subKind == 101) return ExecuteHodographDialog(nullptr, DialogParent()) == mrOk;
        if (ExecuteImpedanceHodographDialog(nullptr, ConfigGraph, DialogParent()) != mrOk)
            return false;
        if (IsA32Record(ConfigGraph.RecordFormat)) {
            ShowInfo("Для даного формату функція не доступна!");
            return false;
        }
        return true;
    };
    Synthesis = [this] { SynthesisCommand(); };
}

void TDataModuleOsc::SynthesisCommand() {
    TFileHeadFun& list = FileHeadFun();
    if (ExecuteSynthesisDialog(list, DialogParent()) != mrOk || list.CountValid() == 0 || !mdiArea_)
        return;
    // The signals are computed (their records read): the dialog's place repainted and the busy
    // pointer from the first moment.
    TWorkProgress work(DialogParent(), "Синтез", false);
    work.Tell(0);
    list.BuildChannels();
    auto* w = new TFormChild;
    auto& d = w->CreateDisplay<TPoleFun>();
    w->acTableForm->setEnabled(static_cast<bool>(TableWindow));
    InstallHooks(d, "Синтез: " + d.GetFormulaList());
    w->setWindowTitle(Q(d.Name));
    d.LoadData();
    d.ApplyXRange();
    w->ShowIn(*mdiArea_);
    d.Arrange();
    work.Finish();
}

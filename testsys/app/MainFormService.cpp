// The service commands: the analysis program, help, about box, link switch, the test set's
// service items and the analog inputs.

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTime>

#include <cstdio>

#include "platform/ChildProcess.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/app/MainForm.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/service/ui/AboutBox.h"
#include "testsys/shell/service/ui/AnalogInputDialog.h"
#include "testsys/shell/service/ui/AnalogInputWindows.h"
#include "testsys/shell/service/ui/AuxSupplyDialog.h"
#include "testsys/shell/service/ui/GpsStartDialog.h"
#include "testsys/shell/service/ui/PasswordDialog.h"
#include "testsys/shell/settings/Settings.h"

namespace {

constexpr const char* kHelpDocument = "DUZU_HELP_rus.pdf";
constexpr const char* kAnalysisProgram = "mirvas";
/// The status bar's word for a test set that answers (kNoLinkText while it does not).
constexpr const char* kTestSetAnsweringText = "Установка отвечает";

}  // namespace

void TFormMainDArorore::miOscylographClick() {
    // The previous copy is ended through its own handle; one that has ended by itself is
    // simply forgotten.
    analysis_->Terminate();
    int error = 0;
    if (!analysis_->Start(folder_ + kAnalysisProgram, {"{$WN}"}, error)) {
        char text[160];
        std::snprintf(text, sizeof text, "Ошибка загрузки модуля \"Осциллограф\". Код ошибки %d",
                      error);
        ShowError(text);
    }
}

void TFormMainDArorore::acHelpContecstExecute() {
    const QString path = QString::fromStdString(folder_ + kHelpDocument);
    if (!QFileInfo::exists(path)) {
        ShowError(std::string("Файл справки не найден <") + kHelpDocument + ">!");
        return;
    }
    OpenDocument(path);
}

void TFormMainDArorore::acAboutExecute() {
    ShowAboutBox(this);
}

void TFormMainDArorore::SetLinkMode(bool on) {
    LinkEnabled = on;
    ShowLinkState();
}

void TFormMainDArorore::ShowLinkState() {
    // The switch shows the user's choice (LinkEnabled), the status bar the link as it is: the
    // test set answering or not, whatever the switch says (the poll keeps looking for it).
    const bool on = LinkEnabled;
    if (linkShownOn_ != int(on)) {
        linkShownOn_ = int(on);
        acConect->setText(on ? "Связь" : "Без связи");
        acConect->setIcon(
            style()->standardIcon(on ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    }
    const QString state = QString::fromUtf8(LinkConnected() ? kTestSetAnsweringText : kNoLinkText);
    if (stbDuzu[1]->text() != state) stbDuzu[1]->setText(state);
}

void TFormMainDArorore::ShowLinkNotice(const std::string& text) {
    const QString line = QTime::currentTime().toString("HH:mm:ss") + " " + Q(text);
    stbModule->setText(line);
    stbModule->setToolTip(line);
}

void TFormMainDArorore::SendOpenModuleBinaryConfig() {
    TModuleWindow* w = Module(mkGeneral);
    if (!w) w = Module(mkDistance);
    TConfigGeneral* config = w ? w->ModuleConfig() : nullptr;
    if (!config) return;
    // One failure, one message: the output settings go only after the input settings went.
    if (config->SendBinaryInputConfig()) config->SendBinaryOutputConfig(false);
}

void TFormMainDArorore::acConectExecute() {
    if (LinkEnabled && LinkConnected()) {
        SetLinkMode(false);
        return;
    }
    // Switching on, or a click on the switch while the test set it is on for does not answer:
    // the user wants the link. The test set is asked at once (one that has just come back, or
    // on a port chosen a moment ago); without its answer the switch is off, and says so.
    if (!DataModuleCom || !DataModuleCom->LinkUp()) {
        SetLinkMode(false);
        ShowWarning(NoLinkPortText());
        return;
    }
    SendOpenModuleBinaryConfig();
    SetLinkMode(true);
}

void TFormMainDArorore::RefreshConfigMenu() {
    const bool connected = LinkConnected();
    miVolume->setChecked(SoundShownOn());
    miVolume->setEnabled(connected);
    RefreshCapabilities();
    miSynchroNet->setVisible(true);
    miSynchroNet->setChecked(NetworkSyncShownOn());
    miSynchroNet->setEnabled(connected);
    miSynchroGPS->setVisible(true);
    miSynchroGPS->setChecked(GpsSyncOn);
    miSynchroGPS->setEnabled(true);
    miTimeStartForGPS->setVisible(true);
    miTimeStartForGPS->setEnabled(GpsSyncOn);
    miOperCurrent->setVisible(true);
    miWindowAInput->setVisible(true);
    miWindowAngle->setVisible(AnalogFunctionsAvailable);
    miAI->setVisible(true);
}

void TFormMainDArorore::miVolumeClick() {
    ToggleSound();
    miVolume->setChecked(SoundOn == 1);
}

void TFormMainDArorore::miSynchroNetClick() {
    ToggleNetworkSync();
    miSynchroNet->setChecked(NetworkSyncOn == 1);
}

void TFormMainDArorore::miSynchroGPSClick() {
    GpsSyncOn = !GpsSyncOn;
    miSynchroGPS->setChecked(GpsSyncOn);
    miTimeStartForGPS->setEnabled(GpsSyncOn);
}

void TFormMainDArorore::miTimeStartForGPSClick() {
    if (ExecuteGpsStartTimeDialog(GpsStartTime, this) != mrOk || !LinkConnected()) return;
    stbDuzu[1]->clear();
    SendGpsStartTime(GpsStartTime);
}

void TFormMainDArorore::miAboutDeviceClick() {
    SendAboutDevice();
}

void TFormMainDArorore::miSystemFuncClick() {
    if (!LinkConnected()) {
        ShowError(NoLinkPortText());
        return;
    }
    std::string password;
    if (ExecutePasswordDialog(password, this) != mrOk) return;
    // The test set may have gone while the dialog was open.
    if (!password.empty() && !LinkConnected()) {
        ShowError(NoLinkPortText());
        return;
    }
    SendSystemPassword(password);
}

void TFormMainDArorore::miOperCurrentClick() {
    if (DataModuleCom) ExecuteAuxSupplyDialog(DataModuleCom->AuxSupplyVoltage, this);
}

void TFormMainDArorore::acAnalogExecute() {
    ShowMultimeter(this);
}

void TFormMainDArorore::miWindowAInputClick() {
    ShowAnalogInputsWindow(this);
}

void TFormMainDArorore::miWindowAngleClick() {
    ShowAnglesWindow(this);
}

void TFormMainDArorore::miAIClick() {
    if (ExecuteAnalogInputConfig(AnalogInputConfig, this) != mrOk) return;
    // Every module window lists the analog inputs in the output modes of its configuration
    // page; the independent source also in the contact combos of its composite page.
    if (TModuleWindow* w = OpenModule()) w->AnalogInputConfigChanged();
    SendAnalogInputConfigOrReport();
}

/*
 * Carries the main window's service commands to the test set and words the boxes shown when it
 * cannot be reached. The toggles, the GPS time, the password and the device query go out through
 * TrySend, which turns a port error into false, and a toggled switch changes only after its byte
 * was sent. A toggle starts from the state last reported by the test set where there is one, not
 * from the program's own variable. The no-link box gets its details from TestSetPortLine, which
 * works out the port's condition anew at each call.
 */
#include "testsys/shell/service/ServiceCommands.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "graphlib/core/SystemValue.h"
#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/link/TestSetCommands.h"
#include "testsys/shell/service/AnalogInputs.h"

bool LinkEnabled = false;
int SoundOn = 0;
int NetworkSyncOn = 0;
bool GpsSyncOn = false;
TDateTime GpsStartTime = 0;
bool NetworkSyncAvailable = false, GpsAvailable = false, AuxSupplyAvailable = false;

namespace {

constexpr int kSecondsPerDay = 86400;

/// Sends the bytes; false when the port refused them. A setting the test set keeps is kept by
/// the link too: its statuses must show it taken, and a restart gets it again.
bool TrySend(const Bytes& bytes, bool setting = false) {
    // Only SerialPortError becomes false; an exception of another type passes on to the caller.
    try {
        if (setting)
            DataModuleCom->SendConfiguration(bytes);
        else
            DataModuleCom->SendBytes(bytes);
        return true;
    } catch (const SerialPortError&) {
        return false;
    }
}

/// Toggles a 0/1 switch from the state the menu shows by sending the byte of its new state;
/// the switch follows only a successful send.
bool Toggle(int& state, bool shownOn, uint8_t onByte, uint8_t offByte) {
    if (!LinkConnected()) return false;
    // Works from the shown state, not from `state`: with the menu showing on, offByte goes out
    // even if `state` is still 0.
    const int next = shownOn ? 0 : 1;
    if (!TrySend({next == 1 ? onByte : offByte}, true)) return false;
    state = next;
    return true;
}

/// The switch as the test set's last status showed it; the program's own while none did.
bool ShownOn(int reported, int state) {
    // A negative `reported` means no status has told the state. With reported 0 and state 1 the
    // switch shows off while connected, and on once the link is down.
    return LinkConnected() && reported >= 0 ? reported != 0 : state == 1;
}

int Digit(char ch) {
    return ch >= '0' && ch <= '9' ? ch - '0' : -1;
}

}  // namespace

bool LinkConnected() {
    return DataModuleCom && DataModuleCom->Connected;
}

std::string TestSetPortLine() {
    if (!DataModuleCom) return {};
    TDataModuleCom& link = *DataModuleCom;
    // PortDevice may be unset; the path is then empty too, and the line ends with the unnamed-port
    // text.
    const std::string path = link.PortDevice ? link.PortDevice(link.PortNumber) : std::string();
    std::string line = "Порт COM" + std::to_string(link.PortNumber);
    if (!path.empty()) line += " (" + path + ")";
    line += ": ";
    if (path.empty()) return line + kPortUnnamedText + ".";
    // The link itself holds this port open, so the probe below is skipped and the silence is put
    // down to the test set.
    if (!link.PortUnusable && link.dComPort.IsOpen()) return line + kPortAnswerlessText + ".";
    // The result is read as an errno value, with 0 for a port that opens; codes without a case of
    // their own get the general text.
    switch (SerialPort::OpenError(path)) {
        case 0:
            // It opens now: the next poll opens it too, and then it is the test set's turn.
            return line + kPortAnswerlessText + ".";
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return line + kPortMissingText + ".";
        case EACCES:
        case EPERM:
            return line + kPortNoAccessText + ".";
        case EBUSY:
            return line + kPortBusyText + ".";
        case ENOTTY:
            return line + kPortNotTerminalText + ".";
        default:
            return line + kPortFailsText + ".";
    }
}

std::string NoLinkPortText() {
    const std::string port = TestSetPortLine();
    std::string text = kNoLinkText;
    if (!port.empty()) text += "\n" + port;
    return text + "\n" + kChoosePortText;
}

std::string LinkSwitchedOffText() {
    return std::string(kNoLinkText) + "\n" + kLinkSwitchedOffLine;
}

bool LinkSwitchLetsRunStart() {
    if (LinkEnabled) return true;
    ShowWarning(LinkConnected() ? std::string(kNoLinkText) + "\n" + kLinkSwitchedOffAnsweringText
                                : NoLinkPortText());
    return false;
}

void ShowLinkSwitchedOff(const std::string& what) {
    ShowWarning(what.empty() ? LinkSwitchedOffText() : LinkSwitchedOffText() + "\n" + what);
}

void RefreshCapabilities() {
    NetworkSyncAvailable = true;
    GpsAvailable = true;
    AuxSupplyAvailable = true;
    // Only a count of zero or less is replaced, so a count already known keeps its value, and
    // AnalogFunctionsAvailable is then left alone as well.
    if (AnalogInputCount <= 0) {
        AnalogInputCount = 6;
        AnalogFunctionsAvailable = true;
    }
}

bool SoundShownOn() {
    // The link is tested before DataModuleCom is dereferenced; -1 makes ShownOn fall back on
    // SoundOn.
    return ShownOn(LinkConnected() ? DataModuleCom->SentSettings().SoundReported() : -1, SoundOn);
}

bool NetworkSyncShownOn() {
    return ShownOn(LinkConnected() ? DataModuleCom->SentSettings().NetworkSyncReported() : -1,
                   NetworkSyncOn);
}

bool ToggleSound() {
    return Toggle(SoundOn, SoundShownOn(), CmdSoundOn, CmdSoundOff);
}

bool ToggleNetworkSync() {
    return Toggle(NetworkSyncOn, NetworkSyncShownOn(), CmdNetworkSyncOn, CmdNetworkSyncOff);
}

TTimeOfDay TimeOfDay(TDateTime t) {
    // Infinity and NaN have no time of day and cannot be rounded to an integer, so they give
    // 00:00:00.
    if (!std::isfinite(t)) return {};
    // floor goes towards minus infinity, so a negative t still gives a fraction from 0 up: -0.25
    // becomes 0.75, which is 18:00:00.
    const double dayFraction = t - std::floor(t);
    // In the last half second of a day the rounding reaches 86400; the remainder turns that into
    // 0, so the result is 00:00:00 and not 24:00:00.
    long long s = std::llround(dayFraction * kSecondsPerDay) % kSecondsPerDay;
    if (s < 0) s += kSecondsPerDay;
    return {static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)};
}

bool SendGpsStartTime(TDateTime localTime) {
    if (!LinkConnected()) return false;
    const TTimeOfDay utc = TimeOfDay(LocalTimeToUtc(localTime));
    return TrySend(GpsStartTimeCommand(utc.Hours, utc.Minutes, utc.Seconds), true);
}

bool SendSystemPassword(const std::string& password) {
    // The message is built before the link is looked at, so a missing password is reported even
    // without a link module.
    const Bytes message = PasswordCommand(password);
    if (message.empty()) {
        ShowError(kNoPasswordText);
        return false;
    }
    // Only the link module has to exist here; unlike the other commands this one does not ask for
    // Connected.
    if (!DataModuleCom) return false;
    if (TrySend(message)) {
        DataModuleCom->PasswordSent();
        return true;
    }
    ShowError(ComPortErrorText);
    return false;
}

bool SendAboutDevice() {
    if (!LinkConnected()) {
        ShowError(NoLinkPortText());
        return false;
    }
    return TrySend({CmdAboutDevice});
}

void SendAnalogInputConfigOrReport() {
    if (LinkConnected())
        SendAnalogInputConfig(true);
    else
        ShowError(kAnalogNotSentText);
}

void FormatTimeHMS(std::string& text, TDateTime t) {
    // The loop writes at indexes 0, 1, 3, 4, 6 and 7, so a shorter text is replaced by the
    // template first. In a longer one the other characters stay.
    if (text.size() < 8) text = "00:00:00";
    const TTimeOfDay d = TimeOfDay(t);
    char buf[3];
    const int parts[3] = {d.Hours, d.Minutes, d.Seconds};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(buf, sizeof buf, "%02d", parts[i]);
        text[i * 3] = buf[0];
        text[i * 3 + 1] = buf[1];
    }
}

bool ParseTimeHMS(std::string_view text, TDateTime& t) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = Digit(text[i * 3]), lo = Digit(text[i * 3 + 1]);
        if (hi < 0 || lo < 0) return false;
        parts[i] = hi * 10 + lo;
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
    // Reached only after every check, so a refused text leaves t unchanged. 06:00:00 gives 21600 /
    // 86400 = 0.25 of a day.
    t = (parts[0] * 3600 + parts[1] * 60 + parts[2]) / double(kSecondsPerDay);
    return true;
}

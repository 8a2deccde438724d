/*
 * Starts a run in two steps that must keep their order: ReadStartSettings loads the global
 * settings, then TDuzuProgram builds the main window, which takes its graph configuration from
 * them. Both steps get the settings folder from RunSettingsFolder, so the window writes the
 * settings back where they were read. The constructor body joins the finished members by
 * callbacks, because Main is built before Link and Preview exist.
 */
#include "testsys/app/DuzuProgram.h"

#include <unistd.h>

#include <functional>

#include "faultloc/FaultLocation.h"
#include "graphlib/config/ConfigGraph.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/FormRangeIZ.h"

std::string RunSettingsFolder(const std::string& programFolder, const TStartOptions& options) {
    return options.SettingsFolder.empty() ? programFolder : options.SettingsFolder;
}

void ReadStartSettings(const std::string& programFolder, const TStartOptions& options) {
    SetDefaultConfigGraph(ConfigGraph);
    InitDeviceSettings(RunSettingsFolder(programFolder, options), CurrentDate());
    InitFaultLocation(programFolder);  // the fault-location working files mirvas.kz1..kz3
}

QString InstanceKey(const TStartOptions& options) {
    QString key = QString("ZDH.O_kq_szv_IKOW!-%1").arg(getuid());
    // The hash covers the folder's text as given, so two spellings of one folder normally make two
    // keys. User 1000 without a folder gets a key ending in "-1000".
    if (!options.SettingsFolder.empty())
        key += QString("-%1").arg(std::hash<std::string>{}(options.SettingsFolder), 0, 16);
    return key;
}

TDuzuProgram::TDuzuProgram(const std::string& programFolder, const TStartOptions& options)
    : Main(programFolder, RunSettingsFolder(programFolder, options)) {
    Link.PortNumberSetting = [] { return Settings.PortNumber; };
    Link.PortSpeedSetting = [] { return Settings.PortSpeed; };
    if (!options.DeviceFolder.empty()) {
        // The options are captured by copy, since the callback outlives the constructor's
        // reference.
        Link.PortDevice = [options](int number) { return StartPortDevice(options, number); };
        Link.RelayPortDevice = Link.PortDevice;
    }
    // The report comes in whatever wait read it: its box opens once the loop is free.
    Link.OnDeviceInfo = [this](const std::string& text) {
        Link.ShowWhenFree(MsgKind::Information, [text] { return text; });
    };
    Link.OnLinkState = [this] { Main.ShowLinkState(); };
    Link.OnLinkNotice = [this](const std::string& text) { Main.ShowLinkNotice(text); };
    Preview.RangeDialog = [](const TRangeDialogTexts& texts, bool equalScale, TDrawBounds& range) {
        return ExecuteRangeDialog(texts, equalScale, range);
    };
    Main.SetLinkMode(false);
}

#pragma once
// duzu as its main builds it, for the program and for a test that starts it the same way: what
// the units read before any window exists, the name of its single-instance guard, and the four
// program-wide objects (oscillograph module, main window, link, preview module) with the link
// pointed where the run's options say.

#include <QString>

#include <string>

#include "oscillograph/ui/DataModuleOsc.h"
#include "testsys/app/MainForm.h"
#include "testsys/app/StartOptions.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/testwin/ui/DataModPreview.h"

/// The folder of a run's settings: the option's, or the program folder.
std::string RunSettingsFolder(const std::string& programFolder, const TStartOptions& options);

/// Before any window: the graph defaults, the settings, names and calibration files of the run's
/// settings folder, and the fault-location working files of the program folder.
void ReadStartSettings(const std::string& programFolder, const TStartOptions& options);

/// The guard's name: one running copy per user, and per settings folder when a run names one
/// (a run on the emulated test set keeps its own settings beside the user's copy).
QString InstanceKey(const TStartOptions& options);

/// The program-wide objects in the order the program creates them; they live until the program
/// ends.
class TDuzuProgram {
public:
    TDuzuProgram(const std::string& programFolder, const TStartOptions& options);
    TDuzuProgram(const TDuzuProgram&) = delete;
    TDuzuProgram& operator=(const TDuzuProgram&) = delete;

    TDataModuleOsc Oscillograph;  ///< registers the record display's tool cursors
    TFormMainDArorore Main;
    TDataModuleCom Link;
    TDataModPreview Preview;
};

#pragma once
// The program-wide state of duzu for one program-level test: what the main window, the link
// and the module windows keep between commands (settings, calibration, ranges, the link switch
// and the link in use, the test set's capabilities and sound and synchronisation switches, the
// module host, the names file, the protocol's mark) starts as the program starts, whatever
// ran before in the process, and is put back however the test ends.

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "tests/support/ScopedValue.h"
#include "testsys/app/MainForm.h"
#include "testsys/regimes/Vector.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/service/AnalogInputs.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/settings/Settings.h"

class DuzuProgramState {
private:
    ScopedValue<TSettings> settings_{Settings};
    ScopedValue<TCalibration> calibration_{Calibration};
    ScopedValue<TNameObj> names_{NameObj};
    ScopedValue<TDeviceRangeTable> ranges_{DeviceRangeTable};
    ScopedValue<TDacFactors> dacFactors_{DacFactors};
    ScopedValue<TConfigGraph> configGraph_{ConfigGraph};
    ScopedValue<TSystemValue> systemValue_{SystemValue};
    ScopedValue<TAnalogInputConfig> analogInputConfig_{AnalogInputConfig};
    ScopedValue<TModuleHost> moduleHost_{ModuleHost, TModuleHost{}};
    ScopedValue<TDataModuleCom*> link_{DataModuleCom, nullptr};
    ScopedValue<bool> linkEnabled_{LinkEnabled, false};
    ScopedValue<int> analogInputs_{AnalogInputCount, 6};
    ScopedValue<bool> analogFunctions_{AnalogFunctionsAvailable, true};
    ScopedValue<int> sound_{SoundOn, 0};
    ScopedValue<int> networkSync_{NetworkSyncOn, 0};
    ScopedValue<bool> gpsSync_{GpsSyncOn, false};
    ScopedValue<bool> networkSyncAvailable_{NetworkSyncAvailable, false};
    ScopedValue<bool> gpsAvailable_{GpsAvailable, false};
    ScopedValue<bool> auxSupplyAvailable_{AuxSupplyAvailable, false};
    ScopedValue<bool> protocolUnsaved_{ProtocolUnsaved, false};
    ScopedValue<bool> closeAllowed_{CloseAllowed, true};
    ScopedValue<bool> rangeLimitHit_{RangeLimitHit, false};
    ScopedValue<bool> autoSaveConfig_{AutoSaveConfig, true};
};

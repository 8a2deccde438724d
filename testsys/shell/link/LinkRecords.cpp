/*
 * Unpacks a configuration reply into a TDeviceConfiguration: each flag bit becomes a bool, while
 * the input count and supply voltage are copied as reported.
 */
#include "testsys/shell/link/LinkRecords.h"

TDeviceConfiguration DeviceConfigurationOf(const TConfigurationReply& r) {
    // Every default is overwritten below, so none survives a report.
    TDeviceConfiguration c;
    c.AnalogInputCount = r.AnalogInputCount;
    c.AnalogFunctionsAvailable = (r.Flags & ConfigAnalogFunctions) != 0;
    c.SoundOn = (r.Flags & ConfigSoundOn) != 0;
    c.NetworkSyncAvailable = (r.Flags & ConfigNetworkSyncAvailable) != 0;
    c.NetworkSyncOn = (r.Flags & ConfigNetworkSyncOn) != 0;
    c.GpsAvailable = (r.Flags & ConfigGpsAvailable) != 0;
    c.AuxSupplyAvailable = (r.Flags & ConfigAuxSupplyAvailable) != 0;
    c.OutputMaskAvailable = (r.Flags & ConfigOutputMask) != 0;
    c.AuxSupplyVoltage = r.AuxSupplyVoltage;
    return c;
}

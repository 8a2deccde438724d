#pragma once
// What duzu's command line may ask of one run. With no options the program keeps everything in
// its own folder and opens the serial devices of /dev, as always. For a run on the emulated test
// set (scripts/run duzu --emulated) it is pointed elsewhere for that run only:
//
//   --settings-folder DIR  the settings (Duzu.cft, Duzu.cfn, Calibrate.clb), the MRZS windows'
//                          files, the objects' work folder and the current folder are DIR's, not
//                          the program folder's; the stroke font, the manual and mirvas still come
//                          from the program folder
//   --device-folder DIR    the port numbers name devices in DIR instead of /dev: COM1 is
//                          DIR/ttyS0, 101 DIR/ttyUSB0, 201 DIR/ttyACM0 (links a user may make
//                          without root)

#include <string>
#include <vector>

struct TStartOptions {
    std::string SettingsFolder;  ///< with its trailing '/'; empty: the program folder
    std::string DeviceFolder;    ///< without a trailing '/'; empty: /dev
    bool Help = false;           ///< --help
};

/// Reads the arguments after the program's name (Qt's own already taken away). False with
/// `error` set for an argument it does not know, an option without its folder or a folder that
/// does not exist.
bool ParseStartOptions(const std::vector<std::string>& args, TStartOptions& options,
                       std::string& error);
/// The --help text.
std::string StartUsage();
/// The device of a port number for these options.
std::string StartPortDevice(const TStartOptions& options, int portNumber);

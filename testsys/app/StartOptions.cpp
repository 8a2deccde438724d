/*
 * Turns the command line into the folders of one run and maps port numbers to device paths under
 * them. ParseStartOptions checks each folder as it meets it and stops at the first error, so
 * options read before that error stay set. StartPortDevice later relies on the form the parser
 * stored, without a closing slash.
 */
#include "testsys/app/StartOptions.h"

#include <filesystem>
#include <system_error>

#include "platform/SerialPort.h"

namespace {

/// The folder an option names, made absolute: a run started from elsewhere still finds it.
bool Folder(const std::string& option, const std::string& value, std::string& folder,
            std::string& error) {
    namespace fs = std::filesystem;
    // With an error code the file system calls report failure without throwing, so an unreadable
    // path is refused like a missing one.
    std::error_code ec;
    if (value.empty() || !fs::is_directory(value, ec)) {
        error = option + ": no such folder: " + value;
        return false;
    }
    // Normalizing resolves "." and ".." but keeps a closing slash, which the loop strips; the root
    // "/" stays whole.
    folder = fs::absolute(value, ec).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return true;
}

}  // namespace

bool ParseStartOptions(const std::vector<std::string>& args, TStartOptions& options,
                       std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            options.Help = true;
            continue;
        }
        if (a != "--settings-folder" && a != "--device-folder") {
            error = "unknown argument: " + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a folder";
            return false;
        }
        std::string folder;
        // The next argument is consumed as the value whatever it looks like, so "--help" after an
        // option is taken as a folder name.
        if (!Folder(a, args[++i], folder, error)) return false;
        if (a == "--settings-folder")
            options.SettingsFolder = folder == "/" ? folder : folder + "/";
        else
            options.DeviceFolder = folder;
    }
    return true;
}

std::string StartUsage() {
    return "usage: duzu [--settings-folder DIR] [--device-folder DIR]\n"
           "  --settings-folder DIR  keep this run's settings (Duzu.cft, Duzu.cfn, Calibrate.clb)\n"
           "                         and work files in DIR instead of the program folder\n"
           "  --device-folder DIR    port numbers name devices in DIR instead of /dev:\n"
           "                         COM1 is DIR/ttyS0, 101 DIR/ttyUSB0, 201 DIR/ttyACM0\n"
           "scripts/run duzu --emulated [DEVICE] starts duzu this way on the emulated test set.\n";
}

// Only the last path component is kept: with /tmp/dev as the folder, "/dev/ttyUSB0" becomes
// "/tmp/dev/ttyUSB0". An empty path is returned as it is.
std::string StartPortDevice(const TStartOptions& options, int portNumber) {
    const std::string path = SerialPortDevicePath(portNumber);
    if (path.empty() || options.DeviceFolder.empty()) return path;
    // "/dev/ttyS0" -> DIR + "/ttyS0"
    return options.DeviceFolder + path.substr(path.rfind('/'));
}

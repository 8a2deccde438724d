#pragma once
// The analysis program as its entry builds it, in the order of its start-up: the application's
// title "MIRVAS" and icon, the units' initialisation (the graph configuration's defaults of this
// program, the record formats, the fault-location objects with their working files), the
// oscillograph's data module with the fault-location commands, then the main window, which reads
// the settings files and leaves the record named on the command line for the module's command
// timer.

#include <memory>
#include <string>
#include <vector>

class TDataModuleOsc;
class TFormMainOscylograph;

/// The command line with the record it names (the parameters up to the first one with "{$")
/// as one parameter in full, a relative name taken in `startFolder`; switches stay as they
/// are.
std::vector<std::string> CommandLineInFolder(std::vector<std::string> parameters,
                                             const std::string& startFolder);

class TMirvasProgram {
public:
    /// parameters: the command line without the program's name; programFolder with its
    /// trailing '/'. A record named relative to the current folder is named in full before
    /// the main window makes the working folder current.
    TMirvasProgram(std::vector<std::string> parameters, const std::string& programFolder);
    ~TMirvasProgram();

    TDataModuleOsc& Module() const { return *module_; }
    TFormMainOscylograph& MainWindow() const { return *main_; }

private:
    std::unique_ptr<TDataModuleOsc> module_;
    std::unique_ptr<TFormMainOscylograph> main_;
};

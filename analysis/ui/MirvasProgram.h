#pragma once
// The analysis program as its entry builds it, in the order of its start-up: the application's
// title "MIRVAS" and icon, the units' initialisation (the graph configuration's defaults of this
// program, the record formats), the oscillograph's data module, then the main window, which reads
// the settings files and leaves the record named on the command line for the module's command
// timer.

#include <memory>
#include <string>
#include <vector>

class TDataModuleOsc;
class TFormMainOscylograph;

class TMirvasProgram {
public:
    /// parameters: the command line without the program's name; programFolder with its
    /// trailing '/'.
    TMirvasProgram(std::vector<std::string> parameters, const std::string& programFolder);
    ~TMirvasProgram();

    TDataModuleOsc& Module() const { return *module_; }
    TFormMainOscylograph& MainWindow() const { return *main_; }

private:
    std::unique_ptr<TDataModuleOsc> module_;
    std::unique_ptr<TFormMainOscylograph> main_;
};

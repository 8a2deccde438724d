/*
 * Starts the analysis program and takes it down again. The constructor first fixes the record name
 * against the current folder, then initialises the units, creates the data module and builds the
 * main window on it. The module's callbacks are connected last, because they need the window as
 * parent for their dialogs.
 */
#include "analysis/ui/MirvasProgram.h"

#include <QApplication>

#include <algorithm>
#include <filesystem>

#include "analysis/ui/FormAbout.h"
#include "analysis/ui/FormMainOscylograph.h"
#include "faultloc/FaultLocation.h"
#include "faultloc/ui/FaultLocationActions.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/ProgramIcon.h"
#include "oscillograph/ui/DataModuleOsc.h"

std::vector<std::string> CommandLineInFolder(std::vector<std::string> parameters,
                                             const std::string& startFolder) {
    const std::string name = CommandLineRecordName(parameters);
    if (name.empty() || std::filesystem::path(name).is_absolute()) return parameters;
    const auto switches = std::find_if(parameters.begin(), parameters.end(), [](const auto& p) {
        return p.find("{$") != std::string::npos;
    });
    // With start folder "/data/run", the parameters "../a.rec" and "{$WN}" become "/data/a.rec"
    // and "{$WN}".
    std::vector<std::string> full{
        (std::filesystem::path(startFolder) / name).lexically_normal().string()};
    full.insert(full.end(), switches, parameters.end());
    return full;
}

TMirvasProgram::TMirvasProgram(std::vector<std::string> parameters,
                               const std::string& programFolder) {
    // With an error code current_path returns an empty path instead of throwing, and the record
    // name then stays relative.
    std::error_code ec;
    parameters =
        CommandLineInFolder(std::move(parameters), std::filesystem::current_path(ec).string());
    QApplication::setApplicationName("MIRVAS");
    QApplication::setWindowIcon(ProgramIcon(TProgramIcon::Analysis));
    InitConfigGraphUnit(kAnalysisRecordFormat);
    InitFaultLocation(programFolder);
    module_ = std::make_unique<TDataModuleOsc>();
    main_ = std::make_unique<TFormMainOscylograph>(*module_, std::move(parameters), programFolder);
    // The callbacks look up main_ when they are called, not now.
    module_->ShowAboutBox = [this] { ShowAnalysisAboutBox(main_.get()); };
    module_->FaultLocation = {[this] { LocalKZ1Action(main_.get()); },
                              [this] { LocalKZ2Action(main_.get()); },
                              [this] { LocalKZ3Action(main_.get()); }};
    // Called after the callbacks are assigned, so the module can take them into account.
    module_->UpdateServices();
}

TMirvasProgram::~TMirvasProgram() {
    main_.reset();  // the window lets go of the module's menus first
    module_.reset();
}

#include "analysis/ui/MirvasProgram.h"

#include <QApplication>

#include "analysis/ui/FormAbout.h"
#include "analysis/ui/FormMainOscylograph.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/ProgramIcon.h"
#include "oscillograph/ui/DataModuleOsc.h"

TMirvasProgram::TMirvasProgram(std::vector<std::string> parameters,
                               const std::string& programFolder) {
    QApplication::setApplicationName("MIRVAS");
    QApplication::setWindowIcon(ProgramIcon(TProgramIcon::Analysis));
    InitConfigGraphUnit(kAnalysisRecordFormat);
    module_ = std::make_unique<TDataModuleOsc>();
    main_ = std::make_unique<TFormMainOscylograph>(*module_, std::move(parameters), programFolder);
    module_->ShowAboutBox = [this] { ShowAnalysisAboutBox(main_.get()); };
}

TMirvasProgram::~TMirvasProgram() {
    main_.reset();  // the window lets go of the module's menus first
    module_.reset();
}

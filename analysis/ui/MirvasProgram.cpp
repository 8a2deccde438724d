#include "analysis/ui/MirvasProgram.h"

#include <QApplication>

#include "analysis/ui/FormAbout.h"
#include "analysis/ui/FormMainOscylograph.h"
#include "faultloc/FaultLocation.h"
#include "faultloc/ui/FaultLocationActions.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/ui/ProgramIcon.h"
#include "oscillograph/ui/DataModuleOsc.h"

TMirvasProgram::TMirvasProgram(std::vector<std::string> parameters,
                               const std::string& programFolder) {
    QApplication::setApplicationName("MIRVAS");
    QApplication::setWindowIcon(ProgramIcon(TProgramIcon::Analysis));
    InitConfigGraphUnit(kAnalysisRecordFormat);
    InitFaultLocation(programFolder);
    module_ = std::make_unique<TDataModuleOsc>();
    main_ = std::make_unique<TFormMainOscylograph>(*module_, std::move(parameters), programFolder);
    module_->ShowAboutBox = [this] { ShowAnalysisAboutBox(main_.get()); };
    module_->FaultLocation = {[this] { LocalKZ1Action(main_.get()); },
                              [this] { LocalKZ2Action(main_.get()); },
                              [this] { LocalKZ3Action(main_.get()); }};
    module_->UpdateServices();
}

TMirvasProgram::~TMirvasProgram() {
    main_.reset();  // the window lets go of the module's menus first
    module_.reset();
}

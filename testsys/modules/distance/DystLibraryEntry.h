#pragma once
// Distance diagrams in the single-regime library (record tag 11): an entry owns its copy of
// the fault model, and the library writes and reads the diagram's stream followed by the
// model's 236-byte block through the kind installed here.

#include <memory>

#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"

/// A distance diagram kept in the library, with the fault model it owns.
class TLibVectDiagramDyst : public TVectDiagramDyst {
public:
    explicit TLibVectDiagramDyst(TConfigGeneral* config);
    std::unique_ptr<TParamDyst> OwnModel;
};

/// A library entry copied from a page's diagram and its fault model (the caller converts it to
/// secondary values); GeneralUse cleared unless the fault type is 7.
std::unique_ptr<TLibVectDiagramDyst> MakeDystLibraryEntry(const TVectDiagramDyst& diagram,
                                                          const TParamDyst& model,
                                                          TConfigGeneral* config);

/// Installs the distance diagrams' kind into the single-regime library (LibDystEntryKind);
/// the program calls it once at start-up, before any library is loaded.
void InstallDystLibraryEntries();

/*
 * Lets the regime library store distance diagrams together with their fault model. An entry owns
 * its model, and the base class's Model pointer refers to it. Entries come either from a stream or
 * as copies made by MakeDystLibraryEntry, and InstallDystLibraryEntries must run before the
 * library needs the reader and writer.
 */
#include "testsys/modules/distance/DystLibraryEntry.h"

#include "testsys/regimes/LibRegimsGeneral.h"

namespace {

/// The library's reader and writer of tag-11 records.
class TDystEntryKind : public TLibDystEntryKind {
public:
    void Write(const TGeneral& entry, ByteWriter& f) const override {
        const auto& diagram = dynamic_cast<const TVectDiagramDyst&>(entry);
        diagram.Write(f);
        if (diagram.Model) {
            diagram.Model->Write(f);
        } else {
            // Read expects a model after every diagram, so a default one is written to keep the
            // record's layout.
            TParamDyst defaults;
            defaults.Write(f);
        }
    }

    std::unique_ptr<TGeneral> Read(ByteReader& f, TConfigGeneral* config) const override {
        auto entry = std::make_unique<TLibVectDiagramDyst>(config);
        entry->Read(f);
        entry->OwnModel->Read(f);
        // GeneralUse is derived from the fault type here, just as in MakeDystLibraryEntry.
        entry->GeneralUse = entry->OwnModel->FaultType == kFaultIndependent;
        return entry;
    }
};

}  // namespace

TLibVectDiagramDyst::TLibVectDiagramDyst(TConfigGeneral* config)
    : TVectDiagramDyst(config), OwnModel(std::make_unique<TParamDyst>()) {
    Model = OwnModel.get();
}

std::unique_ptr<TLibVectDiagramDyst> MakeDystLibraryEntry(const TVectDiagramDyst& diagram,
                                                          const TParamDyst& model,
                                                          TConfigGeneral* config) {
    auto entry = std::make_unique<TLibVectDiagramDyst>(config);
    entry->Assign(diagram);
    entry->OwnModel->Assign(model);
    entry->GeneralUse = model.FaultType == kFaultIndependent;
    return entry;
}

void InstallDystLibraryEntries() {
    // Static storage keeps the registered pointer valid after this function returns.
    static const TDystEntryKind kind;
    LibDystEntryKind = &kind;
}

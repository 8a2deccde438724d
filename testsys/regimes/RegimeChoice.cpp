/*
 * Builds the rows of the regime chooser in one pass over the library. Listed weighs each entry by
 * its kind, the filter and the composite kind, and RegimeChooserRows turns the accepted ones into
 * rows. The library is only read, and nothing is kept between calls.
 */
#include "testsys/regimes/RegimeChoice.h"

#include "platform/FileIO.h"
#include "testsys/regimes/LibRegimsGeneral.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/NameDigram.h"
#include "testsys/regimes/VectDiagram.h"

namespace {

bool Listed(const TGeneral* entry, TRegimKind filter, int compositeKind, bool includeIndependent) {
    const TRegimKind kind = RegimKindOf(entry);
    // A composite kind other than 1 counts as AC, so an unexpected value lists the same entries as
    // 0.
    const bool ac = compositeKind != 1;
    auto passes = [filter](TRegimKind k) { return filter == rkAny || filter == k; };
    switch (kind) {
        case rkVectDiagram:
        case rkDystDiagram:
            return ac && (filter == rkAny || filter == rkVectDiagram || filter == rkDystDiagram) &&
                   (includeIndependent || !dynamic_cast<const TVectDiagram*>(entry)->GeneralUse);
        case rkDigram:
            return ac && passes(kind) && dynamic_cast<const TNameDigram*>(entry)->Deleted == 0;
        case rkHarmonic:
        case rkRampAC:
        case rkBeat:
            return ac && passes(kind);
        case rkDiagramDirect:
        case rkRampDC:
            return !ac && passes(kind);
        default:
            // Pure run states such as rkComposite end here and stay unlisted even under rkAny.
            return false;
    }
}

}  // namespace

std::vector<TRegimeChoiceRow> RegimeChooserRows(const TLibRegimsGeneral& lib, TRegimKind filter,
                                                int compositeKind, bool includeIndependent) {
    std::vector<TRegimeChoiceRow> rows;
    for (size_t i = 0; i < lib.Entries.size(); ++i) {
        const TGeneral* e = lib.Entries[i].get();
        if (!Listed(e, filter, compositeKind, includeIndependent)) continue;
        const bool digram = RegimKindOf(e) == rkDigram;
        // Index is the library position, not the row number: if entries 0 and 2 pass, the second
        // row carries 2.
        rows.push_back({static_cast<int>(i), digram ? ExtractFileName(e->FileName) : e->FileName,
                        GetRegimeTypeName(e)});
    }
    return rows;
}

/*
 * Ties each module kind to its menu place, flags, window slot and opening function in one constant
 * table. A caller fetches a row with ModuleInfo and calls its opener, which passes on the file
 * name and, for the distance module, a prepared object or, for the MRZS window, a variant. The
 * rows must stand in the order of TModuleKind, because the lookup uses the kind as the index and
 * does not compare the stored one.
 */
#include "testsys/app/ModuleTable.h"

#include <cstddef>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/ui/FormZona.h"
#include "testsys/modules/distance/ui/FormDystance.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/relays/ui/FormDiffRele.h"
#include "testsys/modules/relays/ui/FormFRele.h"
#include "testsys/modules/relays/ui/FormIRele.h"
#include "testsys/modules/relays/ui/FormOvercurrent.h"
#include "testsys/modules/relays/ui/FormPRele.h"
#include "testsys/modules/relays/ui/FormPromRele.h"
#include "testsys/modules/relays/ui/FormURele.h"
#include "testsys/modules/synchro/ui/FormSynchro.h"
#include "testsys/testwin/ui/FormAnyFreq.h"
#include "testsys/testwin/ui/FormGeneral.h"

namespace {

// Gives the module's own open function the signature that TModuleOpener asks for, so it fits the
// table. Only the file name is passed on; Prepared and Variant have no effect here.
TModuleWindow* OpenOvercurrent(const TModuleOpenArgs& a) {
    return OpenOvercurrentModule(a.FileName);
}
TModuleWindow* OpenPromRele(const TModuleOpenArgs& a) {
    return OpenPromReleModule(a.FileName);
}
TModuleWindow* OpenURele(const TModuleOpenArgs& a) {
    return OpenUReleModule(a.FileName);
}
TModuleWindow* OpenIRele(const TModuleOpenArgs& a) {
    return OpenIReleModule(a.FileName);
}
TModuleWindow* OpenFRele(const TModuleOpenArgs& a) {
    return OpenFReleModule(a.FileName);
}
TModuleWindow* OpenPRele(const TModuleOpenArgs& a) {
    return OpenPReleModule(a.FileName);
}
TModuleWindow* OpenGeneral(const TModuleOpenArgs& a) {
    return OpenGeneralModule(a.FileName);
}
/// The zone editor of the distance module's impedance plane: the oscillograph's, with the
/// tolerance page and the coordinates shown and the file buttons hidden, in the display colours.
int EditDystZones(TZonaData& zones, bool& primary, QWidget* preview) {
    // The dialog's parent is the top-level window holding the preview, or none when preview is
    // null.
    return ExecuteZonesDialog(&zones, primary, preview, false, true, true,
                              ConfigGraph.BackgroundColor, ConfigGraph.AxesColor,
                              ConfigGraph.TextColor, preview ? preview->window() : nullptr);
}
TModuleWindow* OpenDystance(const TModuleOpenArgs& a) {
    // The hook is set before the window opens, so the module finds its editor in place from the
    // start. The cast below is unchecked: Prepared must hold a TObjDyst or be null.
    DystZoneEditor = EditDystZones;
    // A RIO import comes as the object the open window made of the file.
    return OpenDystanceModule(a.FileName, std::static_pointer_cast<TObjDyst>(a.Prepared));
}
TModuleWindow* OpenAnyFreq(const TModuleOpenArgs& a) {
    return OpenAnyFreqModule(a.FileName);
}
TModuleWindow* OpenDiffRele(const TModuleOpenArgs& a) {
    return OpenDiffReleModule(a.FileName);
}
TModuleWindow* OpenSynchro(const TModuleOpenArgs& a) {
    return OpenSynchroModule(a.FileName);
}
// Serves two rows that share slot 11. The variant comes from the arguments, not from the row, so
// the caller must fill it in.
TModuleWindow* OpenMRZC(const TModuleOpenArgs& a) {
    return OpenMRZCModule(a.FileName, a.Variant);
}

using enum TModuleMenu;

// clang-format off
const std::array<TModuleInfo, mkModuleCount> kModules = {{
    // kind           name                    names primary shows  menu        slot var opener
    {mkGeneral,     "Независимый источник",   0,  true,  true,  Top,        0,  0, OpenGeneral},
    {mkDistance,    "Дистанционная защита",   1,  true,  true,  Top,        1,  0, OpenDystance},
    {mkOvercurrent, "Токовая защита",         5,  false, true,  Top,        2,  0, OpenOvercurrent},
    {mkPromRele,    "Промежуточные реле",     2,  false, false, SimpleRele, 3,  0, OpenPromRele},
    {mkURele,       "Реле напряжения",        3,  false, false, SimpleRele, 4,  0, OpenURele},
    {mkIRele,       "Реле тока",              4,  false, false, SimpleRele, 5,  0, OpenIRele},
    {mkFRele,       "Реле частоты",           6,  false, false, SimpleRele, 6,  0, OpenFRele},
    {mkPRele,       "Реле мощности",          7,  false, false, SimpleRele, 7,  0, OpenPRele},
    {mkDiffRele,    "Дифференциальные реле",  10, false, false, SimpleRele, 8,  0, OpenDiffRele},
    {mkSynchro,     "Синхронизатор",          8,  false, true,  Top,        9,  0, OpenSynchro},
    {mkAnyFreq,     "Независимая частота",    9,  true,  true,  Special,    10, 0, OpenAnyFreq},
    {mkMRZC,        "МРЗС-05М",               11, false, true,  Special,    11, 0, OpenMRZC},
    {mkMRZC05L,     "МРЗС-05Л",               12, false, true,  Special,    11, 1, OpenMRZC},
}};
// clang-format on

}  // namespace

// The kind is the row index: mkSynchro is 9 and gives the tenth row. at() throws std::out_of_range
// for mkModuleCount.
const TModuleInfo& ModuleInfo(TModuleKind kind) {
    return kModules.at(static_cast<size_t>(kind));
}

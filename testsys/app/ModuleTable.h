#pragma once
// The thirteen test modules of the main window: the menu items ticked while each is open, its
// entry in the names file, whether the primary/secondary switch applies to it, its opener, and
// the order in which the main window's commands look for the open module.
//
// The opener is all the main window knows of a module's code: it returns the module window as
// a TModuleWindow (testsys/shell/module/ui/ModuleWindow.h), through which every command reaches it.
// Putting its opener into its row is how a module joins the program.

#include <array>

#include "testsys/shell/module/ui/ModuleWindow.h"

enum TModuleKind : int {
    mkGeneral = 0,  ///< independent source
    mkDistance,     ///< distance protection
    mkOvercurrent,  ///< overcurrent protection
    mkPromRele,     ///< intermediate relays
    mkURele,        ///< voltage relay
    mkIRele,        ///< current relay
    mkFRele,        ///< frequency relay
    mkPRele,        ///< power relay
    mkDiffRele,     ///< differential relay
    mkSynchro,      ///< synchronizer
    mkAnyFreq,      ///< independent frequency
    mkMRZC,         ///< MRZS-05M
    mkMRZC05L,      ///< MRZS-05L
    mkModuleCount
};

/// Opens a module's window (or focuses it) with the object the arguments name.
using TModuleOpener = TModuleWindow* (*)(const TModuleOpenArgs& args);

/// Where the module's ticked items live in the "Модуль" menu.
enum class TModuleMenu { Top, SimpleRele, Special };

struct TModuleInfo {
    TModuleKind Kind;
    const char* Name;        ///< the module's name in the menu and in the main caption
    int NameIndex;           ///< its entry of the names file (last object file)
    bool PrimaryEnabled;     ///< the primary/secondary actions are enabled while it is open
    bool ShowsPrimaryState;  ///< its configuration's primary flag is shown when it opens
    TModuleMenu Menu;
    int Slot;     ///< its window's singleton: both MRZS variants share one
    int Variant;  ///< MRZS: 0 MRZS-05M, 1 MRZS-05L; 0 for the others
    TModuleOpener Open;
};

inline constexpr int kModuleSlots = 12;

const TModuleInfo& ModuleInfo(TModuleKind kind);

/// The order in which the object, graphics and protocol commands look for the open module
/// (MRZS once, for both variants).
inline constexpr std::array<TModuleKind, 12> kObjectLookupOrder = {
    mkGeneral, mkDistance, mkOvercurrent, mkMRZC,     mkPromRele, mkURele,
    mkIRele,   mkFRele,    mkPRele,       mkDiffRele, mkSynchro,  mkAnyFreq};

/// The modules whose configuration the primary/secondary switch changes, in its lookup order.
inline constexpr std::array<TModuleKind, 6> kPrimaryLookupOrder = {
    mkGeneral, mkDistance, mkOvercurrent, mkMRZC, mkSynchro, mkAnyFreq};

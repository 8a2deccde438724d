#include "testsys/app/ModuleTable.h"

#include <cstddef>

namespace {

constexpr std::array<TModuleInfo, mkModuleCount> kModules = {{
    {mkGeneral, "Независимый источник", 0, true, true, TModuleMenu::Top, 0, 0},
    {mkDistance, "Дистанционная защита", 1, true, true, TModuleMenu::Top, 1, 0},
    {mkOvercurrent, "Токовая защита", 5, false, true, TModuleMenu::Top, 2, 0},
    {mkPromRele, "Промежуточные реле", 2, false, false, TModuleMenu::SimpleRele, 3, 0},
    {mkURele, "Реле напряжения", 3, false, false, TModuleMenu::SimpleRele, 4, 0},
    {mkIRele, "Реле тока", 4, false, false, TModuleMenu::SimpleRele, 5, 0},
    {mkFRele, "Реле частоты", 6, false, false, TModuleMenu::SimpleRele, 6, 0},
    {mkPRele, "Реле мощности", 7, false, false, TModuleMenu::SimpleRele, 7, 0},
    {mkDiffRele, "Дифференциальные реле", 10, false, false, TModuleMenu::SimpleRele, 8, 0},
    {mkSynchro, "Синхронизатор", 8, false, true, TModuleMenu::Top, 9, 0},
    {mkAnyFreq, "Независимая частота", 9, true, true, TModuleMenu::Special, 10, 0},
    {mkMRZC, "МРЗС-05М", 11, false, true, TModuleMenu::Special, 11, 0},
    {mkMRZC05L, "МРЗС-05Л", 12, false, true, TModuleMenu::Special, 11, 1},
}};

}  // namespace

const TModuleInfo& ModuleInfo(TModuleKind kind) {
    return kModules.at(static_cast<size_t>(kind));
}

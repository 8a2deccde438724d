#pragma once
// The opener the overcurrent and differential windows share: one window of a module at a time.

#include <memory>
#include <string>

#include "testsys/shell/module/ui/ModuleWindow.h"

/// The module's open window `open` brought to the front, or a new window W on a new object O
/// loaded from `fileName` (empty: a new object), which `open` then holds.
template <class W, class O>
W* OpenSingleModule(W*& open, const std::string& fileName) {
    if (open) {
        FocusModuleWindow(open);
        return open;
    }
    auto* w = new W();
    open = w;
    w->OpenWith(std::make_unique<O>(), fileName);
    return w;
}

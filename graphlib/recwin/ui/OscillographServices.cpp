/*
 * Forwards the record window's requests to hooks kept in one process-wide object. Each wrapper
 * looks its hook up at the moment of the call, so a hook set later takes effect from the next call
 * on. With the hook empty, the caller gets a fixed answer instead of the std::bad_function_call
 * that calling an empty std::function throws.
 */
#include "graphlib/recwin/ui/OscillographServices.h"

TOscillographServices& OscillographServices() {
    static TOscillographServices services;
    return services;
}

int RunSynthesisDialog(TFileHeadGraph& Head, QWidget* Parent) {
    const auto& f = OscillographServices().ExecuteSynthesisDialog;
    return f ? f(Head, Parent) : kServiceNotAvailable;
}

bool RunBuildChannels(TFileHeadGraph& Head) {
    const auto& f = OscillographServices().BuildChannels;
    // The hook returns nothing, so true means only that it was called.
    if (!f) return false;
    f(Head);
    return true;
}

int RunHodographDialog(TFileHeadGraph& Head, QWidget* Parent) {
    const auto& f = OscillographServices().ExecuteHodographDialog;
    return f ? f(Head, Parent) : kServiceNotAvailable;
}

int RunImpedanceHodographDialog(TFileHeadGraph& Head, TConfigGraph& Config, QWidget* Parent) {
    const auto& f = OscillographServices().ExecuteImpedanceHodographDialog;
    return f ? f(Head, Config, Parent) : kServiceNotAvailable;
}

TFormChild* HarmonicSourceWindowOf(const TPoleGraph& Display) {
    const auto& f = OscillographServices().HarmonicSourceWindow;
    return f ? f(Display) : nullptr;
}

std::vector<bool>* VisibleHarmonicsOf(TPoleGraph& Display) {
    const auto& f = OscillographServices().VisibleHarmonics;
    return f ? f(Display) : nullptr;
}

/*
 * Opens the voltage-relay window in its current-relay form, at most one at a time through the
 * opener, with FormIRele pointing to it.
 */
#include "testsys/modules/relays/ui/FormIRele.h"

#include "testsys/modules/relays/DataCurrentRele.h"

TFormIRele* FormIRele = nullptr;

TFormIRele* OpenIReleModule(const std::string& FileName) {
    if (FormIRele) {
        FocusModuleWindow(FormIRele);
        return FormIRele;
    }
    auto* w = new TFormIRele();
    FormIRele = w;
    w->OpenWith(std::make_unique<TDataCurrentRele>(), FileName);
    return w;
}

TFormIRele::TFormIRele(QWidget* parent) : TFormURele(skCurrent, parent) {}

TFormIRele::~TFormIRele() {
    // The test keeps another instance's pointer from being cleared.
    if (FormIRele == this) FormIRele = nullptr;
}

void TFormIRele::ForgetSingleton() {
    if (FormIRele == this) FormIRele = nullptr;
}

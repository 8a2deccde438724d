/*
 * Runs each method's dialog on its program-wide object and passes the modal result to Finish,
 * which writes the working file only on OK.
 */
#include "faultloc/ui/FaultLocationActions.h"

#include "faultloc/FaultLocation.h"
#include "faultloc/ui/FormKZ1.h"
#include "faultloc/ui/FormKZ2.h"
#include "faultloc/ui/FormKZ3.h"
#include "platform/MessageService.h"

namespace {

// The dialog call is an argument, so it has completed before this body runs and data already holds
// the accepted edits.
template <class Method>
int Finish(int result, Method& data) {
    if (result == mrOk) data.SaveWorkingFile(FaultLocationFolder());
    return result;
}

}  // namespace

int LocalKZ1Action(QWidget* parent) {
    return Finish(ExecuteKZ1Dialog(DataKZ1(), parent), DataKZ1());
}

int LocalKZ2Action(QWidget* parent) {
    return Finish(ExecuteKZ2Dialog(DataKZ2(), parent), DataKZ2());
}

int LocalKZ3Action(QWidget* parent) {
    return Finish(ExecuteKZ3Dialog(DataKZ3(), parent), DataKZ3());
}

/*
 * Specialises the shared form for records from two line ends, with Ukrainian texts and one more
 * button for the line parameters. The button opens the device editor on substation 1 in Copy, and
 * results go to the message boxes shared with the branched-line dialog.
 */
#include "faultloc/ui/FormKZ2.h"

#include <QGroupBox>
#include <QPushButton>

#include "faultloc/ui/FormCfgDeviceKZ.h"
#include "faultloc/ui/KZMultiEnded.h"
#include "faultloc/ui/KZWidgets.h"
#include "platform/MessageService.h"

namespace {

const TKZFormTexts kTexts =
    MultiEndedTexts("Визначення місця пошкодження за інформацією з двох сторін",
                    "Файл даних розрахунку КЗ (*.LK1)|*.LK1", "LK1");

}  // namespace

TFormKZ2::TFormKZ2(QWidget* parent) : TFormKZ(kTexts, 2, true, 194, parent) {
    btParamLine = KZButton(this, "Параметри приєднання...", "btParamLine", 8, 194 + 2 * 82, 170);
    connect(btParamLine, &QPushButton::clicked, this, [this] { btParamLineClick(); });
}

void TFormKZ2::btParamLineClick() {
    // Only fills the impedance argument that the editor requires. It is local, so nothing put into
    // it outlives the call.
    TKZComplex none;
    // The group caption is refreshed only after OK, as a cancelled editor gives no reason to
    // redraw it.
    if (ExecuteCfgDeviceKZDialog(kzDeviceLine, Copy.Substation1.Device, none, "п/ст 1", this) ==
        mrOk)
        ShowGroupCaption(0);
}

void TFormKZ2::ShowResult(int code) {
    ShowMultiEndedResult(Copy, code, false);
}

int ExecuteKZ2Dialog(TDataKZ2& Data, QWidget* parent) {
    return RunKZDialog<TFormKZ2>(Data, parent);
}

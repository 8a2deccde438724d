/*
 * Specialises the shared form for a line with a branch and three substations, adding a button that
 * removes loaded records. Removal has to clear the record itself, the file name shown in the edit
 * and the data kept in Copy together, since each is stored separately.
 */
#include "faultloc/ui/FormKZ3.h"

#include <QLineEdit>
#include <QPushButton>

#include "faultloc/ui/FormDelAvar.h"
#include "faultloc/ui/KZMultiEnded.h"
#include "faultloc/ui/KZWidgets.h"
#include "platform/MessageService.h"

namespace {

const TKZFormTexts kTexts = MultiEndedTexts("Визначення місця пошкодження лінії з відгалуженням",
                                            "Файл даних розрахунку КЗ (*.LK3)|*.LK3", "LK3");

}  // namespace

TFormKZ3::TFormKZ3(QWidget* parent) : TFormKZ(kTexts, 3, true, 194, parent) {
    btDelAvar = KZButton(this, "Вилучити аварію...", "btDelAvar", 8, 0, 170);
    ExtraButton = btDelAvar;
    connect(btDelAvar, &QPushButton::clicked, this, [this] { btDelAvarClick(); });
}

void TFormKZ3::btDelAvarClick() {
    int index = 0;
    if (ExecuteDelAvarDialog(index, this) != mrOk) return;
    for (int k = 0; k < 3; ++k) {
        // Index 3 stands for all three substations and 0 to 2 for a single one. With index 1, the
        // passes for k = 0 and k = 2 are skipped.
        if (index != 3 && index != k) continue;
        if (!Records[static_cast<size_t>(k)]) continue;
        Records[static_cast<size_t>(k)].reset();
        Subs[static_cast<size_t>(k)].edNameAvar->clear();
        Subs[static_cast<size_t>(k)].edNameAvar->setToolTip({});
        Copy.Substation[static_cast<size_t>(k)].RecordFileName.clear();
        Copy.Substation[static_cast<size_t>(k)].ClearFaultData();
        // Runs after the record and its fault data are cleared, so the preview is not rebuilt
        // while they are still there.
        Copy.RefreshPreview(false);
    }
}

void TFormKZ3::ShowResult(int code) {
    ShowMultiEndedResult(Copy, code, Copy.BranchFlag);
}

int ExecuteKZ3Dialog(TDataKZ3& Data, QWidget* parent) {
    return RunKZDialog<TFormKZ3>(Data, parent);
}

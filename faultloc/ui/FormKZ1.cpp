/*
 * Extends the shared fault-location form with the impedances of the two source systems and turns a
 * result code into a result window or a message box. The constructor ties each impedance edit to
 * edSysExit, which stores the edit's value in Copy, while ShowParams goes the other way and writes
 * Copy into the edits. Both hold their own edit-to-field mapping, and the two must agree.
 * ExecuteKZ1Dialog hands the form type and the caller's data to RunKZDialog.
 */
#include "faultloc/ui/FormKZ1.h"

#include <QGroupBox>
#include <QLineEdit>

#include "faultloc/KZDialogRules.h"
#include "faultloc/ui/FormResKZ.h"
#include "faultloc/ui/KZWidgets.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

const TKZFormTexts kTexts = {
    "Определение места повреждения по информации с одной стороны",
    "Общие параметры",
    "Т рассчета:",
    "Т доаварийное:",
    "",
    "Файл аварии:",
    "",
    "Конфигурация...",
    "Сохранить...",
    "Загрузить...",
    "Ok",
    "Отменить",
    "Рассчет",
    "Текстовый формат (*.TGR)|*.TGR|Формат COMTRADE (*.CFG, *.DAT)|*.CFG|Формат ZIRIZI (*.FLS, "
    "*.FA2)|*.FLS;*.FA2|Формат RE (*.FG)|*.FG|Все форматы (*.TGR, *.CFG, *.FLS, *.FA2, "
    "*.FG)|*.TGR; *.CFG; *.FLS;*.FA2;*.FG",
    "Файл данных рассчета КЗ (*.LK1)|*.LK1",
    "LK1",
    "Редактирование сигналов...",
    "Диапазон...",
    "Локальная конфигурация...",
    "Выбор отрезка",
    "Мгновенные значения",
};

// Top of both system boxes. They are 70 high and end at 264, and the base form is given 194 + 76 =
// 270, which leaves a gap of 6 pixels below them.
constexpr int kSystemsTop = 194;

}  // namespace

TFormKZ1::TFormKZ1(QWidget* parent) : TFormKZ(kTexts, 1, false, kSystemsTop + 76, parent) {
    // r and xEdit are references to the member pointers, so each call fills in two members of the
    // form. The inner lambda copies the edit pointer e, because the loop variable is gone by the
    // time the signal fires.
    auto system = [&](int n, int x, QLineEdit*& r, QLineEdit*& xEdit) {
        auto* gb = new QGroupBox(QString("Параметры системы %1").arg(n), this);
        gb->setObjectName(QString("gbSys%1").arg(n));
        gb->setGeometry(x, kSystemsTop, 180, 70);
        KZLabel(gb, "R:", 10, 21);
        r = KZEdit(gb, n == 1 ? "edRSys1" : "edRSys2", 30, 18, 90);
        KZLabel(gb, "Ом", 126, 21);
        KZLabel(gb, "X:", 10, 45);
        xEdit = KZEdit(gb, n == 1 ? "edXSys1" : "edXSys2", 30, 42, 90);
        KZLabel(gb, "Ом", 126, 45);
        for (QLineEdit* e : {r, xEdit})
            connect(e, &QLineEdit::editingFinished, this, [this, e] { edSysExit(e); });
    };
    system(1, 8, edRSys1, edXSys1);
    // The second box starts at 8 + 180 + 8 = 196, one margin to the right of the first.
    system(2, 196, edRSys2, edXSys2);
}

void TFormKZ1::ShowParams() {
    TFormKZ::ShowParams();
    // The values and the edits are paired by index, so both arrays must keep the same order.
    const double v[] = {Copy.RSys1, Copy.XSys1, Copy.RSys2, Copy.XSys2};
    QLineEdit* e[] = {edRSys1, edXSys1, edRSys2, edXSys2};
    for (int k = 0; k < 4; ++k) e[k]->setText(Q(FormatFixed(v[k], 3)));
}

void TFormKZ1::edSysExit(QLineEdit* edit) {
    // The last branch takes whatever is not one of the first three edits, so a new edit connected
    // here needs a branch of its own or it would overwrite XSys2.
    double* target = edit == edRSys1   ? &Copy.RSys1
                     : edit == edXSys1 ? &Copy.XSys1
                     : edit == edRSys2 ? &Copy.RSys2
                                       : &Copy.XSys2;
    *target = ValidateFloatEdit(edit, 3, *target);
}

void TFormKZ1::ShowResult(int code) {
    const std::string type = FaultTypeName(Copy.FaultType);
    const TKZResultMessage m = OneEndedResultMessage(code, type);
    switch (m.Show) {
        case TKZShow::ResultWindow: {
            // Only the earth-fault equation uses the source impedances.
            const bool earth = Copy.FaultType >= 0 && Copy.FaultType <= 2;
            // Fault types 0 to 2 get an enabled resistance row and the remark on the sources.
            // Other types pass an empty remark, which keeps the remark label hidden.
            ShowFaultLocationResult(
                type, earth, Copy.FaultResistance, Copy.Substation.LineLength, Copy.Distance, this,
                earth ? AssumedSourcesText(Copy.RSys1, Copy.XSys1, Copy.RSys2, Copy.XSys2) : "");
            break;
        }
        case TKZShow::Information:
            ShowInfo(m.Text);
            break;
        case TKZShow::Error:
            ShowError(m.Text);
            break;
        case TKZShow::Nothing:
            break;
    }
}

int ExecuteKZ1Dialog(TDataKZ1& Data, QWidget* parent) {
    return RunKZDialog<TFormKZ1>(Data, parent);
}

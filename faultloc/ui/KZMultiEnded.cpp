/*
 * Supplies what the two-ended and branched-line dialogs have in common: their Ukrainian captions
 * and the display of a result code. A dialog passes in just its window title and library file
 * type, and all other captions are fixed here.
 */
#include "faultloc/ui/KZMultiEnded.h"

#include "faultloc/KZDialogRules.h"
#include "platform/MessageService.h"

TKZFormTexts MultiEndedTexts(const char* window, const char* libFilter, const char* libExt) {
    // The entries are matched to the fields of TKZFormTexts by position, so a field added or moved
    // there needs the same change here.
    return {window,
            "Загальні параметри",
            "Т розрахунку:",
            "Т доаварійне:",
            "А",
            "Файл аварії:",
            "Зміщення за часом:",
            "Конфігурація...",
            "Зберегти...",
            "Завантажити...",
            "Застосувати",
            "Скасувати",
            "Розрахунок",
            "Текстовий формат (*.TGR)|*.TGR|Формат COMTRADE (*.CFG, *.DAT)|*.CFG|Формат ZIRIZI "
            "(*.FLS, *.FA2)|*.FLS;*.FA2|Формат RE (*.FG)|*.FG|Всі формати (*.TGR, *.CFG, *.FLS, "
            "*.FA2, *.FG)|*.TGR; *.CFG; *.FLS;*.FA2;*.FG",
            libFilter,
            libExt,
            "Редагування сигналів...",
            "Діапазон...",
            "Локальна конфігурація...",
            "Вибір відрізка",
            "Миттєві значення"};
}

void ShowMultiEndedResult(const TDataKZ& data, int code, bool branchFlag) {
    const TKZResultMessage m = MultiEndedResultMessage(
        code, FaultTypeName(data.FaultType), data.Distance, data.ReferenceSystem, branchFlag);
    // The rules choose both the kind of box and its text. A Show value other than these two opens
    // nothing.
    if (m.Show == TKZShow::Information) ShowInfo(m.Text);
    if (m.Show == TKZShow::Error) ShowError(m.Text);
}

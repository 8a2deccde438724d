/*
 * Joins Qt line edits and combo boxes to the text validators of the same names. Each public
 * function reads the control's text, gives it to the validator overload that takes a string, and
 * passes the result to Apply, which updates the control, reports the messages and returns the
 * value. The TextOf and WriteBack overloads let that one template serve both kinds of control.
 */
#include "graphlib/core/ui/ValidatedEditQt.h"

#include <QComboBox>
#include <QLineEdit>

#include "graphlib/core/ValidatedEdit.h"
#include "platform/MessageService.h"

namespace {

std::string TextOf(const QLineEdit* edit) {
    return edit->text().toStdString();
}
std::string TextOf(const QComboBox* combo) {
    return combo->currentText().toStdString();
}

void WriteBack(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}

void WriteBack(QComboBox* combo, const std::string& text) {
    // An editable combo takes any text. With a fixed list, setCurrentText only selects an entry
    // that matches, and the selection stays as it was when none does.
    if (combo->isEditable())
        combo->setEditText(QString::fromStdString(text));
    else
        combo->setCurrentText(QString::fromStdString(text));
}

// The text goes back before the messages are shown: a message box takes the focus, and the
// focus-out of the control validates it again, which must then find the accepted text and
// stay quiet.
template <class Control, class Result>
auto Apply(Control* control, const Result& r) {
    WriteBack(control, r.Text);
    // From here on only the result is used; the control is not touched again once a message has
    // been shown.
    for (const std::string& m : r.Messages) ShowError(m);
    return r.Value;
}

}  // namespace

double ValidateFloatEdit(QLineEdit* edit, int digits, double def) {
    if (!edit) return 0;
    // The string argument selects the validator, not this function again, so there is no
    // recursion.
    return Apply(edit, ValidateFloatEdit(TextOf(edit), digits, def));
}

double ValidateAngleEdit(QLineEdit* edit, int digits, double def) {
    if (!edit) return 0;
    return Apply(edit, ValidateAngleEdit(TextOf(edit), digits, def));
}

// The floating-point ranges take max before min, the integer range min before max; swapped limits
// would still compile.
double ValidateFloatEditRange(QLineEdit* edit, int digits, const std::string& maxLabel, double max,
                              double min, double def) {
    if (!edit) return 0;
    return Apply(edit, ValidateFloatEditRange(TextOf(edit), digits, maxLabel, max, min, def));
}

double ValidateFloatComboRange(QComboBox* combo, int digits, double max, double min, double def) {
    if (!combo) return 0;
    return Apply(combo, ValidateFloatComboRange(TextOf(combo), digits, max, min, def));
}

int32_t ValidateIntEditRange(QLineEdit* edit, int32_t min, int32_t max, int32_t def,
                             const std::string& maxLabel) {
    if (!edit) return 0;
    return Apply(edit, ValidateIntEditRange(TextOf(edit), min, max, def, maxLabel));
}

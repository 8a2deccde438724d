/*
 * Runs a file dialog from a toolkit-neutral request and gives back a plain answer. The filter
 * string is first turned into Qt name filters, and the same list later maps the filter the user
 * picked back to its pair index.
 */
#include "testsys/shell/module/ui/FileDialogs.h"

#include <QFileDialog>

QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // A last description without a pattern is dropped: "A|*.a|B" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed(), pattern = parts[i + 1].trimmed();
        // The dialog reads the patterns from the parentheses of the text.
        const QString patterns = QString(pattern).replace(';', ' ');
        // A pattern already shown in the description is replaced, not doubled: "Relay
        // (*.a;*.b)|*.a;*.b" becomes "Relay (*.a *.b)".
        out << (text.contains('(')
                    ? QString("%1 (%2)").arg(text.left(text.indexOf('(')).trimmed(), patterns)
                    : QString("%1 (%2)").arg(text, patterns));
    }
    return out;
}

TFileDialogAnswer ExecuteFileDialog(const TFileDialogRequest& request, QWidget* parent) {
    QFileDialog dialog(parent, QString::fromStdString(request.Title));
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(request.DefaultExt));
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog also takes a name that does not exist (the caller decides).
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.InitialName.empty())
        dialog.selectFile(QString::fromStdString(request.InitialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // indexOf gives -1 for a filter that is not in the list; the answer then falls back to index
    // 0.
    return {dialog.selectedFiles().front().toStdString(),
            static_cast<int>(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())))};
}

/*
 * Shows the values of a record window as plain text and exports or prints them. The constructor
 * builds the text box, the popup menu and two replaceable dialog hooks; FillTable then takes a
 * snapshot of the display's text. RTF, TXT, the clipboard and the printer work from that snapshot,
 * while TGR and XLSX go back to the display of source_, so source_ is tested with IsLive before it
 * is followed. Saving runs from miSaveFileClick through dlgSave to SaveAs, and a successful save
 * moves the starting folder shared by the table windows.
 */
#include "oscillograph/ui/FormTableGraph.h"

#include <QAction>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>

#include <exception>

#include "graphlib/core/ui/WorkProgress.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "oscillograph/PoleGar.h"
#include "oscillograph/TableGraph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

constexpr const char* kSourceClosedText =
    "Окно с графиками закрыто: таблицу в этом формате записать нельзя!";
constexpr const char* kDifferentTimesText =
    "Сигналы имеют разные массивы времени: запись в формате TGR невозможна!";

/// The folder of the record window's record; of a harmonic analysis, that of the record it
/// analysed. Empty when none is known.
std::string RecordFolder(const TFormChild* window) {
    // The liveness test comes first: the window may already be closed, and only a live one can be
    // asked for its display.
    if (!TFormChild::IsLive(window) || !window->Display()) return {};
    const TPoleGraph& d = *window->Display();
    if (d.Head && !d.Head->Folder.empty()) return d.Head->Folder;
    // A harmonic analysis without a folder of its own leads back to the window it was made from,
    // so the search repeats there until a folder is found or the chain ends.
    if (const auto* gar = dynamic_cast<const TPoleGar*>(&d))
        return RecordFolder(static_cast<const TFormChild*>(gar->SourceForm));
    return {};
}

}  // namespace

// One value for all table windows; it starts empty and is lost when the program ends.
std::string TFormTableGraph::LastSaveFolder;

// The folder is worked out here, while the record window is open, so that the save dialog can
// still start in it after that window has closed.
TFormTableGraph::TFormTableGraph(TFormChild* source, QWidget* parent)
    : QMdiSubWindow(parent), source_(source), recordFolder_(RecordFolder(source)) {
    // Closing deletes the window instead of hiding it, so a pointer kept elsewhere dangles
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    reTable = new QTextEdit;
    reTable->setObjectName("reTable");
    reTable->setReadOnly(true);
    reTable->setAcceptRichText(false);
    reTable->setLineWrapMode(QTextEdit::NoWrap);
    reTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    // QFontInfo tells which font was really matched; without a fixed pitch the columns of the text
    // would not line up. The system font brings its own size, hence the second setPointSize.
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    reTable->setFont(font);
    setWidget(reTable);

    pmTable = new QMenu(this);
    pmTable->setObjectName("pmTable");
    auto add = [this](const char* name, const char* caption, auto slot) {
        auto* a = pmTable->addAction(Q(caption));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    miSelectAll = add("miSelectAll", "Выделить все", &TFormTableGraph::miSelectAllClick);
    miCopyClipBoard =
        add("miCopyClipBoard", "Скопировать в буфер", &TFormTableGraph::miCopyClipBoardClick);
    miSaveFile = add("miSaveFile", "Записать в файл...", [this] { miSaveFileClick(); });
    miPrint = add("miPrint", "Печать...", [this] { miPrintClick(); });
    reTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as QTextEdit the position arrives in viewport coordinates, so the
    // viewport does the mapping.
    connect(reTable, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmTable->popup(reTable->viewport()->mapToGlobal(at)); });
    // Runs before each showing of the menu, so the copy item follows the selection of that moment.
    connect(pmTable, &QMenu::aboutToShow, this,
            [this] { miCopyClipBoard->setEnabled(reTable->textCursor().hasSelection()); });

    // Cancelling gives an empty name. The filter number is the position of the chosen text in the
    // joined string, so it matches the indexes of kTableSaveExtensions and the cases of SaveAs; a
    // text not found gives -1, which miSaveFileClick refuses.
    dlgSave = [this](const std::string& folder) -> std::pair<std::string, int> {
        const QString filters = Q(kTableSaveFilters[0]) + ";;" + Q(kTableSaveFilters[1]) + ";;" +
                                Q(kTableSaveFilters[2]) + ";;" + Q(kTableSaveFilters[3]);
        QFileDialog dialog(this, {}, Q(folder), filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the window asks itself
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QStringList list = filters.split(";;");
        return {dialog.selectedFiles().front().toStdString(),
                static_cast<int>(list.indexOf(dialog.selectedNameFilter()))};
    };
    dlgPrint = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile);
        return dialog.exec() == QDialog::Accepted;
    };
}

void TFormTableGraph::FillTable() {
    // With the window closed or without a display the text stays as it was.
    if (!TFormChild::IsLive(source_) || !source_->Display()) return;
    reTable->setPlainText(Q(TableText(*source_->Display())));
}

void TFormTableGraph::miSelectAllClick() {
    reTable->selectAll();
}

void TFormTableGraph::miCopyClipBoardClick() {
    if (reTable->textCursor().hasSelection()) reTable->copy();
}

bool TFormTableGraph::miSaveFileClick() {
    if (!dlgSave) return false;
    auto [name, filter] = dlgSave(LastSaveFolder.empty() ? recordFolder_ : LastSaveFolder);
    if (name.empty() || filter < 0 || filter > 3) return false;
    // A typed extension of one of the formats chooses it.
    for (int k = 0; k < 4; ++k)
        if (TableFileName(name, kTableSaveExtensions[k]) == name) filter = k;
    // With "a.txt" typed and RTF (0) chosen, the loop matches .TXT at k = 1, so filter becomes 1
    // and the name stays; a plain "a" keeps filter 0 and becomes "a.RTF".
    const std::string fileName = TableFileName(name, kTableSaveExtensions[filter]);
    if (!SaveAs(fileName, filter)) return false;
    // Reached only after a file was written, so a cancelled or failed save leaves the starting
    // folder alone.
    LastSaveFolder = ExtractFilePath(fileName);
    return true;
}

bool TFormTableGraph::SaveAs(const std::string& fileName, int filter) {
    if (FileExists(fileName) &&
        AskQuestion("Файл " + fileName + " уже существует. Перезаписать его?") != mrYes)
        return false;
    // The sign from the first moment: the save dialog's place repainted, the busy pointer.
    TWorkProgress work(this, "Сохранение: " + ExtractFileName(fileName), false);
    work.Tell(0);
    try {
        switch (filter) {
            case 0:
                WriteFileAtomic(fileName, PlainTextToRtf(reTable->toPlainText().toStdString()));
                return true;
            case 1:
                WriteFileAtomic(fileName, TextFileBytes(reTable->toPlainText().toStdString()));
                return true;
            case 2:
            case 3: {
                // These two formats are built from the record's data, not from the text on show,
                // so they need the record window to be still open.
                if (!TFormChild::IsLive(source_) || !source_->Display()) {
                    ShowError(kSourceClosedText);
                    return false;
                }
                const TPoleGraph& d = *source_->Display();
                if (filter == 2) {
                    std::string text;
                    // A refusal comes before anything is written, so a file the user agreed to
                    // replace keeps its contents.
                    if (!TgrTableText(d, text)) {
                        ShowError(kDifferentTimesText);
                        return false;
                    }
                    WriteFileAtomic(fileName, TextFileBytes(text));
                    return true;
                }
                std::string error;
                // This writer reports failure by its result and the text in error; exceptions go
                // to the catch below.
                if (WriteTableXlsx(d, fileName, error)) return true;
                ShowError("Ошибка записи файла " + fileName + ": " + error);
                return false;
            }
            default:
                return false;
        }
    } catch (const std::exception& e) {
        ShowError("Ошибка записи файла " + fileName + ": " + WriteFailureSentence(e));
        return false;
    }
}

bool TFormTableGraph::miPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    // The dialog sets up this same printer object, so it has to run before print. An empty
    // dlgPrint means printing with the default settings and no question.
    if (dlgPrint && !dlgPrint(printer)) return false;
    printer.setDocName(Q(kTablePrintJob));
    reTable->print(&printer);
    return printer.printerState() != QPrinter::Error;
}

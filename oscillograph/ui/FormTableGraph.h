#pragma once
// The table window: the values of a record display (or the orders of a harmonic analysis) as a
// read-only fixed-pitch text, filled once when it opens, with a popup menu to select all, copy,
// save (RTF, TXT, TGR, XLSX) and print.

#include <QMdiSubWindow>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QPrinter;
class QTextEdit;
class TFormChild;

/// The save dialog's filters, in their order, and the extension each appends.
inline constexpr const char* kTableSaveFilters[4] = {
    "Rich Text Format (RTF) (*.RTF)", "Текстовый формат (TXT) (*.TXT)", "TGR формат (TGR) (*.TGR)",
    "Excel формат (XLSX) (*.XLSX)"};
inline constexpr const char* kTableSaveExtensions[4] = {".RTF", ".TXT", ".TGR", ".XLSX"};
inline constexpr const char* kTablePrintJob = "Печать таблицы значений";

class TFormTableGraph : public QMdiSubWindow {
    Q_OBJECT
public:
    /// A table of the display of record window `source` (not owned; the window may close
    /// before the table does).
    explicit TFormTableGraph(TFormChild* source, QWidget* parent = nullptr);

    /// Fills the table from the bound display (target 1 of the table form).
    void FillTable();

    QTextEdit* reTable = nullptr;
    QMenu* pmTable = nullptr;
    QAction *miSelectAll = nullptr, *miCopyClipBoard = nullptr, *miSaveFile = nullptr,
            *miPrint = nullptr;

    /// The save dialog, started in `folder` (empty: the process's current folder): the name
    /// entered and the filter chosen (0..3); an empty name when cancelled. Tests replace it.
    std::function<std::pair<std::string, int>(const std::string& folder)> dlgSave;
    /// The print dialog on a printer; false when cancelled. Tests replace it.
    std::function<bool(QPrinter& printer)> dlgPrint;

    /// The folder of the last table saved in this run of the program; the dialog starts there
    /// (before the first save, in the folder of the table's record: for a harmonic analysis,
    /// of the record analysed).
    static std::string LastSaveFolder;

    void miSelectAllClick();
    void miCopyClipBoardClick();
    /// Saves under the name entered, in the format of the extension it ends with when that is
    /// one of the filters' (in any case), else in the chosen format with its extension
    /// appended; true when written.
    bool miSaveFileClick();
    /// Prints the table; false when cancelled or not printed.
    bool miPrintClick();
    /// Writes the table in format `filter` (0 RTF, 1 TXT, 2 TGR, 3 XLSX) to `fileName`, asking
    /// before replacing a file; true when written.
    bool SaveAs(const std::string& fileName, int filter);

private:
    TFormChild* source_;
    std::string recordFolder_;  // of the record behind the table, taken when it opens
};

// The spreadsheet export of the table form: an .xlsx workbook written with libxlsxwriter into
// a temporary folder, then put in place whole (platform FileIO), so that a failed export
// leaves an older file as it was.

#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "oscillograph/TableGraph.h"
#include "platform/FileIO.h"

namespace {

/// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::string pattern =
            ((ec ? std::filesystem::path("/tmp") : base) / "xlsx-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

/// What went wrong in the workbook writer, in the program's words.
std::string WorkbookErrorText(lxw_error error) {
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "Недостаточно памяти для книги.";
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return "Таблица не помещается на лист: на листе не больше " +
                   std::to_string(LXW_ROW_MAX) + " строк и " + std::to_string(LXW_COL_MAX) +
                   " столбцов.";
        default:
            return "Книга не сформирована.";
    }
}

}  // namespace

bool WriteTableXlsx(const TPoleGraph& display, const std::string& path, std::string& error) {
    error.clear();
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        error = "Не удалось создать временную папку.";
        return false;
    }
    const std::string file = scratch.Path() + "/table.xlsx";
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to the file as they are written
    options.tmpdir = const_cast<char*>(scratch.Path().c_str());
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    if (!book) {
        error = "Не удалось создать книгу.";
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_error failed = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    if (sheet)
        TableCells(display, [&](int row, int col, const TTableCell& cell) {
            if (failed != LXW_NO_ERROR) return;
            if (row >= static_cast<int>(LXW_ROW_MAX) || col >= static_cast<int>(LXW_COL_MAX)) {
                failed = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
                return;
            }
            failed = cell.IsNumber
                         ? worksheet_write_number(sheet, static_cast<lxw_row_t>(row),
                                                  static_cast<lxw_col_t>(col), cell.Number, nullptr)
                         : worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                                                  static_cast<lxw_col_t>(col), cell.Text.c_str(),
                                                  nullptr);
        });
    const lxw_error closed = workbook_close(book);  // frees the workbook in every case
    if (failed == LXW_NO_ERROR) failed = closed;
    if (failed != LXW_NO_ERROR) {
        error = WorkbookErrorText(failed);
        return false;
    }
    try {
        const auto bytes = ReadWholeFile(file);
        if (!bytes) {
            error = "Не удалось прочитать созданную книгу.";
            return false;
        }
        WriteFileAtomic(path, *bytes);
    } catch (const std::exception& e) {
        error = WriteFailureSentence(e);
        return false;
    }
    return true;
}

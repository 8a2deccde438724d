#pragma once
// The editor of a composite characteristic: its name, its stages in a grid (active mark, curve
// name, kind, I set and T set edited in place), the buttons that add, change, delete, copy and
// import stages, and the preview of the nominal curve. It works on a copy that goes to the
// caller's characteristic only on "Ok". Also the chooser of a characteristic of a DCC file.

#include <QDialog>

#include <string>
#include <vector>

#include "platform/Color.h"
#include "testsys/modules/relays/CompositeCharacteristic.h"
#include "testsys/shell/module/ui/FileDialogs.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TCharacteristicPreview;

/// Texts of the stage checks and of the confirmation.
inline constexpr const char* kMustBePositiveText = "Значение должно быть больше 0";
inline constexpr const char* kMustExceedText = "Значение должно быть больше, чем ";
inline constexpr const char* kNoNameText = "Не задано название характеристики!";

class TFormComplexHIT : public QDialog {
    Q_OBJECT
public:
    TFormComplexHIT(const TDataComplexHIT& composite, int axisKind, TColor color, double tLimit,
                    QWidget* parent = nullptr);
    ~TFormComplexHIT() override;

    TDataComplexHIT Copy;  // what the dialog edits
    /// Asks for the DCC file of an import; the toolkit's file dialog unless replaced (tests).
    TAskFileName AskFileName;

    /// Refills the stage grid (one empty row without stages) and the preview.
    void FillGrid();
    /// The nominal curve of the copy in relative units with zero tolerances.
    void RefreshPreview();
    /// Reads the I set and T set cells of every stage, with the checks and their messages,
    /// then refills the grid.
    void CheckSettings();
    /// A click in the grid: column 0 of a stage row switches the stage on or off.
    void sgHITClick(int row, int column);
    void edNameExit();
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btCopyClick();
    void btImportClick();
    void btOkClick();

    QLineEdit* edName = nullptr;
    QTableWidget* sgHIT = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btEdit = nullptr;
    QPushButton* btDelete = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btImport = nullptr;
    QPushButton* btOk = nullptr;
    TCharacteristicPreview* pnPreview = nullptr;

private:
    /// The stage of the grid's current row, or -1.
    int SelectedStage() const;
    /// The I set of a new stage: the last stage's plus 1, or 1 for the first.
    double NextStageCurrent() const;
    void AppendStage(std::unique_ptr<TDataOneHIT> stage);

    int axisKind_ = 0;
    TColor color_ = 0;
    double tLimit_ = 0;
    bool filling_ = false;
    bool checkPending_ = false;  // a committed cell waits for its check
};

/// Edits the characteristic in a copy; on "Ok" (1) the copy goes to `composite`; 2 otherwise.
int ExecuteComplexHITDialog(TDataComplexHIT& composite, int axisKind, TColor color, double tLimit,
                            QWidget* parent = nullptr);

/// The chooser of one name of a list ("Импорт характеристики").
class TFormListName : public QDialog {
    Q_OBJECT
public:
    explicit TFormListName(const std::vector<std::string>& names, QWidget* parent = nullptr);
    QListWidget* lbNames = nullptr;
};

/// Index = -1, and on "Ok" the selected item's position (-1 when none is selected).
int ExecuteDccNameChooser(const std::vector<std::string>& names, int& index,
                          QWidget* parent = nullptr);

/// Most bytes of a DCC file that the import reads.
inline constexpr size_t kMaxDccFileSize = size_t(16) << 20;

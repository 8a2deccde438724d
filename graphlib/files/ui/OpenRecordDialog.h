#pragma once
// The record open dialog: drive list, folder list, the record files of the folder sorted newest
// first (graphlib/files/RecordFiles.h), the filter list of record formats and a pane with the
// record's comment file (graphlib/files/RecordComment.h), which can be written from there.
//
// The folder shown plays the part of a current folder: it starts at RecordFolder and every
// change is kept there, so the next dialog opens where this one was left. The process's
// current folder is never changed.
//
// "Имя файла" shows the file chosen in the list; a path typed there (absolute, or relative to
// the folder shown) is taken on Enter or Ok: a folder is shown, a file is chosen.

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

/// The record open dialog ("Открыть файл").
class TFormOpenFileCmt : public QDialog {
    Q_OBJECT
public:
    explicit TFormOpenFileCmt(QWidget* parent = nullptr);

    /// The opening: the filter list (label|masks|...) with entry `index` (from 1) selected,
    /// and the file list filled.
    void SetFilter(const std::string& filter, int index);
    /// Moves the folder list to a folder (or its nearest existing parent), keeps it in
    /// RecordFolder and refills the file list.
    void ShowFolder(const std::string& folder);

    /// The folder shown, with its trailing separator.
    const std::string& Folder() const { return folder_; }
    /// The folder and the name (as stored on disk, without folder) of the file last clicked.
    const std::string& ChosenFolder() const { return chosenFolder_; }
    const std::string& ChosenName() const { return chosenName_; }
    /// The chosen folder with a trailing separator followed by the chosen name; empty when
    /// nothing was chosen.
    std::string ResultName() const;
    /// The filter entry selected (from 1).
    int ResultIndex() const;

    // Handlers of the controls.
    void dcbDrivesChange(int index);
    void dolDirectoriesChange(QListWidgetItem* item);
    void cbFilterFileChange(int index);
    void cbVisibleCmtClick(bool checked);
    void lbFilesClick(QListWidgetItem* item);
    void btWriteCmtClick();
    void lbFilesDblClick(QListWidgetItem* item);

protected:
    /// Ok (or Enter) with a typed name takes it first: a folder is shown and the dialog stays
    /// open, an existing file is chosen, any other name says "Файла с таким именем не
    /// существует!" and the dialog stays open; an emptied field leaves nothing chosen.
    void done(int result) override;

private:
    /// The typed name as the file or folder it names; true when the dialog may close.
    bool TakeTypedName();

    void FillDrives();
    void SelectDrive();
    void FillFolders();
    void FillFileList();
    /// The comment file of the chosen record into the memo, when it exists.
    void LoadComment();

    std::string folder_;
    std::string chosenFolder_;
    std::string chosenName_;
    std::string masks_;
    bool typed_ = false;  // "Имя файла" was edited since the last choice in the list

    QLabel* lbFileName = nullptr;
    QLineEdit* edFileName = nullptr;
    QListWidget* lbFiles = nullptr;
    QLabel* lbFilter = nullptr;
    QComboBox* cbFilterFile = nullptr;
    QListWidget* dolDirectories = nullptr;
    QComboBox* dcbDrives = nullptr;
    QGroupBox* gbComent = nullptr;
    QLabel* lbAvar = nullptr;
    QLineEdit* edNameAvar = nullptr;
    QCheckBox* cbVisibleCmt = nullptr;
    QPlainTextEdit* mmComent = nullptr;
    QPushButton* btWriteCmt = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
};

/// Runs the record open dialog with the filter list `filter` and its entry filterIndex (from
/// 1) selected. On OK gives the chosen folder with a trailing separator and the chosen name in
/// fileName (empty when nothing was chosen) and the selected entry (from 1) in filterIndex.
/// Returns 1 (OK) or 2 (Cancel).
int ExecuteOpenRecordDialog(std::string& fileName, const std::string& filter, int& filterIndex,
                            QWidget* parent = nullptr);

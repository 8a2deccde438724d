/*
 * Runs a modal dialog that picks a record file and shows the comment text stored beside it.
 * ShowFolder is where folder_ changes: it copies the folder to RecordFolder and refills the folder
 * list, the drive box and the file list from it. A selection in the file list copies name and
 * folder to chosenName_ and chosenFolder_, from which ResultName is built, so browsing elsewhere
 * afterwards keeps the choice. Typing in the name field just sets typed_, and done turns the text
 * into a choice before the dialog may close.
 */
#include "graphlib/files/ui/OpenRecordDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/files/RecordComment.h"
#include "graphlib/files/RecordFiles.h"
#include "graphlib/files/SignalSelection.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"

namespace {

constexpr int kClientWidth = 738;
constexpr int kClientHeight = 331;
constexpr int kFontPixels = 11;  // the 8-point dialog font at 96 pixels per inch
// Under this role the folder list keeps a full path and the file list the bare file name as bytes.
// The handlers read it instead of the label, which is indented for folders.
constexpr int kPathRole = Qt::UserRole;

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// The folder of the process when nothing better is known (read, never changed).
std::string ProcessFolder() {
    // With an error_code the call reports failure here instead of throwing, for example when the
    // current folder has been deleted.
    std::error_code ec;
    const auto p = std::filesystem::current_path(ec);
    return ec ? std::string("/") : p.string();
}

/// A folder made absolute and clean, or its nearest existing parent.
QString ExistingFolder(const std::string& folder) {
    QString path = QDir::cleanPath(QDir(Q(folder)).absolutePath());
    // Climbs one level at a time: for /data/a/b with just /data present, two steps give /data. The
    // root is its own parent, and that ends the loop if no level is a folder.
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();
        if (up == path) return QDir::rootPath();
        path = up;
    }
    return path;
}

}  // namespace

TFormOpenFileCmt::TFormOpenFileCmt(QWidget* parent) : QDialog(parent) {
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
    setWindowTitle("Открыть файл");

    lbFileName = new QLabel(Colon("Имя файла"));
    edFileName = Named(new QLineEdit, "edFileName");
    lbFiles = Named(new QListWidget, "lbFiles");
    lbFilter = new QLabel(Colon("Тип файла"));
    cbFilterFile = Named(new QComboBox, "cbFilterFile");
    // The width follows a minimum of ten characters, so a long filter label does not widen the
    // left column.
    cbFilterFile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbFilterFile->setMinimumContentsLength(10);
    dolDirectories = Named(new QListWidget, "dolDirectories");
    dcbDrives = Named(new QComboBox, "dcbDrives");

    gbComent = Named(new QGroupBox("Комментарий"), "gbComent");
    lbAvar = new QLabel(Colon("Аварии"));
    edNameAvar = Named(new QLineEdit, "edNameAvar");
    edNameAvar->setReadOnly(true);
    cbVisibleCmt = Named(new QCheckBox("Отображение"), "cbVisibleCmt");
    cbVisibleCmt->setChecked(true);
    mmComent = Named(new QPlainTextEdit, "mmComent");
    mmComent->setLineWrapMode(QPlainTextEdit::NoWrap);
    btWriteCmt = Named(new QPushButton("Записать"), "btWriteCmt");
    // An auto-default button takes Enter while it has the focus. With this off here and on Cancel,
    // Enter goes to the default button, Ok.
    btWriteCmt->setAutoDefault(false);
    auto* cmt = new QGridLayout(gbComent);
    cmt->addWidget(lbAvar, 0, 0);
    cmt->addWidget(edNameAvar, 0, 1);
    cmt->addWidget(mmComent, 1, 0, 1, 2);
    auto* writeRow = new QHBoxLayout;
    writeRow->addWidget(cbVisibleCmt);
    writeRow->addStretch(1);
    writeRow->addWidget(btWriteCmt);
    cmt->addLayout(writeRow, 2, 0, 1, 2);

    btOk = Named(new QPushButton("Ok"), "btOk");
    btOk->setDefault(true);
    btCancel = Named(new QPushButton("Отменить"), "btCancel");
    btCancel->setAutoDefault(false);

    auto* files = new QVBoxLayout;
    files->addWidget(lbFileName);
    files->addWidget(edFileName);
    files->addWidget(lbFiles, 1);
    files->addWidget(lbFilter);
    files->addWidget(cbFilterFile);
    auto* folders = new QVBoxLayout;
    folders->addWidget(dolDirectories, 1);
    folders->addWidget(dcbDrives);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* right = new QVBoxLayout;
    right->addWidget(gbComent, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(files, 6);
    layout->addLayout(folders, 4);
    layout->addLayout(right, 5);

    // currentIndexChanged also fires when code moves the index, so the methods that fill or set
    // these boxes block their signals while doing it.
    connect(dcbDrives, &QComboBox::currentIndexChanged, this, &TFormOpenFileCmt::dcbDrivesChange);
    connect(dolDirectories, &QListWidget::itemActivated, this,
            &TFormOpenFileCmt::dolDirectoriesChange);
    connect(cbFilterFile, &QComboBox::currentIndexChanged, this,
            &TFormOpenFileCmt::cbFilterFileChange);
    connect(cbVisibleCmt, &QCheckBox::clicked, this, &TFormOpenFileCmt::cbVisibleCmtClick);
    // A click or a key that selects an entry chooses it (the focus alone does not).
    connect(lbFiles, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = lbFiles->selectedItems();
        if (!selected.isEmpty()) lbFilesClick(selected.front());
    });
    // Clicking an entry that is already selected changes no selection, so this connection is what
    // brings its name back over typed text. On a new selection both connections run, and the
    // second call finds nothing changed.
    connect(lbFiles, &QListWidget::itemClicked, this, &TFormOpenFileCmt::lbFilesClick);
    connect(lbFiles, &QListWidget::itemDoubleClicked, this, &TFormOpenFileCmt::lbFilesDblClick);
    connect(btWriteCmt, &QPushButton::clicked, this, &TFormOpenFileCmt::btWriteCmtClick);
    // textEdited comes from the user's typing and not from setText or clear, so the handlers can
    // write the field without setting typed_.
    connect(edFileName, &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    std::string start = RecordFolder;
    if (start.empty() || !DirectoryExists(start)) start = WorkingDirectory;
    if (start.empty() || !DirectoryExists(start)) start = ProcessFolder();
    FillDrives();
    // folder_ is still empty here, so this sets masks_ without reading a folder; ShowFolder then
    // fills the file list once with those masks.
    SetFilter(RecordOpenFilter(), 1);
    ShowFolder(start);
    // The size is fixed before the move because the centring below is computed from rect().
    setFixedSize(kClientWidth, kClientHeight);
    // Centred on the desktop rather than on the window that opened it.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void TFormOpenFileCmt::SetFilter(const std::string& filter, int index) {
    // With the signals blocked cbFilterFileChange does not run, so masks_ and the file list are
    // brought up to date by hand below, once instead of at each step of the refill.
    const QSignalBlocker block(cbFilterFile);
    cbFilterFile->clear();
    for (const TFileFilter& e : ParseFilterList(filter))
        cbFilterFile->addItem(Q(e.Label), Q(e.Masks));
    // Turns the entry number, counted from 1, into a box index counted from 0: with five entries,
    // 3 gives 2, while 0 or 6 falls back to the first entry.
    const int i = index >= 1 && index <= cbFilterFile->count() ? index - 1 : 0;
    cbFilterFile->setCurrentIndex(i);
    masks_ = cbFilterFile->count() ? cbFilterFile->itemData(i).toString().toStdString() : "";
    FillFileList();
}

void TFormOpenFileCmt::ShowFolder(const std::string& folder) {
    // Set before the three calls below, since they read folder_. The chosen file is left alone.
    folder_ = AddTrailingBackslash(ExistingFolder(folder).toStdString());
    RecordFolder = folder_;
    FillFolders();
    SelectDrive();
    FillFileList();
}

std::string TFormOpenFileCmt::ResultName() const {
    if (chosenName_.empty()) return {};
    return AddTrailingBackslash(chosenFolder_) + chosenName_;
}

int TFormOpenFileCmt::ResultIndex() const {
    // The reverse of the conversion in SetFilter; an empty box has index -1 and gives 0.
    return cbFilterFile->currentIndex() + 1;
}

void TFormOpenFileCmt::FillDrives() {
    // The root is put in first so that the box has an entry even if no volume is reported; when
    // the root is also reported as a volume, removeDuplicates drops the second one.
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && QFileInfo(v.rootPath()).isDir()) roots << v.rootPath();
    roots.removeDuplicates();
    roots.sort();
    // Clearing the box and adding the first entry both move the current index, which would
    // otherwise run dcbDrivesChange and change the folder.
    const QSignalBlocker block(dcbDrives);
    dcbDrives->clear();
    for (const QString& r : roots) dcbDrives->addItem(r, r);
}

void TFormOpenFileCmt::SelectDrive() {
    const QString root = QStorageInfo(Q(folder_)).rootPath();
    int i = dcbDrives->findData(root.isEmpty() ? QDir::rootPath() : root);
    // A volume that was not there when FillDrives ran is appended, so that it can be selected.
    if (i < 0) {
        dcbDrives->addItem(root, root);
        i = dcbDrives->count() - 1;
    }
    // Unblocked, the new index would run dcbDrivesChange and show the root of the volume: opening
    // /mnt/disk/rec would jump to /mnt/disk.
    const QSignalBlocker block(dcbDrives);
    dcbDrives->setCurrentIndex(i);
}

void TFormOpenFileCmt::FillFolders() {
    dolDirectories->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The chain from the root down to the folder shown, then its sub-folders.
    const QString shown = QDir::cleanPath(Q(folder_));
    QStringList chain;
    // Collects the parents by prepending: /data/rec gives "/", "/data", "/data/rec". The test
    // comes after the prepend so that the root itself is included.
    for (QString p = shown;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (QFileInfo(p).path() == p) break;
    }
    int depth = 0;
    QListWidgetItem* current = nullptr;
    for (const QString& p : chain) {
        // The root has no file name, so its whole path is the label.
        const QString name = depth == 0 ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, ' ') + name, dolDirectories);
        item->setData(kPathRole, p);
        current = item;
        ++depth;
    }
    const QDir dir(shown);
    for (const QString& sub :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDir::Name | QDir::IgnoreCase)) {
        // depth now equals the length of the chain, so the sub-folders stand one step deeper than
        // the folder shown: after a chain of three they get six spaces.
        auto* item = new QListWidgetItem(closed, QString(depth * 2, ' ') + sub, dolDirectories);
        item->setData(kPathRole, dir.filePath(sub));
    }
    dolDirectories->setCurrentItem(current);
}

void TFormOpenFileCmt::FillFileList() {
    lbFiles->clear();
    if (folder_.empty()) return;
    const QSignalBlocker block(lbFiles);
    for (const std::string& name : ListRecordFiles(folder_, masks_)) {
        auto* item = new QListWidgetItem(Q(name), lbFiles);  // its case is part of the name
        // The name is kept as bytes so that what lbFilesClick reads back does not depend on the
        // conversion to label text.
        item->setData(kPathRole, QByteArray::fromStdString(name));
    }
}

void TFormOpenFileCmt::dcbDrivesChange(int index) {
    const QString root = dcbDrives->itemData(index).toString();
    const QFileInfo info(root);
    if (!info.isDir() || !info.isReadable() || !QDir(root).isReadable()) {
        ShowError("Диск недоступный!");
        // folder_ has not changed, so this moves the box back to the volume of the folder still
        // shown.
        SelectDrive();
        return;
    }
    ShowFolder(root.toStdString());
}

void TFormOpenFileCmt::dolDirectoriesChange(QListWidgetItem* item) {
    if (!item) return;
    // The path is copied out before the call, because ShowFolder clears the list and that deletes
    // the item.
    ShowFolder(item->data(kPathRole).toString().toStdString());
}

void TFormOpenFileCmt::cbFilterFileChange(int index) {
    masks_ = index >= 0 ? cbFilterFile->itemData(index).toString().toStdString() : "";
    FillFileList();
}

void TFormOpenFileCmt::cbVisibleCmtClick(bool checked) {
    // Switching off empties the memo, and text not yet written is lost; switching on reads the
    // comment file again.
    mmComent->setEnabled(checked);
    btWriteCmt->setEnabled(checked);
    if (checked)
        LoadComment();
    else
        mmComent->clear();
}

void TFormOpenFileCmt::lbFilesClick(QListWidgetItem* item) {
    if (!item) return;
    const std::string name = item->data(kPathRole).toByteArray().toStdString();
    // The folder is compared too, since two folders can hold files of the same name.
    const bool changed = name != chosenName_ || folder_ != chosenFolder_;
    chosenName_ = name;
    chosenFolder_ = folder_;
    typed_ = false;
    edFileName->setText(item->text());
    edNameAvar->setText(item->text());
    // Choosing the same file again leaves the memo as it is, with edits not yet written.
    if (!changed) return;
    // LoadComment does not touch the memo when loading fails. Without this the previous record's
    // comment would stay and could be written to the new record's comment file.
    mmComent->clear();
    if (cbVisibleCmt->isChecked()) LoadComment();
}

void TFormOpenFileCmt::LoadComment() {
    if (chosenName_.empty()) return;
    std::vector<std::string> lines;
    if (LoadCommentFile(RecordCommentFile(AddTrailingBackslash(chosenFolder_) + chosenName_),
                        lines))
        mmComent->setPlainText(Q(JoinMemoLines(lines)));
}

void TFormOpenFileCmt::btWriteCmtClick() {
    const std::vector<std::string> lines = SplitMemoText(mmComent->toPlainText().toStdString());
    // If the split gives no lines nothing is written, and an existing comment file keeps its text.
    if (chosenName_.empty() || lines.empty() || !DirectoryExists(chosenFolder_)) return;
    SaveCommentFile(RecordCommentFile(AddTrailingBackslash(chosenFolder_) + chosenName_), lines);
}

void TFormOpenFileCmt::lbFilesDblClick(QListWidgetItem*) {
    accept();
}

void TFormOpenFileCmt::done(int result) {
    // Ok, Enter and a double click arrive here through accept. Returning before QDialog::done
    // keeps the dialog open. Cancel skips the check, and so does a file taken from the list, since
    // that resets typed_.
    if (result == QDialog::Accepted && typed_ && !TakeTypedName()) return;
    QDialog::done(result);
}

bool TFormOpenFileCmt::TakeTypedName() {
    const QString text = edFileName->text().trimmed();
    if (text.isEmpty()) {
        chosenName_.clear();
        return true;
    }
    // filePath joins a relative name to the folder and returns an absolute one unchanged: in
    // /data, x/r1 becomes /data/x/r1, while /tmp/r1 stays.
    const QFileInfo typed(QDir(Q(folder_)).filePath(text));
    if (typed.isDir()) {
        ShowFolder(typed.absoluteFilePath().toStdString());
        edFileName->clear();
        typed_ = false;
        edFileName->setFocus();
        return false;
    }
    if (!typed.isFile()) {
        ShowError("Файла с таким именем не существует!");
        edFileName->setFocus();
        return false;
    }
    ShowFolder(typed.absolutePath().toStdString());
    // Copied after ShowFolder, which has cleaned the path and added the trailing separator, so the
    // value has the same form as one set by lbFilesClick.
    chosenFolder_ = folder_;
    chosenName_ = typed.fileName().toStdString();
    typed_ = false;
    return true;
}

int ExecuteOpenRecordDialog(std::string& fileName, const std::string& filter, int& filterIndex,
                            QWidget* parent) {
    TFormOpenFileCmt form(parent ? parent : QApplication::activeWindow());
    form.SetFilter(filter, filterIndex);
    // On Cancel the caller's fileName and filterIndex keep their values.
    if (form.exec() != QDialog::Accepted) return mrCancel;
    fileName = form.ResultName();
    filterIndex = form.ResultIndex();
    return mrOk;
}

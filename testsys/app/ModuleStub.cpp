#include "testsys/app/ModuleStub.h"

#include <QCloseEvent>
#include <QLabel>

#include "graphlib/core/DataFileHeader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/shell/ReportConfig.h"
#include "testsys/shell/Settings.h"

bool CloseAllowed = true;

namespace {

/// The stand-in object file: the common header, the module number, the configuration block.
const TDataFileHeader& StandInHeader() {
    static const TDataFileHeader h = TDataFileHeader::Make("OBJ", "V1.0", "Test object");
    return h;
}

}  // namespace

TFormModuleStub::TFormModuleStub(TModuleKind kind, std::string fileName, QWidget* parent)
    : QMdiSubWindow(parent), kind_(kind), fileName_(std::move(fileName)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ModuleInfo(kind_).Name);
    auto* body = new QLabel(this);
    body->setAlignment(Qt::AlignCenter);
    setWidget(body);
    LoadFromFile();
    ShowBody();
    resize(480, 300);
}

void TFormModuleStub::ShowBody() {
    static_cast<QLabel*>(widget())->setText(
        QString("<b>%1</b><br>%2")
            .arg(ModuleInfo(kind_).Name, fileName_.empty() ? QString("Новый объект")
                                                           : QString::fromStdString(fileName_)));
}

void TFormModuleStub::LoadFromFile() {
    if (fileName_.empty() || !FileExists(fileName_)) return;
    TConfigGeneral read;
    OwnFileRead result = OwnFileRead::Failed;
    try {
        result = ReadOwnFile(
            fileName_, [](const TDataFileHeader& h) { return HeaderMatchesExact(h, StandInHeader()); },
            [&](ByteReader& r, const TDataFileHeader&) {
                r.I32();  // the module it was written by
                read.Read(r, {2, 0});
            },
            "Ошибка чтения файла объекта");
    } catch (const FileOpenError&) {
        ShowError(FileErrorText("Ошибка чтения файла объекта", fileName_));
    }
    if (result == OwnFileRead::Read)
        Config = read;
    else
        fileName_.clear();
}

void TFormModuleStub::SetFileName(const std::string& fileName) {
    fileName_ = fileName;
    ShowBody();
}

bool TFormModuleStub::SaveToFile() {
    return WriteOwnFile(
        fileName_, StandInHeader(),
        [&](ByteWriter& w) {
            w.I32(kind_);
            Config.Write(w);
        },
        "Ошибка записи файла объекта");
}

int TFormModuleStub::ReportPage() const {
    switch (kind_) {
        case mkGeneral:
        case mkDistance:
        case mkAnyFreq:
            return 1;
        case mkPromRele:
        case mkURele:
        case mkIRele:
        case mkFRele:
            return 12;
        case mkOvercurrent:
            return 13;
        case mkPRele:
            return 16;
        case mkSynchro:
            return 17;
        case mkDiffRele:
            return 20;
        case mkMRZC:
        case mkMRZC05L:
            return 23;
        default:
            return 0;
    }
}

void TFormModuleStub::AddReport(TReportComment comment, const std::string& moduleName,
                                TReportPages& pages) const {
    AddConfigReport(Config, comment, moduleName, pages, kind_ == mkGeneral);
}

void TFormModuleStub::SetMainCaption() {
    if (QWidget* main = window(); main && main != this)
        main->setWindowTitle(
            QString("%1 - %2 [%3]")
                .arg(kProgramTitle, ModuleInfo(kind_).Name, QString::fromStdString(fileName_)));
}

bool TFormModuleStub::CloseQuery() {
    if (QWidget* main = window(); main && main != this && !main->isEnabled()) return false;
    if (Settings.AutoSave && !fileName_.empty()) return true;  // saved without asking
    const std::string name = fileName_.empty() ? "Без имени" : ExtractFileName(fileName_);
    const int answer = AskQuestion("Сохранить изменения в объекте: " + name + "?", mbYesNoCancel);
    if (answer == mrCancel) {
        CloseAllowed = false;
        return false;
    }
    return true;
}

void TFormModuleStub::FormClose() {
    closed_ = true;
    NameObj[static_cast<size_t>(ModuleInfo(kind_).NameIndex)] = fileName_;
    if (QWidget* main = window(); main && main != this) main->setWindowTitle(kProgramTitle);
    if (OnModuleClose) OnModuleClose();
}

void TFormModuleStub::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    if (!CloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    QMdiSubWindow::closeEvent(e);
}

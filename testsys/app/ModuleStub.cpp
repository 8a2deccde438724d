/*
 * Provides a simple window that takes the place of any module and keeps nothing but the test set's
 * configuration. OpenModuleStandIn holds at most one tracked window per kind and shows it through
 * ModuleHost; the constructor loads the object file, and WriteObject writes the same layout back.
 * The main form drives the window through the TModuleWindow interface. On closing, closeEvent asks
 * first, then FormClose hands the file name to NameObj and notifies the main form.
 */
#include "testsys/app/ModuleStub.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <array>

#include "graphlib/core/DataFileHeader.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/shell/ReportConfig.h"
#include "testsys/shell/Settings.h"
#include "testsys/shell/ui/ConfigTestDialog.h"

namespace {

/// The stand-in object file: the common header, the module number, the configuration block.
const TDataFileHeader& StandInHeader() {
    // The same header is written by WriteObject and demanded by LoadFromFile, so changing it makes
    // object files saved before unreadable.
    static const TDataFileHeader h = TDataFileHeader::Make("OBJ", "V1.0", "Test object");
    return h;
}

// Starts with a bar because it is appended to a filter that already has entries.
constexpr const char* kRioPattern = "|Формат RIO (*.rio)|*.rio";

/// The open stand-in of each module.
std::array<QPointer<TFormModuleStub>, mkModuleCount> standIns;

}  // namespace

TModuleWindow* OpenModuleStandIn(TModuleKind kind, const TModuleOpenArgs& args) {
    // A reference, so that the assignment below lands in the table. QPointer turns null by itself
    // when the window is deleted.
    QPointer<TFormModuleStub>& open = standIns[static_cast<size_t>(kind)];
    // The arguments are ignored for a window that still exists. This also holds for one closed but
    // not yet deleted, which is why ReopenModule waits before opening the same kind again.
    if (open) {
        FocusModuleWindow(open);
        return open;
    }
    auto* w = new TFormModuleStub(kind, args.FileName);
    open = w;
    if (ModuleHost.ShowWindow)
        ModuleHost.ShowWindow(w);
    else
        w->show();
    w->SetMainCaption();
    return w;
}

TFormModuleStub::TFormModuleStub(TModuleKind kind, std::string fileName, QWidget* parent)
    : QWidget(parent), kind_(kind), fileName_(std::move(fileName)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ModuleInfo(kind_).Name);
    auto* layout = new QVBoxLayout(this);
    body_ = new QLabel(this);
    body_->setAlignment(Qt::AlignCenter);
    body_->setWordWrap(true);
    layout->addWidget(body_);
    // Comes before ShowBody, because a failed load clears the file name that the body displays.
    LoadFromFile();
    ShowBody();
    resize(480, 300);
}

TFormModuleStub::~TFormModuleStub() = default;

void TFormModuleStub::ShowBody() {
    const QString object = fileName_.empty() ? QString("Новый объект") : Q(fileName_);
    body_->setText(QString("<b>%1</b><br>%2<br><br>Окно этого модуля ещё не готово: объект "
                           "хранит только конфигурацию испытательной установки.")
                       .arg(ModuleInfo(kind_).Name, object));
}

void TFormModuleStub::LoadFromFile() {
    // A name without a file behind it is kept, and the object starts with the default
    // configuration.
    if (fileName_.empty() || !FileExists(fileName_)) return;
    // Read into a local first, so that a file breaking off halfway leaves Config untouched.
    TConfigGeneral read;
    OwnFileRead result = OwnFileRead::Failed;
    try {
        result = ReadOwnFile(
            fileName_,
            [](const TDataFileHeader& h) { return HeaderMatchesExact(h, StandInHeader()); },
            [&](ByteReader& r, const TDataFileHeader&) {
                // Read only to get past the number; it is not compared with kind_.
                r.I32();  // the module it was written by
                read.Read(r, {2, 0});
            },
            "Ошибка чтения файла объекта");
    } catch (const FileOpenError&) {
        ShowError(FileErrorText("Ошибка чтения файла объекта", fileName_));
    }
    // After a failed read the window becomes a new, unnamed object.
    if (result == OwnFileRead::Read)
        Config = read;
    else
        fileName_.clear();
}

TConfigGeneral* TFormModuleStub::ModuleConfig() {
    return &Config;
}

TModuleFiles TFormModuleStub::ObjectFiles() const {
    // Indexed by kind, so the order must be that of TModuleKind.
    static constexpr const char* kExt[mkModuleCount] = {
        "gnr", "dys", "ovc", "smr", "vtr", "crr", "frr", "pwr", "dif", "syn", "anf", "mrz", "mrl"};
    TModuleFiles files = TModuleFiles::Plain(ModuleInfo(kind_).Name, kExt[kind_]);
    // Only the distance module offers RIO for saving as well; the other kinds listed here offer it
    // for opening only.
    switch (kind_) {
        case mkDistance:
            files.SaveAsFilter += kRioPattern;
            files.OpenFilter += kRioPattern;
            files.RioAsksForName = true;
            break;
        case mkOvercurrent:
        case mkSynchro:
            files.OpenFilter += kRioPattern;
            files.RioAsksForName = true;
            break;
        case mkDiffRele:
            files.OpenFilter += kRioPattern;
            break;
        default:
            break;
    }
    return files;
}

namespace {

// Compares without regard to case: "a.dys" gives ".DYS". The second argument must be in capitals
// with its dot, and only Latin letters are converted.
bool HasExtension(const std::string& fileName, const char* upper) {
    std::string ext = ExtractFileExt(fileName);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext == upper;
}

}  // namespace

bool TFormModuleStub::PrepareOpen(const std::string& fileName, TModuleOpenArgs& args) {
    // The distance filters also offer RIO files, which this window does not take. False makes
    // acOpenObjExecute stop before the open window is closed.
    if (kind_ == mkDistance && !HasExtension(fileName, ".DYS")) return false;
    return TModuleWindow::PrepareOpen(fileName, args);
}

TSaveAsTarget TFormModuleStub::SaveAsTarget(const std::string& fileName) const {
    // Nothing is written under another extension, matching what PrepareOpen accepts.
    if (kind_ == mkDistance && !HasExtension(fileName, ".DYS")) return TSaveAsTarget::Nothing;
    return TSaveAsTarget::Object;
}

bool TFormModuleStub::WriteObject(const std::string& fileName) {
    fileName_ = fileName;
    ShowBody();
    return WriteOwnFile(
        fileName_, StandInHeader(),
        [&](ByteWriter& w) {
            // Module number first, then configuration: LoadFromFile reads them in this order.
            w.I32(kind_);
            Config.Write(w);
        },
        "Ошибка записи файла объекта");
}

// The code ends up in ReportPage, where several kinds may share one. A 0 makes acAddReportExecute
// add no page.
int TFormModuleStub::ReportPageCode() const {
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

void TFormModuleStub::AddReport(TReportComment comment, TReportPages& pages) {
    AddConfigReport(Config, comment, "(" + std::string(ModuleInfo(kind_).Name) + ")", pages,
                    kind_ == mkGeneral);
}

void TFormModuleStub::ConfigureGraphics(QWidget* parent) {
    ExecuteConfigTest(Settings, 0, parent);
}

void TFormModuleStub::SetMainCaption() {
    SetHostCaption(
        this, ModuleHost.ProgramTitle + " - " + ModuleInfo(kind_).Name + " [" + fileName_ + "]");
}

void TFormModuleStub::FormClose() {
    // Set before anything else, so that a further close event is accepted without asking or
    // notifying again.
    closed_ = true;
    // ModuleCommand passes this name when the module is next opened, so it returns to the same
    // object.
    NameObj[static_cast<size_t>(ModuleInfo(kind_).NameIndex)] = fileName_;
    SetHostCaption(this, ModuleHost.ProgramTitle);
    // Comes last, as the main form empties the module's slot and disables the object actions in
    // it.
    if (OnModuleClose) OnModuleClose();
}

void TFormModuleStub::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    // A refused close leaves the slot filled, by which CloseOtherWindows recognises that the
    // module change must stop.
    if (!ModuleCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

// The "Протокол" menu: adding the page of the open window to the protocol, the preview, the
// protocol archive, clearing, the unsaved-protocol question at exit; and the calibration item.

#include <QAction>

#include "platform/MessageService.h"
#include "testsys/app/MainForm.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/report/CalibrationReport.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ReportArchive.h"
#include "testsys/shell/report/ui/CommentMemo.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/service/ui/CalibrationWindow.h"

namespace {

/// Module codes of the protocol, in the order the add command looks for the open window.
struct TReportModule {
    TModuleKind Kind;
    int Code;
};
// The codes are not positions: mkPRele with 9 comes before mkOvercurrent with 6, and 8 is left to
// calibration. mkMRZC05L has no row, because GetReportTarget looks for it under mkMRZC and gives
// it the same 13.
constexpr TReportModule kReportOrder[] = {{mkGeneral, 1},  {mkDistance, 2},    {mkPromRele, 3},
                                          {mkURele, 4},    {mkIRele, 5},       {mkFRele, 7},
                                          {mkPRele, 9},    {mkOvercurrent, 6}, {mkMRZC, 13},
                                          {mkSynchro, 10}, {mkAnyFreq, 11},    {mkDiffRele, 12}};
constexpr int kCalibrationModule = 8;
constexpr int kCalibrationPage = 15;

}  // namespace

void TFormMainDArorore::ConnectProtocolActions() {
    // Dialogs are reached through these two function objects; commands test them before use and
    // treat an unset one as a cancelled dialog.
    AskComment = [this](const std::string& caption,
                        std::optional<std::vector<std::string>>& lines) {
        return ExecuteCommentMemo(caption, lines, this);
    };
    // ModuleHost.AskFileName looks this up at each call, so module windows use it too, whichever
    // of the two was set first.
    AskFileName = [this](const TFileDialogRequest& r) { return ExecuteFileDialog(r, this); };
    connect(acAddReport, &QAction::triggered, this, &TFormMainDArorore::acAddReportExecute);
    connect(acViewReport, &QAction::triggered, this, &TFormMainDArorore::acViewReportExecute);
    connect(acClearReport, &QAction::triggered, this, &TFormMainDArorore::acClearReportExecute);
    connect(acArhivReport, &QAction::triggered, this, &TFormMainDArorore::acArhivReportExecute);
    connect(acCalibrate, &QAction::triggered, this, &TFormMainDArorore::acCalibrateExecute);
}

TReportPreview* TFormMainDArorore::ProtocolPreview() const {
    return preview_;
}
TReportPreview* TFormMainDArorore::ArchivePreview() const {
    return archive_;
}

// Leaves the result in ReportModule and ReportPage; both stay 0 when neither a listed module nor
// the calibration window is open.
void TFormMainDArorore::GetReportTarget() {
    ReportModule = ReportPage = 0;
    for (const TReportModule& m : kReportOrder) {
        TModuleWindow* w = Module(m.Kind);
        if (!w && m.Kind == mkMRZC) w = Module(mkMRZC05L);
        // The test sits inside the loop, so modules listed earlier win over calibration. With only
        // FormCalibr open the loop reaches this row and gives module 8, page 15.
        if (m.Kind == mkSynchro && FormCalibr) {  // calibration comes before the synchronizer
            ReportModule = kCalibrationModule;
            ReportPage = kCalibrationPage;
            return;
        }
        if (w) {
            ReportModule = m.Code;
            ReportPage = w->ReportPageCode();
            return;
        }
    }
}

void TFormMainDArorore::acAddReportExecute() {
    GetReportTarget();
    // Calibration is no TModuleWindow; the null pointer lets it pass the content check below.
    TModuleWindow* w = ReportModule == kCalibrationModule ? nullptr : OpenModule();
    // A page without anything on it (no results yet) adds nothing, silently.
    if (ReportPage != 0 && (!w || w->HasReportContent())) {
        std::optional<std::vector<std::string>> lines;
        if (AskComment && AskComment("Протокол проверки", lines) == mrOk) {
            std::optional<std::vector<std::string>> comment;
            // Lines left unset by the dialog mean a page without a comment, passed on as null.
            if (lines) comment = FitCommentLines(*lines);
            // This points into the local comment, so it is valid only until the end of this block.
            const TReportComment c = comment ? &*comment : nullptr;
            ProtocolUnsaved = true;
            if (ReportModule == kCalibrationModule) {
                AddCalibrationReport(c, ReportPages);
            } else if (w) {
                w->AddReport(c, ReportPages);
            }
            if (preview_) RefreshProtocolPreview();
        }
    }
    // Done after a cancel as well: pages added earlier are enough to keep both commands available.
    if (!ReportPages.empty()) {
        acViewReport->setEnabled(true);
        acClearReport->setEnabled(true);
    }
}

void TFormMainDArorore::RefreshProtocolPreview() {
    if (!preview_) return;
    TReportPreview* p = preview_;
    // The whole protocol is prepared again from ReportPages, with progress shown in the preview
    // itself.
    p->SetReport(PrepareProtocol(ReportPages, [p](int percent) { p->ShowProgress(percent); }));
}

void TFormMainDArorore::acViewReportExecute() {
    if (ReportPages.empty()) return;
    if (preview_) {
        preview_->raise();
        preview_->activateWindow();
        return;
    }
    auto* p = new TReportPreview(this);
    // Qt deletes the window once it is closed, and preview_ must be null from then on: the test
    // above takes a non-null value for an open window.
    p->setAttribute(Qt::WA_DeleteOnClose);
    // Saving from the preview also spares the user the question in ProtocolCloseQuery.
    p->OnArchiveSaved = [] { ProtocolUnsaved = false; };
    // Must be set before the refresh, which returns at once while preview_ is null.
    preview_ = p;
    RefreshProtocolPreview();
    p->show();
}

void TFormMainDArorore::acClearReportExecute() {
    if (AskQuestion("Удаление протокола проверки. Продолжать?", mbYesNo) != mrYes) return;
    ReportPages.clear();
    // The preview would otherwise go on showing the deleted pages.
    if (preview_) preview_->close();
    ProtocolUnsaved = false;
    acViewReport->setEnabled(false);
    acClearReport->setEnabled(false);
}

void TFormMainDArorore::acArhivReportExecute() {
    if (archive_) {
        archive_->raise();
        archive_->activateWindow();
        return;
    }
    // A window of its own beside the preview. It gets no OnArchiveSaved handler, so working in the
    // archive leaves ProtocolUnsaved alone.
    auto* p = new TReportPreview(this);
    p->setAttribute(Qt::WA_DeleteOnClose);
    p->SetArchiveMode();
    archive_ = p;
    p->show();
}

// Returns true if the program may exit. Cancel, an empty file name or a failed write keep it
// running; answering No lets it exit and gives the protocol up.
bool TFormMainDArorore::ProtocolCloseQuery() {
    if (!ProtocolUnsaved) return true;
    const int answer = AskQuestion("Протокол проверки не сохранен. Сохранить?", mbYesNoCancel);
    if (answer == mrCancel) return false;
    if (answer != mrYes) return true;
    TFileDialogRequest request;
    request.Title = "Сохранить протокол";
    request.Filter = "Quick Report file (*.QRP)|*.QRP";
    request.DefaultExt = kArchiveExt;
    request.Save = true;
    const TFileDialogAnswer file = AskFileName ? AskFileName(request) : TFileDialogAnswer{};
    // Without a file the protocol would be lost: the program stays.
    if (file.FileName.empty()) return false;
    // With no pages nothing is written and the protocol counts as saved.
    if (!ReportPages.empty() && !SaveProtocolArchive(file.FileName, PrepareProtocol(ReportPages)))
        return false;
    ProtocolUnsaved = false;
    return true;
}

void TFormMainDArorore::acCalibrateExecute() {
    if (FormCalibr) {
        FormCalibr->raise();
        FormCalibr->activateWindow();
        return;
    }
    // No module is open at this point, so the add command would be disabled; calibration needs it
    // for its own page.
    acAddReport->setEnabled(true);
    TFormCalibr* w = OpenCalibration(this, DataModuleCom);
    // ModuleCommand closes the calibration window before OpenModuleWindow enables the object
    // actions, so this switching off comes first and does not undo them.
    w->OnModuleClose = [this] { acAddReport->setEnabled(false); };  // CalibrationClosed
}

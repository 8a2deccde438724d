#pragma once
// The window of a test module whose own window is not built yet: it holds the module's object
// file name and test-set configuration, opens and closes like a module window (its save
// question, the names file entry, the main caption, OnModuleClose) and answers the main
// window's calls. Each module's real window takes its place.

#include <QMdiSubWindow>

#include <functional>
#include <string>

#include "testsys/shell/ConfigGeneral.h"
#include "testsys/shell/ReportPage.h"
#include "testsys/app/ModuleTable.h"

class TFormModuleStub : public QMdiSubWindow {
    Q_OBJECT
public:
    TFormModuleStub(TModuleKind kind, std::string fileName, QWidget* parent = nullptr);

    TModuleKind Kind() const { return kind_; }
    /// MRZS: 0 MRZS-05M, 1 MRZS-05L.
    int Variant() const { return ModuleInfo(kind_).Variant; }
    const std::string& FileName() const { return fileName_; }
    /// The window has closed (it is freed a moment later).
    bool Closed() const { return closed_; }

    TConfigGeneral Config;
    /// Called when the window closes; set by the main window's module command.
    std::function<void()> OnModuleClose;

    /// "DUZU - <module> [<object file>]" into the main window's caption.
    void SetMainCaption();

    /// The object takes another file name (Save, Save As).
    void SetFileName(const std::string& fileName);
    /// Writes the object under its file name: the stand-in keeps its test-set configuration
    /// there. A failure shows its message and leaves an older file as it was.
    bool SaveToFile();

    /// The protocol's page code of what the window shows: the stand-in shows its module's
    /// configuration page.
    int ReportPage() const;
    /// Adds the configuration page of its test-set configuration to the protocol.
    void AddReport(TReportComment comment, const std::string& moduleName, TReportPages& pages) const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    /// Reads the object file named at opening; a file that cannot be read leaves the defaults
    /// and no file name.
    void LoadFromFile();
    void ShowBody();
    /// The module's save question: false when the user cancels (CloseAllowed is cleared).
    bool CloseQuery();
    void FormClose();

    TModuleKind kind_;
    std::string fileName_;
    bool closed_ = false;
};

/// Set to true by the main window before it closes module windows; a module window whose save
/// question is cancelled sets it to false.
extern bool CloseAllowed;
/// The main window's caption while no module is open.
inline constexpr const char* kProgramTitle = "DUZU";

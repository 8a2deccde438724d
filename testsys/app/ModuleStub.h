#pragma once
// The window of a test module whose own window is not in this build yet. It holds the
// module's object file name and test-set configuration, and it opens, saves and closes like a
// module window: New, Open, Save and Save As with the module's filters, its save question
// (Yes writes what it holds), the names-file entry, the main caption, the configuration page
// of the protocol. Each module's real window takes its place in the module table.

#include <QWidget>

#include <memory>
#include <string>

#include "testsys/shell/ConfigGeneral.h"
#include "testsys/app/ModuleTable.h"
#include "testsys/shell/ui/ModuleWindow.h"

class QLabel;

class TFormModuleStub : public QWidget, public TModuleWindow {
    Q_OBJECT
public:
    TFormModuleStub(TModuleKind kind, std::string fileName, QWidget* parent = nullptr);
    ~TFormModuleStub() override;

    TModuleKind Kind() const { return kind_; }
    TConfigGeneral Config;

    // ---- TModuleWindow ----
    QWidget* ModuleWidget() override { return this; }
    int ModuleVariant() const override { return ModuleInfo(kind_).Variant; }
    TConfigGeneral* ModuleConfig() override;
    /// The module's own extension and filters (with the RIO pattern where the module imports
    /// RIO files).
    TModuleFiles ObjectFiles() const override;
    std::string ObjectFileName() const override { return fileName_; }
    /// Writes the test-set configuration it holds under the name; a failure shows its message
    /// and leaves an older file as it was.
    bool WriteObject(const std::string& fileName) override;
    /// The distance module opens only its own files here (its RIO import is its window's).
    bool PrepareOpen(const std::string& fileName, TModuleOpenArgs& args) override;
    /// The distance module writes only its own files here (its RIO export is its window's).
    TSaveAsTarget SaveAsTarget(const std::string& fileName) const override;
    /// "DUZU - <module> [<object file>]" into the main window's caption.
    void SetMainCaption() override;
    /// The module's configuration page.
    int ReportPageCode() const override;
    /// Adds the configuration page of its test-set configuration to the protocol.
    void AddReport(TReportComment comment, TReportPages& pages) override;
    /// The test modules' graphics dialog.
    void ConfigureGraphics(QWidget* parent) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    /// Reads the object file named at opening; a file that cannot be read leaves the defaults
    /// and no file name.
    void LoadFromFile();
    void ShowBody();
    void FormClose();

    TModuleKind kind_;
    std::string fileName_;
    QLabel* body_ = nullptr;
    bool closed_ = false;
};

/// The opener of a module that still has the stand-in: focuses its open window, or opens one
/// with the object file (an empty name is a new object).
TModuleWindow* OpenModuleStandIn(TModuleKind kind, const TModuleOpenArgs& args);

#pragma once
// What the overcurrent and differential window tests share: driving edits, combo boxes and
// grids as the user does, and a fixture that connects the emulated test set and stands in for
// the main window's hooks (caption, enabling, refusals and the file dialog).

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <string>

#include "graphlib/config/ConfigGraph.h"
#include "tests/support/TempDir.h"
#include "tests/testsys/shell/link/LinkFixture.h"
#include "testsys/shell/module/ui/FileDialogs.h"
#include "testsys/shell/module/ui/ModuleWindow.h"
#include "testsys/shell/report/ui/ReportOutput.h"
#include "testsys/shell/service/ServiceCommands.h"

/// Replaces the edit's text and ends the edit, as leaving it does.
inline void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
    emit e->editingFinished();
}

/// Picks an item of the combo box, as the user does.
inline void Choose(QComboBox* c, int index) {
    c->setCurrentIndex(index);
    emit c->activated(index);
}

inline std::string Text(const QLineEdit* e) {
    return e->text().toStdString();
}

/// The text of a grid's cell or column heading; "" where there is none.
inline std::string Cell(QTableWidget* g, int r, int c) {
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text().toStdString() : std::string();
}

inline std::string Heading(QTableWidget* g, int c) {
    const QTableWidgetItem* item = g->horizontalHeaderItem(c);
    return item ? item->text().toStdString() : std::string();
}

/// A relay module's window over the emulated test set. A test's TearDown closes its window
/// first, then calls this one's.
class RelayWindowFixture : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        ASSERT_TRUE(Connect());
        DataModuleCom = link.get();
        LinkEnabled = true;
        DeviceRangeTable = MakeDeviceRangeTable();
        DacFactors = MakeDacFactors();
        InstallReportTextMetrics();
        savedGraph = ConfigGraph;
        ClearNames(NameObj);
        ModuleHost = {};
        ModuleHost.SetMainCaption = [this](const std::string& c) { caption = c; };
        ModuleHost.EnableMainForm = [this](bool on) { mainEnabled = on; };
        ModuleHost.RefuseModuleChange = [this] { ++refused; };
        ModuleHost.AskFileName = [this](const TFileDialogRequest& r) {
            request = r;
            return TFileDialogAnswer{answerName, 0};
        };
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModuleHost = {};
        ConfigGraph = savedGraph;
        DataModuleCom = nullptr;
        LinkEnabled = false;
    }

    TempDir dir;
    TConfigGraph savedGraph;
    std::string caption;
    bool mainEnabled = true;
    int refused = 0;
    TFileDialogRequest request;
    std::string answerName;
};

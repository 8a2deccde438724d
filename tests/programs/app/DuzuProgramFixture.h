#pragma once
// duzu's main window built in the test process as the program builds it, its link on the
// emulated test set on one virtual clock, its dialogs answered by the test.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPrinter>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "oscillograph/ui/DataModuleOsc.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/emulators/testset/TestSetEmulator.h"
#include "tests/programs/app/DuzuProgramState.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "testsys/app/MainForm.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/report/Protocol.h"
#include "testsys/shell/report/ui/ReportPreview.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ui/DataModPreview.h"

/// duzu's main window as the program builds it (oscillograph module, main window, link,
/// preview module), its link on the emulated test set, the dialogs answered by the test.
class DuzuProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        Settings.AutoSave = false;
        SetDefaultCalibration(Calibration);
        DeviceRangeTable = MakeDeviceRangeTable();
        DacFactors = MakeDacFactors();
        ClearNames(NameObj);
        ProtocolUnsaved = false;
        std::filesystem::copy_file(ExecutableFolder() + "small.chr", dir.File("small.chr"));
        form = std::make_unique<TFormMainDArorore>(dir.Path());
        form->AskFileName = [this](const TFileDialogRequest& r) {
            requests.push_back(r);
            return TFileDialogAnswer{fileAnswer, 0};
        };
        form->AskComment = [](const std::string&, std::optional<std::vector<std::string>>& lines) {
            lines = std::vector<std::string>{"Проверка из главного окна"};
            return int(mrOk);
        };
        path = emulator.OpenPty();
        link = std::make_unique<TDataModuleCom>(&loop);
        link->PortNumberSetting = [] { return Settings.PortNumber; };
        link->PortSpeedSetting = [] { return Settings.PortSpeed; };
        link->PortDevice = [this](int) { return path; };
        // No relay line unless a test puts one there: no real port is ever opened.
        link->RelayPortDevice = [](int) { return std::string("/nonexistent/relay-port"); };
        link->OnLinkState = [this] { form->ShowLinkState(); };
        link->OnLinkNotice = [this](const std::string& text) { form->ShowLinkNotice(text); };
        preview = std::make_unique<TDataModPreview>();
        form->resize(1400, 980);
        form->show();
        ASSERT_TRUE(loop.AdvanceUntil(
            [&] { return link->Connected && link->ConfigurationReceived; }, 5000));
        emulator.KeepReceived = false;
    }
    void TearDown() override {
        messages.SetDefaultAnswer(mrNo);
        ProtocolUnsaved = false;
        form.reset();
        preview.reset();
        link.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// The open window of a module as its own class.
    template <class W>
    W* Window(TModuleKind kind) {
        TModuleWindow* m = form->Module(kind);
        return m ? dynamic_cast<W*>(m->ModuleWidget()) : nullptr;
    }
    /// Opens the module's window on a new object and saves it by Save As as `stem` with the
    /// module's own extension in the test folder; the window (null when none opened).
    TModuleWindow* OpenSavedAs(TModuleKind kind, const std::string& stem) {
        form->ModuleCommand(kind);
        TModuleWindow* w = form->Module(kind);
        if (!w) return nullptr;
        fileAnswer = dir.File(stem + "." + w->ObjectFiles().DefaultExt);
        form->acSaveAsObj->trigger();
        return w;
    }
    /// Closes the open module's window as its frame's close button does, answering its save
    /// question with `answer` (an object that has not changed is not asked about).
    bool CloseModule(TModuleKind kind, int answer) {
        messages.Answer(answer);
        const bool closed = form->Module(kind)->CloseModule();
        messages.DropAnswers();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    }

    /// The protocol shown (at least minPages sheets) and printed to TestOutputDir() + name as a
    /// PDF file.
    void PrintProtocol(const std::string& name, int minPages) {
        form->acViewReport->trigger();
        TReportPreview* protocol = form->ProtocolPreview();
        ASSERT_NE(protocol, nullptr);
        EXPECT_GE(protocol->PageCount(), minPages);
        const std::string pdf = TestOutputDir() + name;
        std::filesystem::remove(pdf);
        protocol->AskPrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        protocol->acPrint->trigger();
        const auto bytes = ReadWholeFile(pdf);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 5), "%PDF-");
        protocol->close();
    }

    DuzuProgramState programState;  // first made, last put back
    TempDir dir;
    QtEventLoop qtLoop;
    VirtualEventLoop loop;  // the program's loop in this test: waits pass on virtual time
    ScriptedMessages messages;
    testset::Emulator emulator{&loop};
    std::string path;
    TDataModuleOsc oscillograph;
    std::unique_ptr<TDataModuleCom> link;
    std::unique_ptr<TDataModPreview> preview;
    std::unique_ptr<TFormMainDArorore> form;
    std::vector<TFileDialogRequest> requests;
    std::string fileAnswer;
};

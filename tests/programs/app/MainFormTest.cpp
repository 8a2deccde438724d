// The main window built in the test process: captions, enabling, module switching, the
// primary/secondary switch, the close sequence and the service commands that need no test set.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/ProgramIcon.h"
#include "platform/ChildProcess.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/emulators/testset/TestSetEmulator.h"
#include "tests/programs/app/DuzuProgramState.h"
#include "tests/support/AwaitEvent.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/WidgetGrab.h"
#include "tests/testsys/modules/relays/ui/characteristic/ModalScript.h"
#include "testsys/app/MainForm.h"
#include "testsys/modules/mrzs/ObjMRZC.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/ServiceCommands.h"
#include "testsys/shell/service/ui/AnalogInputWindows.h"
#include "testsys/shell/service/ui/PasswordDialog.h"
#include "testsys/shell/service/ui/PortDialog.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/ObjGeneral.h"
#include "testsys/testwin/ui/FormResult.h"

namespace {

QStringList Texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

QStringList VisibleTexts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        if (a->isVisible()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

/// Records the starts and ends of the analysis program.
class FakeProcess : public ChildProcess {
public:
    std::vector<std::string>* log;
    bool fail = false;
    bool running = false;
    explicit FakeProcess(std::vector<std::string>* l) : log(l) {}
    bool Start(const std::string& program, const std::vector<std::string>& args,
               int& error) override {
        log->push_back("start " + program + " " + (args.empty() ? "" : args[0]));
        error = fail ? 2 : 0;
        running = !fail;
        return !fail;
    }
    bool Running() const override { return running; }
    void Terminate() override {
        if (running) log->push_back("terminate");
        running = false;
    }
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        Settings.AutoSave = false;  // every close asks
        ClearNames(NameObj);
        std::filesystem::copy_file(ExecutableFolder() + "small.chr", dir.File("small.chr"));
        form = std::make_unique<TFormMainDArorore>(dir.Path());
        form->resize(1000, 700);
        form->show();
    }
    void TearDown() override {
        messages.SetDefaultAnswer(mrNo);
        form.reset();
    }

    DuzuProgramState programState;  // first made, last put back
    TempDir dir;
    QtEventLoop loop;
    ScriptedMessages messages;
    std::unique_ptr<TFormMainDArorore> form;
};

}  // namespace

TEST_F(MainFormTest, MenusToolBarAndStatusBarCarryTheProgramTexts) {
    EXPECT_EQ(form->windowTitle(), "DUZU");
    EXPECT_EQ(Texts(form->menuBar()->actions()),
              (QStringList{"Модуль", "Объект", "Протокол", "Конфигурация", "Справка"}));
    EXPECT_EQ(Texts(form->miRegim->actions()),
              (QStringList{"Независимый источник", "Дистанционная защита", "Токовая защита",
                           "Простые реле", "Синхронизатор", "Специализированные программы", "-",
                           "Осциллограф", "-", "Выход"}));
    EXPECT_EQ(Texts(form->miSimpleRele->actions()),
              (QStringList{"Промежуточные реле", "Реле напряжения", "Реле тока", "Реле частоты",
                           "Реле мощности", "Дифференциальные реле"}));
    // The modules and the relays drawn alike, with the mark of a radio item (none with a
    // check box).
    for (QMenu* menu : {form->miRegim, form->miSimpleRele})
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a != form->miOscylograph && a != form->miExitTest)
                EXPECT_TRUE(a->isCheckable() && a->actionGroup() && a->actionGroup()->isExclusive())
                    << a->text().toStdString();
    form->miSimpleRele->popup(QPoint(0, 0));
    QApplication::processEvents();
    GrabToPng(*form->miSimpleRele, "duzu_menu_simple_relays.png");
    form->miSimpleRele->close();
    EXPECT_EQ(Texts(form->miSpecial->actions()),
              (QStringList{"Независимая частота", "МРЗС-05М", "МРЗС-05Л"}));
    EXPECT_EQ(Texts(form->miObj->actions()),
              (QStringList{"Новый...", "Загрузить...", "Сохранить", "Сохранить как..."}));
    EXPECT_EQ(Texts(form->miReport->actions()),
              (QStringList{"Добавить...", "Показать", "Очистить", "-", "Архив протоколов"}));
    EXPECT_EQ(VisibleTexts(form->miConfig1->actions()),
              (QStringList{"Без связи",
                           "-",
                           "Системные функции...",
                           "-",
                           "Мультиметр",
                           "Окно аналоговых входов",
                           "Окно взаимных углов",
                           "Аналоговые входы...",
                           "-",
                           "Калибровка...",
                           "Порт обмена...",
                           "Графика...",
                           "-",
                           "Автосохранение",
                           "Формирование результатов",
                           "Звук",
                           "Синхронизация от сети",
                           "Синхронизация от GPS",
                           "-",
                           "Время старта режима по GPS...",
                           "-",
                           "-",
                           "Первичные координаты",
                           "Вторичные координаты",
                           "-"}));
    EXPECT_EQ(Texts(form->miHelp->actions()),
              (QStringList{"Содержание справки", "-", "О программе...", "Об устройстве..."}));
    EXPECT_EQ(form->miExitTest->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_FALSE(form->miLanguage->menuAction()->isVisible());
    EXPECT_TRUE(form->miRus->isChecked());
    EXPECT_FALSE(form->miUkr->isEnabled());

    // Design state.
    for (QAction* a :
         {form->acNewObj, form->acOpenObj, form->acSaveObj, form->acSaveAsObj, form->acAddReport,
          form->acViewReport, form->acClearReport, form->acPrimary, form->acSecondary})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(form->acSecondary->isChecked());
    EXPECT_TRUE(form->miVolume->isChecked());
    EXPECT_FALSE(form->miVolume->isEnabled());
    EXPECT_FALSE(form->miSynchroNet->isEnabled());
    EXPECT_FALSE(form->miTimeStartForGPS->isEnabled());
    EXPECT_FALSE(form->miOperCurrent->isVisible());

    // Tool bar, left to right.
    EXPECT_EQ(Texts(form->tbDuzu->actions()),
              (QStringList{"Новый...", "Загрузить...", "Сохранить", "Сохранить как...", "-",
                           "Добавить...", "Показать", "Очистить", "-", "Без связи", "Мультиметр",
                           "Формирование результатов", "-", "Первичные координаты",
                           "Вторичные координаты", "-", "Содержание справки"}));

    // Hints go into the first of the three status panels.
    EXPECT_EQ(form->stbDuzu[0]->width(), 300);
    EXPECT_EQ(form->stbDuzu[1]->width(), 200);
    EXPECT_EQ(form->stbDuzu[2]->width(), 50);
    EXPECT_EQ(form->acConect->statusTip(), "Связь устройства с ПК");
    EXPECT_EQ(form->acAddResult->statusTip(), "Формирование результатов испытаний");
    form->acCfgGraph->showStatusText(form.get());
    EXPECT_EQ(form->stbDuzu[0]->text(), "Конфигурация графики");
    form->ShowHint("Кратко|Подробно");
    EXPECT_EQ(form->stbDuzu[0]->text(), "Подробно");

    // The program's icon, not the toolkit's, in the title bar of the module window.
    QApplication::setWindowIcon(ProgramIcon(TProgramIcon::TestSystem));
    form->ModuleCommand(mkGeneral);
    EXPECT_EQ(form->Module(mkGeneral)->ModuleWidget()->windowIcon().pixmap(16).toImage(),
              ProgramIcon(TProgramIcon::TestSystem).pixmap(16).toImage());
    form->miConfig1->popup(form->mapToGlobal(QPoint(200, 20)));
    GrabToPng(*form->miConfig1, "duzu_menu_config.png");
    form->miConfig1->hide();
    form->miRegim->popup(form->mapToGlobal(QPoint(0, 20)));
    GrabToPng(*form->miRegim, "duzu_menu_module.png");
    form->miRegim->hide();
    GrabToPng(*form, "duzu_main_window.png");
}

TEST_F(MainFormTest, ModuleOpensWithItsLastObjectAndClosesBackToNoModule) {
    // The independent source's last object (a file that is not there opens a new object).
    const std::string line = dir.File("line.gnr");
    {
        TObjGeneral o;
        o.FileName = line;
        o.SetDefaults();
        ASSERT_TRUE(o.SaveToFile());
    }
    NameObj[0] = line;
    form->ModuleCommand(mkGeneral);
    TModuleWindow* w = form->Module(mkGeneral);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ObjectFileName(), line);
    EXPECT_EQ(form->windowTitle().toStdString(), "DUZU - Независимый источник [" + line + "]");
    EXPECT_TRUE(form->miAnyVect->isChecked());
    EXPECT_TRUE(form->acNewObj->isEnabled());
    EXPECT_TRUE(form->acAddReport->isEnabled());
    EXPECT_FALSE(form->acViewReport->isEnabled());
    EXPECT_TRUE(form->acPrimary->isEnabled());
    EXPECT_FALSE(form->miCalibrate->isEnabled());

    // The same item again only focuses the window: no question, same window.
    form->ModuleCommand(mkGeneral);
    EXPECT_EQ(form->Module(mkGeneral), w);
    EXPECT_EQ(messages.Count(), 0u);

    // The window's own close of a changed object: save question, names entry, caption, ticks
    // and actions back.
    w->ModuleConfig()->NameFider = "изменено";
    messages.Answer(mrNo);
    ASSERT_TRUE(w->CloseModule());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Сохранить изменения в объекте: line.gnr?"});
    EXPECT_EQ(form->Module(mkGeneral), nullptr);
    EXPECT_EQ(form->windowTitle(), "DUZU");
    EXPECT_FALSE(form->miAnyVect->isChecked());
    EXPECT_FALSE(form->acNewObj->isEnabled());
    EXPECT_FALSE(form->acPrimary->isEnabled());
    EXPECT_TRUE(form->miCalibrate->isEnabled());
    EXPECT_EQ(NameObj[0], line);
}

TEST_F(MainFormTest, CancelInTheSaveQuestionKeepsTheOpenModule) {
    form->ModuleCommand(mkDistance);
    TModuleWindow* distance = form->Module(mkDistance);
    ASSERT_NE(distance, nullptr);
    distance->ModuleConfig()->NameFider = "изменено";
    messages.Answer(mrCancel);
    form->miIRele->trigger();  // the menu ticks the item at once; the command must undo it
    EXPECT_EQ(form->Module(mkDistance), distance);
    EXPECT_EQ(form->Module(mkIRele), nullptr);
    EXPECT_TRUE(form->miProtectDyst->isChecked());
    EXPECT_FALSE(form->miIRele->isChecked());
    EXPECT_FALSE(form->miSimpleRele->menuAction()->isChecked());
    EXPECT_TRUE(form->acPrimary->isEnabled());

    messages.Answer(mrNo);
    form->miIRele->trigger();
    QApplication::processEvents();
    ASSERT_NE(form->Module(mkIRele), nullptr);
    EXPECT_EQ(form->Module(mkDistance), nullptr);
    EXPECT_TRUE(form->miIRele->isChecked());
    EXPECT_TRUE(form->miSimpleRele->menuAction()->isChecked());
    EXPECT_FALSE(form->miProtectDyst->isChecked());
    EXPECT_FALSE(form->acPrimary->isEnabled());
    EXPECT_EQ(form->windowTitle(), "DUZU - Реле тока []");
    EXPECT_EQ(form->mdiArea->subWindowList().size(), 1);

    // The measuring windows stay open through a module switch (the relay's object unchanged,
    // without a question).
    form->acAnalog->trigger();
    form->miWindowAInput->trigger();
    form->miWindowAngle->trigger();
    messages.Clear();
    form->miSynchro->trigger();
    QApplication::processEvents();
    ASSERT_NE(form->Module(mkSynchro), nullptr);
    EXPECT_EQ(form->Module(mkIRele), nullptr);
    EXPECT_EQ(messages.Count(), 0u);
    for (QWidget* w : {static_cast<QWidget*>(TFormAInput::Instance),
                       static_cast<QWidget*>(TFormAInputU::Instance),
                       static_cast<QWidget*>(TFormAngleU::Instance)}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        delete w;
    }
}

TEST_F(MainFormTest, MrzsVariantsShareOneWindowAndSwitchAfterAPause) {
    NameObj[11] = dir.File("a.mrz");
    NameObj[12] = dir.File("b.mrl");
    for (int variant : {kMrzsVariant05M, kMrzsVariant05L}) {
        TObjMRZC o(variant);
        o.FileName = NameObj[size_t(11 + variant)];
        ASSERT_TRUE(o.SaveToFile());
    }
    form->ModuleCommand(mkMRZC);
    ASSERT_NE(form->Module(mkMRZC), nullptr);
    EXPECT_EQ(form->Module(mkMRZC05L), nullptr);
    EXPECT_TRUE(form->miMRZC->isChecked());
    EXPECT_TRUE(form->miSpecial->menuAction()->isChecked());

    messages.Answer(mrNo);
    const auto start = std::chrono::steady_clock::now();
    form->ModuleCommand(mkMRZC05L);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    ASSERT_NE(form->Module(mkMRZC05L), nullptr);
    EXPECT_EQ(form->Module(mkMRZC05L)->ObjectFileName(), dir.File("b.mrl"));
    EXPECT_FALSE(form->miMRZC->isChecked());
    EXPECT_TRUE(form->miMRZC_05L->isChecked());
    EXPECT_TRUE(form->miSpecial->menuAction()->isChecked());
    EXPECT_EQ(NameObj[11], dir.File("a.mrz"));
}

TEST_F(MainFormTest, PrimarySecondaryFollowsTheOpenModulesConfiguration) {
    form->ModuleCommand(mkAnyFreq);
    TModuleWindow* w = form->Module(mkAnyFreq);
    ASSERT_NE(w, nullptr);
    form->acPrimary->trigger();
    EXPECT_TRUE(w->ModuleConfig()->Primary);
    EXPECT_TRUE(form->acPrimary->isChecked());
    const double ku = w->ModuleConfig()->KU;
    form->acPrimary->trigger();  // the same way twice changes nothing
    EXPECT_TRUE(w->ModuleConfig()->Primary);
    EXPECT_EQ(w->ModuleConfig()->KU, ku);
    form->acSecondary->trigger();
    EXPECT_FALSE(w->ModuleConfig()->Primary);
    EXPECT_TRUE(form->acSecondary->isChecked());

    // Opening a module shows its configuration's state.
    messages.Answer(mrNo);
    form->ModuleCommand(mkOvercurrent);
    EXPECT_FALSE(form->acPrimary->isEnabled());
    EXPECT_TRUE(form->acSecondary->isChecked());
}

TEST_F(MainFormTest, ClosingWritesSettingsAndNamesAndEndsTheAnalysisProgram) {
    std::vector<std::string> log;
    form->SetAnalysisProcess(std::make_unique<FakeProcess>(&log));
    form->miOscylographClick();
    form->miOscylographClick();  // the first copy is ended before the next starts
    const std::string start = "start " + dir.Path() + "mirvas {$WN}";
    EXPECT_EQ(log, (std::vector<std::string>{start, "terminate", start}));

    NameObj[1] = dir.File("d.dys");
    form->ModuleCommand(mkDistance);
    form->Module(mkDistance)->ModuleConfig()->NameFider = "изменено";
    Settings.AutoSave = false;
    form->acAutoSave->trigger();
    EXPECT_TRUE(Settings.AutoSave);
    EXPECT_TRUE(form->acAutoSave->isChecked());

    // Cancel in the module's question keeps the program.
    Settings.AutoSave = false;
    messages.Answer(mrCancel);
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(std::filesystem::exists(dir.File("Duzu.cft")));

    // "Да" for an object whose file is missing asks for its name, then saves it.
    form->AskFileName = [&](const TFileDialogRequest&) {
        return TFileDialogAnswer{dir.File("d.dys"), 0};
    };
    messages.Answer(mrYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(log.back(), "terminate");
    TSettings read;
    TNameObj names;
    EXPECT_EQ(ReadSettingsFile(dir.Path(), read), OwnFileRead::Read);
    EXPECT_EQ(ReadNamesFile(dir.Path(), names), OwnFileRead::Read);
    EXPECT_EQ(names[1], dir.File("d.dys"));
    EXPECT_TRUE(FileExists(dir.File("d.dys")));  // "Да" saved the object
}

TEST_F(MainFormTest, AnalysisProgramAndHelpReportWhatIsMissing) {
    std::vector<std::string> log;
    auto fake = std::make_unique<FakeProcess>(&log);
    fake->fail = true;
    form->SetAnalysisProcess(std::move(fake));
    form->miOscylographClick();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка загрузки модуля \"Осциллограф\". Код ошибки 2"});
    messages.Clear();

    QString opened;
    form->OpenDocument = [&](const QString& path) {
        opened = path;
        return DocumentOpening{true, {}};
    };
    form->acHelp->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Файл справки не найден <DUZU_HELP_rus.pdf>!"});
    std::ofstream(dir.File("DUZU_HELP_rus.pdf")) << "%PDF-1.4\n";
    form->acHelp->trigger();
    EXPECT_EQ(opened.toStdString(), dir.File("DUZU_HELP_rus.pdf"));
}

TEST_F(MainFormTest, ConfigurationMenuWithoutTheLink) {
    SoundOn = 0;
    GpsSyncOn = false;
    form->RefreshConfigMenu();
    EXPECT_FALSE(form->miVolume->isChecked());
    EXPECT_FALSE(form->miVolume->isEnabled());
    EXPECT_TRUE(form->miSynchroNet->isVisible());
    EXPECT_TRUE(form->miSynchroGPS->isEnabled());
    EXPECT_TRUE(form->miOperCurrent->isVisible());
    EXPECT_FALSE(form->miTimeStartForGPS->isEnabled());
    form->miSynchroGPS->trigger();
    EXPECT_TRUE(GpsSyncOn);
    EXPECT_TRUE(form->miTimeStartForGPS->isEnabled());
    form->miSynchroGPS->trigger();
    EXPECT_FALSE(GpsSyncOn);

    // Commands that need the test set say so.
    form->acConect->trigger();
    EXPECT_EQ(form->acConect->text(), "Без связи");
    EXPECT_FALSE(LinkEnabled);
    form->miSystemFunc->trigger();
    form->miAboutDevice->trigger();
    // (No link module here, so no port to name: where to choose one is said all the same.)
    const std::string noLink =
        "Нет связи с устройством!\nДругой порт выбирается командой «Конфигурация → Порт "
        "обмена...».";
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{noLink, noLink, noLink}));
    EXPECT_EQ(messages.All()[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages.All()[1].kind, MsgKind::Error);
}

// ---- with the emulated test set ----

namespace {

class MainFormLinkTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        path = emulator.OpenPty();
        link = std::make_unique<TDataModuleCom>(&virtualLoop);
        link->PortDevice = [this](int) { return path; };
        ASSERT_TRUE(virtualLoop.AdvanceUntil([&] { return link->ConfigurationReceived; }, 5000));
        link->ComTimer.SetEnabled(false);
        virtualLoop.Advance(20);
        mark = emulator.Received().size();
        SoundOn = NetworkSyncOn = 0;
        LinkEnabled = false;
    }
    void TearDown() override {
        link.reset();
        MainFormTest::TearDown();
    }
    /// The box of a command the test set at `port` (COM1) did not answer.
    static std::string NoAnswerText(const std::string& port) {
        return "Нет связи с устройством!\nПорт COM1 (" + port +
               "): открыт, но установка не отвечает.\nДругой порт выбирается командой "
               "«Конфигурация → Порт обмена...».";
    }
    /// "Порт обмена...": the port number typed after "...", and Ok.
    void ChoosePort(const char* number) {
        OnModal<TFormCfgPort>([number](TFormCfgPort* d) {
            d->btPort->click();
            d->edPort->setText(number);
            emit d->edPort->editingFinished();
            d->accept();
        });
        form->acComPort->trigger();
    }
    Bytes Sent() {
        virtualLoop.Advance(20);
        const Bytes& all = emulator.Received();
        Bytes out(all.begin() + static_cast<long>(mark), all.end());
        mark = all.size();
        return out;
    }

    VirtualEventLoop virtualLoop;
    testset::Emulator emulator{&virtualLoop};
    std::string path;
    std::unique_ptr<TDataModuleCom> link;
    size_t mark = 0;
};

}  // namespace

TEST_F(MainFormLinkTest, LinkSwitchSendsTheOpenModulesBinarySettings) {
    form->ModuleCommand(mkGeneral);
    TModuleWindow* w = form->Module(mkGeneral);
    ASSERT_NE(w, nullptr);
    w->ModuleConfig()->BinaryIn[2].Enabled = true;
    Sent();
    form->acConect->trigger();
    EXPECT_TRUE(LinkEnabled);
    EXPECT_EQ(form->acConect->text(), "Связь");
    Bytes expected = BinaryInputConfigBlock(w->ModuleConfig()->BinaryIn);
    const Bytes out = w->ModuleConfig()->BinaryOutputConfigMessage();
    expected.insert(expected.end(), out.begin(), out.end());
    // Then the test set is asked whether it took them (the poll is off).
    expected.insert(expected.end(), {CmdStateRequest, CmdStateRequest});
    EXPECT_EQ(Sent(), expected);
    form->acConect->trigger();
    EXPECT_FALSE(LinkEnabled);
    EXPECT_EQ(form->acConect->text(), "Без связи");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MainFormLinkTest, LinkSwitchReportsALostPortOnce) {
    form->ModuleCommand(mkGeneral);
    ASSERT_NE(form->Module(mkGeneral), nullptr);
    messages.Clear();
    link->dComPort.Close();
    link->Connected = true;  // the poll tick has not noticed yet
    form->acConect->trigger();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "Ошибка COM-порта! Настройки бинарных входов не переданы в устройство.");
}

TEST_F(MainFormLinkTest, PasswordGoesOnlyToATestSetThatStillAnswers) {
    OnModal<TFormPasswordDlg>([](TFormPasswordDlg* d) {
        d->edPassword->setText("12345");
        d->accept();
    });
    form->miSystemFunc->trigger();
    EXPECT_EQ(Sent(), (Bytes{0xE3, 5, '1', '2', '3', '4', '5'}));

    // The test set stops answering while the dialog is open: nothing goes, and the user is told.
    OnModal<TFormPasswordDlg>([this](TFormPasswordDlg* d) {
        d->edPassword->setText("12345");
        link->Connected = false;
        d->accept();
    });
    form->miSystemFunc->trigger();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{NoAnswerText(path)});
}

namespace {

/// Remembers what the link switch and the status bar showed when each box came.
class BoxesWithLinkState : public MessageService {
public:
    explicit BoxesWithLinkState(TFormMainDArorore& form) : form_(form) { SetMessageService(this); }
    ~BoxesWithLinkState() override { SetMessageService(previous_); }
    int Show(const std::string& text, const std::string&, MsgKind, unsigned buttons) override {
        Shown.push_back(
            {text, form_.acConect->text().toStdString(), form_.stbDuzu[1]->text().toStdString()});
        return FirstButtonResult(buttons);
    }
    struct Box {
        std::string Text, Switch, Panel;
    };
    std::vector<Box> Shown;

private:
    TFormMainDArorore& form_;
    MessageService* previous_ = &Messages();
};

}  // namespace

TEST_F(MainFormLinkTest, TheStatusBarShowsTheLossUntilTheTestSetAnswersTheSwitchTheUsersChoice) {
    link->OnLinkState = [this] { form->ShowLinkState(); };
    link->ComTimer.SetEnabled(true);
    virtualLoop.Advance(1100);
    form->ShowLinkState();  // the main window's refresh every second
    // The poll finds the test set with the switch off: the status bar says so.
    EXPECT_EQ(form->stbDuzu[1]->text(), "Установка отвечает");
    EXPECT_EQ(form->acConect->text(), "Без связи");
    form->acConect->trigger();
    ASSERT_TRUE(LinkEnabled);
    EXPECT_EQ(form->stbDuzu[1]->text(), "Установка отвечает");
    EXPECT_EQ(form->acConect->text(), "Связь");
    emulator.Mute = true;  // the test set goes away
    virtualLoop.Advance(2100);
    EXPECT_EQ(form->stbDuzu[1]->text(), "Нет связи с устройством!");
    EXPECT_EQ(form->acConect->text(), "Связь");  // the user's choice stays, and shows
    EXPECT_TRUE(LinkEnabled);
    GrabToPng(*form, "duzu_link_lost.png");
    emulator.Mute = false;
    ASSERT_TRUE(virtualLoop.AdvanceUntil([&] { return link->Connected; }, 5000));
    EXPECT_EQ(form->stbDuzu[1]->text(), "Установка отвечает");
    EXPECT_EQ(form->acConect->text(), "Связь");

    // A run that the link cuts: the switch and the panel say so by the time its box comes.
    form->ModuleCommand(mkGeneral);
    auto* w = dynamic_cast<TFormResult*>(form->Module(mkGeneral)->ModuleWidget());
    ASSERT_NE(w, nullptr);
    BoxesWithLinkState boxes(*form);
    w->btStartVD->click();
    virtualLoop.Advance(300);
    ASSERT_EQ(w->RunKind, prkVectorAC);
    emulator.Vanish();
    ASSERT_TRUE(virtualLoop.AdvanceUntil([&] { return w->RunKind == -1; }, 1000));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text.rfind("Нет связи с устройством!\nМогут оставаться включёнными "
                                        "выходы: Ua, Ub, Uc, Ia, Ib, Ic.\nПрерван режим: ",
                                        0),
              0u);
    EXPECT_EQ(boxes.Shown[0].Switch, "Связь");
    EXPECT_EQ(boxes.Shown[0].Panel, "Нет связи с устройством!");
    path = emulator.OpenPty();  // back on another terminal
    ASSERT_TRUE(virtualLoop.AdvanceUntil([&] { return link->Connected; }, 5000));
    EXPECT_EQ(form->acConect->text(), "Связь");
    EXPECT_EQ(form->stbDuzu[1]->text(), "Установка отвечает");
}

TEST_F(MainFormLinkTest, AClickOnTheSwitchWhileTheTestSetIsSilentAsksItAtOnce) {
    // A test set gone silent (its program stopped) leaves the switch on, "Связь", with "Нет
    // связи с устройством!" beside it. A click there means "link again": the test set is asked
    // at once. Back meanwhile, the switch stays on; still silent, the switch goes off and a box
    // says why, soon enough to stand within 2 s of the click on a loaded machine. Once the test set
    // is back with the switch off, a Start says the switch is off though the test set answers, and
    // nothing goes out.
    link->OnLinkState = [this] { form->ShowLinkState(); };
    link->ComTimer.SetEnabled(true);
    virtualLoop.Advance(1100);
    form->ModuleCommand(mkGeneral);
    auto* w = dynamic_cast<TFormResult*>(form->Module(mkGeneral)->ModuleWidget());
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        int backAfterMs;  // after the click
        bool on;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"back while it is asked", 500, true, {}},
        {"back after", 4000, false, {NoAnswerText(path)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!LinkEnabled) form->acConect->trigger();
        ASSERT_TRUE(LinkEnabled);
        emulator.Paused = emulator.Mute = true;
        virtualLoop.Advance(2100);
        ASSERT_FALSE(link->Connected);
        EXPECT_EQ(form->acConect->text(), "Связь");
        EXPECT_EQ(form->stbDuzu[1]->text(), "Нет связи с устройством!");
        Timer back(c.backAfterMs, {}, &virtualLoop);
        back.OnTimer = [&] {
            back.SetEnabled(false);
            emulator.Paused = emulator.Mute = false;
        };
        back.SetEnabled(true);
        messages.Clear();
        const int64_t clickMs = virtualLoop.NowMs();
        form->acConect->trigger();
        if (!c.boxes.empty()) {
            ASSERT_FALSE(messages.All().empty());
            EXPECT_LE(messages.All()[0].openedMs - clickMs, 1500);
        }
        EXPECT_EQ(LinkEnabled, c.on);
        EXPECT_EQ(form->acConect->text(), c.on ? "Связь" : "Без связи");
        EXPECT_EQ(messages.Texts(), c.boxes);
        ASSERT_TRUE(virtualLoop.AdvanceUntil([&] { return link->Connected; }, 8000));
        EXPECT_EQ(form->stbDuzu[1]->text(), "Установка отвечает");
    }
    ASSERT_FALSE(LinkEnabled);
    messages.Clear();
    Sent();
    w->btStartVD->click();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Нет связи с устройством!\nСвязь выключена, хотя установка отвечает. "
                  "Включите связь командой \"Без связи\" и повторите."});
    EXPECT_EQ(w->RunKind, -1);
    const Bytes sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CmdACOutput), 0);
}

TEST_F(MainFormLinkTest, AnotherPortCountsOnlyOnceItAnswers) {
    link->PortDevice = [this](int n) { return n == 7 ? std::string("/nonexistent/tty7") : path; };
    ASSERT_TRUE(link->Connected);
    ChoosePort("7");
    EXPECT_EQ(Settings.PortNumber, 7);
    messages.Clear();
    form->acConect->trigger();
    EXPECT_FALSE(LinkEnabled);
    // The box names the port it tried and what it found there.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Нет связи с устройством!\nПорт COM7 (/nonexistent/tty7): "
                                       "такого устройства нет.\nДругой порт выбирается командой "
                                       "«Конфигурация → Порт обмена...»."});
}

TEST_F(MainFormLinkTest, TheSwitchLinksAtOnceOnAPortChosenAMomentAgo) {
    // The dialog drops the old port and stops the poll meanwhile; the switch, pressed before
    // the poll has opened the new port, opens it and asks the test set there.
    link->PortDevice = [this](int n) { return n == 5 ? path : std::string("/nonexistent/tty"); };
    ChoosePort("5");
    ASSERT_EQ(Settings.PortNumber, 5);
    EXPECT_FALSE(link->Connected);
    messages.Clear();
    form->acConect->trigger();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(LinkEnabled);
    EXPECT_EQ(form->acConect->text(), "Связь");
    EXPECT_TRUE(link->Connected);
}

TEST_F(MainFormLinkTest, TheLossIsShownOnlyUntilTheTestSetsFirstReport) {
    // A run cut by the link marks it lost; the next run talks to the test set with the poll
    // off: its first report clears the panel and the switch.
    link->OnLinkState = [this] { form->ShowLinkState(); };
    form->acConect->trigger();
    ASSERT_TRUE(LinkEnabled);
    link->ComTimer.SetEnabled(false);
    link->MarkLinkLost();
    EXPECT_EQ(form->stbDuzu[1]->text(), "Нет связи с устройством!");
    EXPECT_EQ(form->acConect->text(), "Связь");
    ASSERT_TRUE(Await(
        virtualLoop, [&] { return form->stbDuzu[1]->text() == "Установка отвечает"; },
        "the test set's next report", emulator.HeartbeatMs + 1000));
    EXPECT_EQ(form->acConect->text(), "Связь");
}

TEST_F(MainFormLinkTest, ConfigurationMenuSendsSoundAndMains) {
    form->RefreshConfigMenu();
    EXPECT_TRUE(form->miVolume->isEnabled());
    EXPECT_TRUE(form->miSynchroNet->isEnabled());
    form->miVolume->trigger();
    EXPECT_TRUE(form->miVolume->isChecked());
    form->miSynchroNet->trigger();
    EXPECT_TRUE(form->miSynchroNet->isChecked());
    // The test set is asked whether it took them (the poll is off).
    EXPECT_EQ(Sent(), (Bytes{0x27, 0x29, CmdStateRequest, CmdStateRequest}));
    EXPECT_TRUE(emulator.SoundOn());
    EXPECT_TRUE(emulator.NetworkSyncOn());
    form->miAboutDevice->trigger();
    EXPECT_EQ(Sent(), Bytes{0xE1});

    // A port that fails keeps the tick where the test set's sound really is.
    link->dComPort.Close();
    form->miVolume->trigger();
    EXPECT_TRUE(form->miVolume->isChecked());
    EXPECT_EQ(SoundOn, 1);
}

TEST_F(MainFormLinkTest, ServiceSwitchesGoAgainToARestartedTestSetAndTheMenuShowsWhatItHolds) {
    // Sound and mains synchronisation on, a GPS start time and the password sent. The test set
    // is switched off and on: it gets the switches and the time again, the menu ticks what it
    // holds, and the status line says what went again and that the password must be given
    // again. With the mains synchronisation lost on the line every time it goes, one box names
    // it (the status line names the rest), its tick is off as the test set has it, and a click
    // on it switches it on.
    link->OnLinkNotice = [this](const std::string& text) { form->ShowLinkNotice(text); };
    form->RefreshConfigMenu();
    form->miVolume->trigger();
    form->miSynchroNet->trigger();
    ASSERT_TRUE(SendGpsStartTime(0.25));
    ASSERT_TRUE(
        virtualLoop.AdvanceUntil([&] { return link->SentSettings().Held().Holds(); }, 3000));
    for (const int lost : {0, 3}) {
        SCOPED_TRACE(std::to_string(lost) + " sends of the mains synchronisation lost");
        ASSERT_TRUE(SendSystemPassword("1234"));
        messages.Clear();
        form->stbModule->clear();
        emulator.LoseCommands(CmdNetworkSyncOn, lost);
        emulator.Restart();
        EXPECT_FALSE(emulator.SoundOn());
        ASSERT_TRUE(Await(
            virtualLoop, [&] { return !link->Restart().Pending(); }, "the test set's word", 10000));
        virtualLoop.Advance(600);
        EXPECT_TRUE(emulator.SoundOn());
        EXPECT_EQ(emulator.NetworkSyncOn(), lost == 0);
        const TTimeOfDay utc = TimeOfDay(LocalTimeToUtc(0.25));
        EXPECT_EQ(emulator.GpsStartTime(),
                  (std::array<int, 3>{utc.Hours, utc.Minutes, utc.Seconds}));
        form->RefreshConfigMenu();
        EXPECT_TRUE(form->miVolume->isChecked());
        EXPECT_EQ(form->miSynchroNet->isChecked(), lost == 0);
        const std::string line = form->stbModule->text().toStdString();
        EXPECT_TRUE(line.ends_with(kPasswordNotKeptText)) << line;
        if (lost == 0) {
            EXPECT_NE(line.find(std::string(kServiceAgainText) +
                                "звук, синхронизация от сети, время старта по GPS."),
                      std::string::npos)
                << line;
            EXPECT_TRUE(messages.Texts().empty());
            // Read whole on a screen 1600 pixels wide: longer than the line, it goes on below.
            form->resize(1600, 1000);
            QApplication::processEvents();
            const QLabel& label = *form->stbModule;
            const QRect needed = label.fontMetrics().boundingRect(
                QRect(0, 0, label.contentsRect().width(), 10000), Qt::TextWordWrap, label.text());
            EXPECT_GT(label.fontMetrics().horizontalAdvance(label.text()),
                      label.contentsRect().width());
            EXPECT_LE(needed.height(), label.contentsRect().height());
            form->resize(1000, 700);
            continue;
        }
        // What the test set did not take is said in the box, not in the line.
        EXPECT_NE(line.find(std::string(kServiceAgainText) + "звук, время старта по GPS."),
                  std::string::npos)
            << line;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                        "Установка не приняла настройки: синхронизация от сети."});
        form->miSynchroNet->trigger();
        EXPECT_TRUE(form->miSynchroNet->isChecked());
        ASSERT_TRUE(
            virtualLoop.AdvanceUntil([&] { return link->SentSettings().Held().Holds(); }, 3000));
        EXPECT_TRUE(emulator.NetworkSyncOn());
    }
}

TEST_F(MainFormTest, ShownForAnotherCopyUnlessItHasClosed) {
    form->hide();
    form->ShowForOtherCopy();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->close());
    form->ShowForOtherCopy();  // a request that was on its way while the program ended
    EXPECT_FALSE(form->isVisible());
}

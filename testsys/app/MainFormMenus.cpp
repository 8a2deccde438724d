// The main window's actions, menus, tool bar and status bar.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "testsys/app/MainForm.h"

namespace {

/// A tool-button picture of one or two letters.
QIcon LetterIcon(const QString& letters, const QColor& color) {
    QPixmap pm(20, 20);
    // A new pixmap starts with undefined pixels, so without this fill the letters would stand on
    // random colours.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setBold(true);
    // The size is in pixels, not points, so that the letters keep their proportion to the 20-pixel
    // picture whatever the screen's resolution.
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(color);
    p.drawText(pm.rect(), Qt::AlignCenter, letters);
    return QIcon(pm);
}

}  // namespace

// The window is the action's parent and deletes it. The status tip reaches ShowHint through
// event(), which shows the part after '|', or the whole text when there is no bar. Without a hint
// no status tip is set and the tool tip falls back to the caption.
QAction* TFormMainDArorore::NewAction(const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, this);
    if (!hint.isEmpty()) a->setStatusTip(hint);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    return a;
}

// Must run before CreateMenus and CreateToolBar, which place these same objects and would
// otherwise find null pointers. Since the menu and the tool bar share one action, enabling,
// ticking or renaming it changes both at once.
void TFormMainDArorore::CreateActions() {
    QStyle* s = style();
    acNewObj = NewAction("Новый...", "Создать новый объект");
    acOpenObj = NewAction("Загрузить...", "Загрузить объект");
    acSaveObj = NewAction("Сохранить", "Сохранить объект");
    acSaveAsObj = NewAction("Сохранить как...", "Сохранить объект как");
    acAddReport = NewAction("Добавить...", "Добавить в протокол");
    acViewReport = NewAction("Показать", "Показать протокол");
    acClearReport = NewAction("Очистить", "Очистить протокол");
    acArhivReport = NewAction("Архив протоколов", "Архив протоколов");
    acConect = NewAction("Без связи", "Связь устройства с ПК");
    acAnalog = NewAction("Мультиметр", "Мультиметр");
    acCalibrate = NewAction("Калибровка...", "Калибровка каналов");
    acComPort = NewAction("Порт обмена...", "Выбор порта обмена");
    acCfgGraph = NewAction("Графика...", "Конфигурация графики");
    acAutoSave = NewAction("Автосохранение", "Автосохранение объекта");
    acAddResult = NewAction("Формирование результатов", "Формирование результатов испытаний");
    acPrimary = NewAction("Первичные координаты", "Первичные координаты");
    acSecondary = NewAction("Вторичные координаты", "Вторичные координаты");
    acHelp = NewAction("Содержание справки", "Содержание справки");
    acAbout = NewAction("О программе...", "О программе");

    acNewObj->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    acOpenObj->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    acSaveObj->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    acSaveAsObj->setIcon(s->standardIcon(QStyle::SP_DriveFDIcon));
    acAddReport->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    acViewReport->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    acClearReport->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    acAnalog->setIcon(LetterIcon("V~", QColor(0, 128, 0)));
    acAddResult->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    acPrimary->setIcon(LetterIcon("I", QColor(0, 0, 160)));
    acSecondary->setIcon(LetterIcon("II", QColor(0, 0, 160)));
    acHelp->setIcon(s->standardIcon(QStyle::SP_DialogHelpButton));

    // FormCreate later ticks acAutoSave and acAddResult from the settings, which shows only on
    // checkable actions.
    for (QAction* a : {acAutoSave, acAddResult, acPrimary, acSecondary}) a->setCheckable(true);
    // The group is exclusive by default: ticking one of the two unticks the other, and a click
    // cannot leave both unticked.
    primaryGroup_ = new QActionGroup(this);
    primaryGroup_->addAction(acPrimary);
    primaryGroup_->addAction(acSecondary);
    acSecondary->setChecked(true);
    // At creation no module window is open and the protocol has no pages, so these commands have
    // nothing to work on. The protocol archive is left out of the list and stays enabled.
    for (QAction* a : {acNewObj, acOpenObj, acSaveObj, acSaveAsObj, acAddReport, acViewReport,
                       acClearReport, acPrimary, acSecondary})
        a->setEnabled(false);

    // The handlers hang on triggered, which a user's click emits and setChecked does not. So the
    // ticks that FormCreate sets from the settings do not run the commands.
    connect(acCfgGraph, &QAction::triggered, this, &TFormMainDArorore::acCfgGraphExecute);
    connect(acComPort, &QAction::triggered, this, &TFormMainDArorore::acComPortExecute);
    connect(acAutoSave, &QAction::triggered, this, &TFormMainDArorore::acAutoSaveExecute);
    connect(acAddResult, &QAction::triggered, this, &TFormMainDArorore::acAddResultExecute);
    // A click on the side already ticked still emits triggered, so SwitchPrimarySecondary can be
    // called with the side that is already in force.
    connect(acPrimary, &QAction::triggered, this, [this] { SwitchPrimarySecondary(true); });
    connect(acSecondary, &QAction::triggered, this, [this] { SwitchPrimarySecondary(false); });
    connect(acConect, &QAction::triggered, this, &TFormMainDArorore::acConectExecute);
    connect(acAnalog, &QAction::triggered, this, &TFormMainDArorore::acAnalogExecute);
    connect(acHelp, &QAction::triggered, this, &TFormMainDArorore::acHelpContecstExecute);
    connect(acAbout, &QAction::triggered, this, &TFormMainDArorore::acAboutExecute);
}

void TFormMainDArorore::CreateMenus() {
    QMenuBar* bar = menuBar();
    miRegim = bar->addMenu("Модуль");
    // Adds a checkable item that passes its module kind to ModuleCommand. The kind is captured by
    // value because the click comes long after this helper has returned. Qt flips the tick before
    // the handler runs, so a tick straight after a click does not yet prove that the module
    // opened.
    auto module = [this](QMenu* menu, const QString& caption, TModuleKind kind) {
        QAction* a = menu->addAction(caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, kind] { ModuleCommand(kind); });
        return a;
    };
    miAnyVect = module(miRegim, "Независимый источник", mkGeneral);
    miProtectDyst = module(miRegim, "Дистанционная защита", mkDistance);
    miOvercurrent = module(miRegim, "Токовая защита", mkOvercurrent);
    miSimpleRele = miRegim->addMenu("Простые реле");
    // The title of a submenu is an action too. Made checkable, it can show a tick for a module
    // inside it; a click on it opens the submenu and runs no module command.
    miSimpleRele->menuAction()->setCheckable(true);
    miPromRele = module(miSimpleRele, "Промежуточные реле", mkPromRele);
    miURele = module(miSimpleRele, "Реле напряжения", mkURele);
    miIRele = module(miSimpleRele, "Реле тока", mkIRele);
    miFRele = module(miSimpleRele, "Реле частоты", mkFRele);
    miPRele = module(miSimpleRele, "Реле мощности", mkPRele);
    miDiffRele = module(miSimpleRele, "Дифференциальные реле", mkDiffRele);
    miSynchro = module(miRegim, "Синхронизатор", mkSynchro);
    miSpecial = miRegim->addMenu("Специализированные программы");
    miSpecial->menuAction()->setCheckable(true);
    miAnyFreq = module(miSpecial, "Независимая частота", mkAnyFreq);
    miMRZC = module(miSpecial, "МРЗС-05М", mkMRZC);
    miMRZC_05L = module(miSpecial, "МРЗС-05Л", mkMRZC05L);
    // Radio items: the items of "Модуль" and the relays. The differential relay and the
    // specialised programs are drawn as their neighbours are: with one module open at a time,
    // ticking one unticks nothing that would stay ticked otherwise.
    auto* topGroup = new QActionGroup(this);
    // The two submenu titles stand in this group beside the direct modules. Ticking "Токовая
    // защита", for example, makes Qt untick "Простые реле", but not the relay inside it, which
    // belongs to releGroup.
    for (QAction* a : {miAnyVect, miProtectDyst, miOvercurrent, miSimpleRele->menuAction(),
                       miSynchro, miSpecial->menuAction()})
        topGroup->addAction(a);
    auto* releGroup = new QActionGroup(this);
    for (QAction* a : {miPromRele, miURele, miIRele, miFRele, miPRele, miDiffRele})
        releGroup->addAction(a);
    // The optional policy allows a group with nothing ticked, as when no module is open or the
    // open one belongs elsewhere. It also lets a click on a ticked item untick it, and
    // ModuleCommand still runs then.
    for (QActionGroup* g : {topGroup, releGroup})
        g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    miRegim->addSeparator();
    miOscylograph = miRegim->addAction("Осциллограф", this, &TFormMainDArorore::miOscylographClick);
    miRegim->addSeparator();
    // Leaving goes through close() and so through closeEvent, which refuses during a run, asks
    // about the protocol and writes the settings. Quitting the application directly would bypass
    // these steps.
    miExitTest = miRegim->addAction("Выход", this, [this] { close(); });
    miExitTest->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    miObj = bar->addMenu("Объект");
    miObj->addActions({acNewObj, acOpenObj, acSaveObj, acSaveAsObj});

    miReport = bar->addMenu("Протокол");
    miReport->addActions({acAddReport, acViewReport, acClearReport});
    miReport->addSeparator();
    miReport->addAction(acArhivReport);

    miConfig1 = bar->addMenu("Конфигурация");
    // The refresh runs each time the menu is about to open, so the states set below are only the
    // starting ones for whatever it updates.
    connect(miConfig1, &QMenu::aboutToShow, this, &TFormMainDArorore::RefreshConfigMenu);
    miConfig1->addAction(acConect);
    miConfig1->addSeparator();
    miSystemFunc =
        miConfig1->addAction("Системные функции...", this, &TFormMainDArorore::miSystemFuncClick);
    miConfig1->addSeparator();
    miConfig1->addAction(acAnalog);
    miWindowAInput = miConfig1->addAction("Окно аналоговых входов", this,
                                          &TFormMainDArorore::miWindowAInputClick);
    miWindowAngle =
        miConfig1->addAction("Окно взаимных углов", this, &TFormMainDArorore::miWindowAngleClick);
    miAI = miConfig1->addAction("Аналоговые входы...", this, &TFormMainDArorore::miAIClick);
    miConfig1->addSeparator();
    // A second name for the same action, not a second item: a change made through either pointer
    // shows in both.
    miCalibrate = acCalibrate;
    miConfig1->addActions({acCalibrate, acComPort, acCfgGraph});
    miConfig1->addSeparator();
    miConfig1->addActions({acAutoSave, acAddResult});
    miVolume = miConfig1->addAction("Звук", this, &TFormMainDArorore::miVolumeClick);
    miSynchroNet =
        miConfig1->addAction("Синхронизация от сети", this, &TFormMainDArorore::miSynchroNetClick);
    miSynchroGPS =
        miConfig1->addAction("Синхронизация от GPS", this, &TFormMainDArorore::miSynchroGPSClick);
    for (QAction* a : {miVolume, miSynchroNet, miSynchroGPS}) a->setCheckable(true);
    // Setting the tick from code does not call miVolumeClick, which is connected to triggered.
    miVolume->setChecked(true);
    miVolume->setEnabled(false);
    miSynchroNet->setEnabled(false);
    miSynchroGPS->setEnabled(false);
    miConfig1->addSeparator();
    miTimeStartForGPS = miConfig1->addAction("Время старта режима по GPS...", this,
                                             &TFormMainDArorore::miTimeStartForGPSClick);
    miTimeStartForGPS->setEnabled(false);
    miConfig1->addSeparator();
    miOperCurrent = miConfig1->addAction("Источник оперативного тока...", this,
                                         &TFormMainDArorore::miOperCurrentClick);
    // The item is created though hidden, so its pointer stays valid. QMenu merges neighbouring
    // separators, so the two around it show as one line.
    miOperCurrent->setVisible(false);
    miConfig1->addSeparator();
    miConfig1->addActions({acPrimary, acSecondary});
    miConfig1->addSeparator();
    miLanguage = miConfig1->addMenu("Язык");
    miUkr = miLanguage->addAction("Украинский");
    miRus = miLanguage->addAction("Русский");
    miUkr->setEnabled(false);
    miRus->setCheckable(true);
    miRus->setChecked(true);
    // The entry in the parent menu is the submenu's own action, so that is what gets hidden;
    // hiding the QMenu would concern only its pop-up window. The separator before it is then last
    // in the menu, and QMenu leaves it out.
    miLanguage->menuAction()->setVisible(false);

    miHelp = bar->addMenu("Справка");
    miHelp->addAction(acHelp);
    miHelp->addSeparator();
    miHelp->addAction(acAbout);
    miAboutDevice =
        miHelp->addAction("Об устройстве...", this, &TFormMainDArorore::miAboutDeviceClick);
}

void TFormMainDArorore::CreateToolBar() {
    tbDuzu = addToolBar("tbDuzu");
    tbDuzu->setMovable(false);
    tbDuzu->addActions({acNewObj, acOpenObj, acSaveObj, acSaveAsObj});
    tbDuzu->addSeparator();
    tbDuzu->addActions({acAddReport, acViewReport, acClearReport});
    tbDuzu->addSeparator();
    // acConect is given no icon, so its button shows the caption as text, while the other buttons
    // show pictures.
    tbDuzu->addActions({acConect, acAnalog, acAddResult});
    tbDuzu->addSeparator();
    tbDuzu->addActions({acPrimary, acSecondary});
    tbDuzu->addSeparator();
    tbDuzu->addAction(acHelp);
}

void TFormMainDArorore::CreateStatusBar() {
    // The index is the panel's meaning to other methods: ShowHint writes into panel 0, and the
    // link state goes to panel 1. Reordering the widths or the labels would need the same change
    // there.
    static constexpr int kWidths[3] = {300, 200, 50};
    for (int i = 0; i < 3; ++i) {
        stbDuzu[i] = new QLabel(this);
        // A fixed width keeps a long text from pushing its neighbours: the panels take 300 + 200 +
        // 50 = 550 pixels, besides the bar's own spacing.
        stbDuzu[i]->setFixedWidth(kWidths[i]);
        stbDuzu[i]->setFrameShape(QFrame::Panel);
        stbDuzu[i]->setFrameShadow(QFrame::Sunken);
        // These are ordinary widgets, which a temporary QStatusBar message would cover. Hints do
        // not cause that, because event() takes the status tips before QMainWindow can show them
        // as messages.
        statusBar()->addWidget(stbDuzu[i]);
    }
    stbModule = new QLabel(this);
    stbModule->setObjectName("stbModule");
    // A notice longer than the line (a test set switched off and on, and what went to it again)
    // goes on over as many lines as it needs, read whole; the bar grows for it.
    stbModule->setWordWrap(true);
    // Stretch 1 against the panels' 0 gives this label all the width left over, so a wider window
    // lengthens only the module text.
    statusBar()->addWidget(stbModule, 1);
}

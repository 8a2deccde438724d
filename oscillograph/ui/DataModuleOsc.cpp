// The shell's creation: cursors, record headers, actions, menus and the command timer; the
// state of the menus. The commands are in DataModuleOscCommands.cpp and DataModuleOscFiles.cpp.

#include "oscillograph/ui/DataModuleOsc.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QFileDialog>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/DialogKit.h"
#include "graphlib/core/ui/ScreenCursors.h"
#include "graphlib/files/ui/ComtradeExportDialog.h"
#include "graphlib/recwin/RecordWindowCommands.h"
#include "graphlib/recwin/ui/FormChild.h"
#include "graphlib/recwin/ui/OscillographServices.h"
#include "oscillograph/RecordFormats.h"
#include "oscillograph/flash/FlashCommands.h"
#include "oscillograph/ui/FlashDownloads.h"
#include "oscillograph/ui/FormValueFunc.h"
#include "oscillograph/ui/OscAnalyses.h"
#include "oscillograph/ui/OscImages.h"
#include "platform/qt/DocumentViewer.h"
#include "platform/qt/QtText.h"

// The current instance of the shell: set by the constructor, cleared by the destructor, null while
// there is none.
TDataModuleOsc* DataModuleOsc = nullptr;

namespace {

/// One action of the action table: caption, hint (short part, then long part; no short part:
/// the long part alone) and pictures.
struct TActionSpec {
    // The member that receives the action, so that one loop can create and store them all.
    QAction* TDataModuleOsc::*Member;
    const char* Name;
    const char* Caption;
    const char* ShortHint;  // nullptr: the hint is the long text alone
    const char* LongHint;   // nullptr: the caption
    // Picture number for OscImage; a value below 0 leaves the action without an icon.
    int Image;
    // Picture for the checked state; -1 in the rows of actions that CreateActions does not make
    // checkable.
    int CheckedImage;
};

// CreateActions makes one action per row and stores it through Member. A new action needs its row
// here before the connections, groups and menus below can use it, since they take the members as
// already set.
constexpr TActionSpec kActions[] = {
    {&TDataModuleOsc::acOpenFile, "acOpenFile", "Временные сигналы...", "Временные сигналы",
     "Открыть файл с временными сигналами", 33, -1},
    {&TDataModuleOsc::acPrint, "acPrint", "Печать", "Печать", "Распечатка активного окна", 34, -1},
    {&TDataModuleOsc::acRangeHorizontal, "acRangeHorizontal", "Выбор отрезка", "Выбор отрезка",
     "Выбор отрезка на временном интервале", 0, 1},
    {&TDataModuleOsc::acMoveHorizontal, "acMoveHorizontal", "Горизонтальное перемещение",
     "Горизонтальное перемещение", "Перемещение по временной оси", 2, 3},
    {&TDataModuleOsc::acMoveVertical, "acMoveVertical", "Вертикальное перемещение",
     "Вертикальное перемещение", "Перемещение по оси ординат", 4, 5},
    {&TDataModuleOsc::acMove, "acMove", "Свободное перемещение", "Свободное перемещение",
     "Перемещение по оси ординат и абсцис", 6, 7},
    {&TDataModuleOsc::acSelectRect, "acSelectRect", "Выбор по рамке", "Выбор по рамке",
     "Выбор по рамке", 8, 9},
    {&TDataModuleOsc::acMarker, "acMarker", "Маркер", "Маркер", "Установление маркера", 10, 11},
    {&TDataModuleOsc::acMarker2, "acMarker2", "Двойной маркер", "Двойной маркер",
     "Установление двойного маркера", 12, 13},
    {&TDataModuleOsc::acRealValue, "acRealValue", "Мгновенные значения", "Мгновенные значения",
     "Отображение мгновенных значений", 14, 15},
    {&TDataModuleOsc::acMeasureTime, "acMeasureTime", "Измерение времени", "Измерение времени",
     "Измерение времени между маркерами", 51, 52},
    {&TDataModuleOsc::acHarmonic, "acHarmonic", "Гармонический анализ", "Гармонический анализ",
     "Выполнение гармонического анализа", 16, 17},
    {&TDataModuleOsc::acVectors, "acVectors", "Симметрические составляющие",
     "Симметрические составляющие", "Выделение симметрических составляющих", 18, 19},
    {&TDataModuleOsc::acVectorsTime, "acVectorsTime", "Симметрические составляющие во времени",
     "Симметрические составляющие во времени", "Выделение симметрических составляющих во времени",
     20, 21},
    {&TDataModuleOsc::acPQ, "acPQ", "Мощности (P, Q)", "Мощности (P, Q)",
     "Определение мощностей (P, Q)", 44, 45},
    {&TDataModuleOsc::acFreqTime, "acFreqTime", "Изменение частоты", "Изменение частоты",
     "Определение изменения частоты", 49, 50},
    {&TDataModuleOsc::acLocalKZ1, "acLocalKZ1", "По информации с одной стороны...", nullptr,
     "Определение места повреждения по информации с одной стороны", 26, -1},
    {&TDataModuleOsc::acLocalKZ2, "acLocalKZ2", "По информации с двух сторон...", nullptr,
     "Определение места повреждения по информации с двух сторон", 48, -1},
    {&TDataModuleOsc::acLocalKZ3, "acLocalKZ3", "Линии с ответвлениями...", nullptr,
     "Определение места повреждения линии с ответвлениями", 47, -1},
    {&TDataModuleOsc::acViewReal, "acViewReal", "Отображение мгновенных значений",
     "Отображение мгновенных значений", "Отображение мгновенных значений сигналов", 24, 25},
    {&TDataModuleOsc::acViewEffective, "acViewEffective", "Отображение действующих значений",
     "Отображение действующих значений", "Отображение действующих значений сигналов", 22, 23},
    {&TDataModuleOsc::acViewSeparate, "acViewSeparate", "Отображение раздельно",
     "Отображение раздельно", "Отображение сигналов раздельно", 27, 28},
    {&TDataModuleOsc::acViewTogether, "acViewTogether", "Отображение вместе", "Отображение вместе",
     "Отображение сигналов вместе", 29, 30},
    {&TDataModuleOsc::acViewConfig, "acViewConfig", "Отображение согласно конфигурации",
     "Отображение согласно конфигурации", "Отображение сигналов согласно конфигурации", 31, 32},
    {&TDataModuleOsc::acFullRangeX, "acFullRangeX", "Автомасштаб по оси абсцис",
     "Автомасштаб по оси абсцис", "Автомасштаб по оси абсцис", 35, -1},
    {&TDataModuleOsc::acFullRangeY, "acFullRangeY", "Автомасштаб по оси ординат",
     "Автомасштаб по оси ординат", "Автомасштаб по оси ординат", 46, -1},
    {&TDataModuleOsc::acZoomPred, "acZoomPred", "Предыдущий масштаб по оси абсцис",
     "Предыдущий масштаб по оси абсцис", "Отображение с предыдущим масштабом по оси абсцис", 36,
     -1},
    {&TDataModuleOsc::acHelp, "acHelp", "Содержание справки...", "Справка", "Открыть справку", 40,
     -1},
    {&TDataModuleOsc::acWindowCascade, "acWindowCascade", "Расположить каскадно", nullptr, nullptr,
     41, -1},
    {&TDataModuleOsc::acWindowTileHorizontal, "acWindowTileHorizontal", "Расположить горизонтально",
     nullptr, nullptr, 42, -1},
    {&TDataModuleOsc::acWindowTileVertical, "acWindowTileVertical", "Расположить вертикально",
     nullptr, nullptr, 43, -1},
    {&TDataModuleOsc::acWindowMinimizeAll, "acWindowMinimizeAll", "Свернуть все", nullptr, nullptr,
     -1, -1},
    {&TDataModuleOsc::acWindowClose, "acWindowClose", "Закрыть", nullptr, nullptr, -1, -1},
    {&TDataModuleOsc::acWindowCloseAll, "acWindowCloseAll", "Закрыть все", nullptr, nullptr, -1,
     -1},
};

/// The tool each tool action sets.
struct TToolSpec {
    QAction* TDataModuleOsc::*Member;
    // The value GraphToolMode has while the tool is active. The numbers have gaps, so they are no
    // indexes into kTools.
    int Mode;
};

// ToolAction and ToolOf search this table in opposite directions and stop at the first match, so a
// mode or an action may occur only once.
constexpr TToolSpec kTools[] = {
    {&TDataModuleOsc::acRangeHorizontal, 0}, {&TDataModuleOsc::acMoveHorizontal, 1},
    {&TDataModuleOsc::acRealValue, 2},       {&TDataModuleOsc::acHarmonic, 3},
    {&TDataModuleOsc::acVectors, 4},         {&TDataModuleOsc::acMarker, 5},
    {&TDataModuleOsc::acVectorsTime, 8},     {&TDataModuleOsc::acMarker2, 11},
    {&TDataModuleOsc::acMoveVertical, 12},   {&TDataModuleOsc::acMove, 13},
    {&TDataModuleOsc::acSelectRect, 14},     {&TDataModuleOsc::acPQ, 15},
    {&TDataModuleOsc::acFreqTime, 16},       {&TDataModuleOsc::acMeasureTime, 17},
};

/// A menu item that is no action of the table.
QAction* Item(QObject* owner, const char* name, const char* caption) {
    // The owner is the Qt parent and deletes the item together with itself.
    auto* a = new QAction(Q(caption), owner);
    a->setObjectName(Q(name));
    return a;
}

QMenu* NewMenu(const char* name, const char* caption) {
    // The menu has no parent, so nothing deletes it by itself; the destructor of TDataModuleOsc
    // does so through menuGraphAnaliz.
    auto* m = new QMenu(Q(caption));
    m->setObjectName(Q(name));
    return m;
}

}  // namespace

QCursor OscillographCursor(const QString& resource) {
    QPoint hot;
    const QPainterPath shape = OscCursorShape(resource, hot);
    // A resource that yields no shape gives the plain arrow, so the caller has a usable cursor in
    // either case.
    if (shape.isEmpty()) return QCursor(Qt::ArrowCursor);
    return DrawnCursor(shape, hot);
}

TDataModuleOsc::TDataModuleOsc(QObject* parent) : QObject(parent), tmCommand(1000) {
    // Set before anything else, so that code reached from DataModuleCreate already finds the
    // instance.
    DataModuleOsc = this;
    SaveDialog = [this] {
        return DialogKit::AskSaveFileName(DialogParent(), GraphFileFolder(),
                                          "Файли осцилограм (*.PRV)");
    };
    OpenDialog = [this] {
        // A cancelled dialog gives an empty string, which callers have to take as no choice.
        return QFileDialog::getOpenFileName(DialogParent(), {}, Q(GraphFileFolder()),
                                            "Файли осцилограм (*.PRV)")
            .toStdString();
    };
    SaveDialogComtrade = [this] {
        // The proposed folder comes from the record in the active window; without such a window an
        // empty folder is passed.
        const TFormChild* w = ActiveRecordWindow();
        return ChooseComtradeFileName(DialogParent(),
                                      w && w->Display() ? ComtradeSaveFolder(*w->Display()) : "");
    };
    // The dialog works on the caller's printer, so the user's choice is in it when this returns
    // true; false means the user cancelled.
    dlgPrint = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, DialogParent());
        dialog.setOption(QAbstractPrintDialog::PrintToFile);
        return dialog.exec() == QDialog::Accepted;
    };
    OpenDocument = [](const std::string& path) { return OpenHelpBook(Q(path)); };
    // Called last, when the dialog services above are in place, because the installers in it
    // receive *this.
    DataModuleCreate();
}

TDataModuleOsc::~TDataModuleOsc() {
    // Stopped first, so that no tick reaches the module while it is being taken apart.
    tmCommand.SetEnabled(false);
    // The top menus have no parent and must be deleted here; their submenus are their children and
    // go with them.
    for (QMenu* m : menuGraphAnaliz) delete m;
    // If a later instance has taken over the pointer, it is left alone.
    if (DataModuleOsc == this) DataModuleOsc = nullptr;
}

// The order matters: actions come before the menus that list them, and both before
// SyncViewActions, UpdateServices and UpdateMenuState, which set their state. The timer is started
// at the end, when everything its handler may touch exists.
void TDataModuleOsc::DataModuleCreate() {
    for (const TOscToolCursor& c : kOscToolCursors)
        RegisterScreenCursor(c.Id, OscillographCursor(c.Resource));
    InitRecordFormats();
    // The test modules of the test system take recorded waveforms through this dialog.
    OscillographServices().ExecuteSignalChoiceDialog = [](int& index, int mode,
                                                          TConfigGraph& config, QWidget* parent) {
        return ExecuteSignalChoiceDialog(index, mode, config, parent);
    };
    InstallDialogServices();
    CreateActions();
    CreateMenus();
    InstallRangeAnalyses(*this);
    InstallFlashDownloads(*this);
    SyncViewActions();
    // Looks at the hooks as they are at this moment; one that is set or cleared later needs
    // another call of UpdateServices.
    UpdateServices();
    UpdateMenuState();
    tmCommand.OnTimer = [this] { tmCommandTimer(); };
    tmCommand.SetEnabled(true);
}

void TDataModuleOsc::CreateActions() {
    for (const TActionSpec& s : kActions) {
        auto* a = new QAction(Q(s.Caption), this);
        a->setObjectName(Q(s.Name));
        // acPrint gets the hint "Печать|Распечатка активного окна", with the first part as tool
        // tip and the second as status tip. acWindowCascade has neither text, so its caption
        // serves for all three.
        const QString longHint = Q(s.LongHint ? s.LongHint : s.Caption);
        const QString hint = s.ShortHint ? Q(s.ShortHint) + "|" + longHint : longHint;
        a->setProperty("hint", hint);
        a->setToolTip(s.ShortHint ? Q(s.ShortHint) : longHint);
        a->setStatusTip(longHint);
        if (s.Image >= 0) a->setIcon(OscImage(s.Image, s.CheckedImage));
        // Until this line has run for its row the member is not set, so the code that uses actions
        // by name has to follow the loop.
        this->*s.Member = a;
    }
    acOpenFile->setShortcut(QKeySequence(Qt::Key_F3));

    // An action group is exclusive by default: checking one tool unchecks the others.
    tools_ = new QActionGroup(this);
    for (const TToolSpec& t : kTools) {
        QAction* a = this->*t.Member;
        a->setCheckable(true);
        tools_->addAction(a);
        // Qt emits triggered for a user's choice but not for setChecked, so ToolExecute can check
        // the action without being called again. The mode is copied into the lambda because t ends
        // with the loop.
        connect(a, &QAction::triggered, this, [this, mode = t.Mode] { ToolExecute(mode); });
    }
    // Only marks the range selection, whose mode is 0; ToolExecute does not run, and GraphToolMode
    // keeps its value.
    acRangeHorizontal->setChecked(true);

    // Two separate groups, so that the kind of value and the layout are chosen independently of
    // each other.
    views_ = new QActionGroup(this);
    layouts_ = new QActionGroup(this);
    for (QAction* a : {acViewReal, acViewEffective}) {
        a->setCheckable(true);
        views_->addAction(a);
    }
    for (QAction* a : {acViewSeparate, acViewTogether, acViewConfig}) {
        a->setCheckable(true);
        layouts_->addAction(a);
    }
    connect(acViewReal, &QAction::triggered, this, [this] { ViewValueExecute(0); });
    connect(acViewEffective, &QAction::triggered, this, [this] { ViewValueExecute(1); });
    // The numbers are those of ConfigGraph.Layout as SyncViewActions reads them: 0 by
    // configuration, 1 separate, 2 together. Both places have to agree.
    connect(acViewSeparate, &QAction::triggered, this, [this] { ViewLayoutExecute(1); });
    connect(acViewTogether, &QAction::triggered, this, [this] { ViewLayoutExecute(2); });
    connect(acViewConfig, &QAction::triggered, this, [this] { ViewLayoutExecute(0); });

    connect(acOpenFile, &QAction::triggered, this, &TDataModuleOsc::acOpenFileExecute);
    connect(acPrint, &QAction::triggered, this, &TDataModuleOsc::acPrintExecute);
    connect(acFullRangeX, &QAction::triggered, this, &TDataModuleOsc::acFullRangeXExecute);
    connect(acFullRangeY, &QAction::triggered, this, &TDataModuleOsc::acFullRangeYExecute);
    connect(acZoomPred, &QAction::triggered, this, &TDataModuleOsc::acZoomPredExecute);
    connect(acHelp, &QAction::triggered, this, &TDataModuleOsc::acHelpExecute);
    connect(acWindowCascade, &QAction::triggered, this, &TDataModuleOsc::acWindowCascadeExecute);
    connect(acWindowTileHorizontal, &QAction::triggered, this,
            [this] { acWindowTileExecute(true); });
    connect(acWindowTileVertical, &QAction::triggered, this,
            [this] { acWindowTileExecute(false); });
    // The area is looked up at the moment of the click, since SetMdiArea may set it long after
    // this connection or set it to null.
    connect(acWindowMinimizeAll, &QAction::triggered, this, [this] {
        if (mdiArea_)
            for (QMdiSubWindow* w : mdiArea_->subWindowList()) w->showMinimized();
    });
    connect(acWindowClose, &QAction::triggered, this, [this] {
        if (mdiArea_) mdiArea_->closeActiveSubWindow();
    });
    connect(acWindowCloseAll, &QAction::triggered, this, &TDataModuleOsc::acWindowCloseAllExecute);
    // Each lambda copies its own k and tests FaultLocation[k] when clicked, so a hook can be set
    // or removed after the connection is made.
    for (int k = 0; k < 3; ++k)
        connect(std::array{acLocalKZ1, acLocalKZ2, acLocalKZ3}[k], &QAction::triggered, this,
                [this, k] {
                    if (FaultLocation[k]) FaultLocation[k]();
                });
}

// Uses the actions as they stand, so CreateActions must have run. Items that have no row in
// kActions are made here first, then connected, then placed in the menus together with the table's
// actions.
void TDataModuleOsc::CreateMenus() {
    miOpenGodograph = Item(this, "miOpenGodograph", "Годограф...");
    miGodographZ = Item(this, "miGodographZ", "Годограф сопротивления...");
    miGraphFunc = Item(this, "miGraphFunc", "Синтез...");
    miSaveAs = Item(this, "miSaveAs", "Сохранить как (*.PRV)...");
    miLoadGraph = Item(this, "miLoadGraph", "Загрузить (*.PRV)...");
    miComtrade = Item(this, "miComtrade", "Экспорт в Comtrade...");
    miFlash2 = Item(this, "miFlash2", "Tarvo");
    miMiniTarvo = Item(this, "miMiniTarvo", "Мини-Tarvo");
    miFlashRPN = Item(this, "miFlashRPN", "РПН");
    miCopy = Item(this, "miCopy", "Копирование в буфер обмена");
    miExit = Item(this, "miExit", "Выход");
    miExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    miCfgGraph = Item(this, "miCfgGraph", "Конфигурация...");
    miAutoSaveCfg = Item(this, "miAutoSaveCfg", "Автоматическое сохранение конфигурации");
    miAutoSaveCfg->setCheckable(true);
    miAbout = Item(this, "miAbout", "О программе...");

    connect(miOpenGodograph, &QAction::triggered, this, &TDataModuleOsc::miOpenGodographClick);
    connect(miGodographZ, &QAction::triggered, this, &TDataModuleOsc::miGodographZClick);
    connect(miGraphFunc, &QAction::triggered, this, &TDataModuleOsc::miGraphFuncClick);
    connect(miSaveAs, &QAction::triggered, this, &TDataModuleOsc::miSaveAsClick);
    connect(miLoadGraph, &QAction::triggered, this, &TDataModuleOsc::miLoadGraphClick);
    connect(miComtrade, &QAction::triggered, this, &TDataModuleOsc::miComtradeClick);
    connect(miCopy, &QAction::triggered, this, &TDataModuleOsc::miCopyClick);
    connect(miExit, &QAction::triggered, this, &TDataModuleOsc::miExitClick);
    connect(miCfgGraph, &QAction::triggered, this, &TDataModuleOsc::miCfgGraphClick);
    connect(miAutoSaveCfg, &QAction::triggered, this, &TDataModuleOsc::miAutoSaveCfgClick);
    connect(miAbout, &QAction::triggered, this, &TDataModuleOsc::miAboutClick);
    // The download hooks are tested at the click, as they may be empty; UpdateFlashEntries also
    // greys out the entry of an empty hook.
    connect(miFlash2, &QAction::triggered, this, [this] {
        if (DownloadTarvo) DownloadTarvo();
    });
    connect(miMiniTarvo, &QAction::triggered, this, [this] {
        if (DownloadMiniTarvo) DownloadMiniTarvo();
    });
    connect(miFlashRPN, &QAction::triggered, this, [this] {
        if (DownloadTapChanger) DownloadTapChanger();
    });

    miFile = NewMenu("miFile", "Файл");
    miFile->addAction(acOpenFile);
    miFile->addActions({miOpenGodograph, miGodographZ, miGraphFunc});
    miFile->addSeparator();
    miFile->addActions({miSaveAs, miLoadGraph, miComtrade});
    miFile->addSeparator();
    miFlashZIRIZI = miFile->addMenu("Флеш память ZIRIZI");
    miFlashZIRIZI->setObjectName("miFlashZIRIZI");
    miFlashZIRIZI->addActions({miFlash2, miMiniTarvo, miFlashRPN});
    // Not a command but a line of text: it stays disabled, and UpdateFlashEntries fills in the
    // reason and shows it while the port is missing.
    miFlashNoPort = miFlashZIRIZI->addAction(QString());
    miFlashNoPort->setObjectName("miFlashNoPort");
    miFlashNoPort->setEnabled(false);
    miFlashNoPort->setVisible(false);
    // The port is looked for each time the submenu opens, so a change since the last opening shows
    // up.
    connect(miFlashZIRIZI, &QMenu::aboutToShow, this, &TDataModuleOsc::UpdateFlashEntries);
    miFile->addSeparator();
    miFile->addAction(miCopy);
    miFile->addSeparator();
    miFile->addAction(acPrint);
    miFile->addSeparator();
    miFile->addAction(miExit);
    // Refreshes the entries that depend on the active window, such as saving and export, right
    // before they are seen.
    connect(miFile, &QMenu::aboutToShow, this, &TDataModuleOsc::UpdateMenuState);

    miView = NewMenu("miView", "Отображение");
    miView->addActions({acViewReal, acViewEffective});
    miView->addSeparator();
    miView->addActions({acViewSeparate, acViewTogether, acViewConfig});
    miView->addSeparator();
    miView->addActions({acFullRangeX, acFullRangeY, acZoomPred});

    miFunction = NewMenu("miFunction", "Функции");
    miFunction->addActions(
        {acRangeHorizontal, acMoveHorizontal, acMoveVertical, acMove, acSelectRect});
    miFunction->addSeparator();
    miFunction->addActions({acMarker, acMarker2, acRealValue, acMeasureTime});
    miFunction->addSeparator();
    miFunction->addActions({acHarmonic, acVectors, acVectorsTime, acPQ, acFreqTime});
    miFunction->addSeparator();
    // The fault-location entries: the methods' dialogs are reached from here.
    miKZ = miFunction->addMenu("Определение места повреждения");
    miKZ->setObjectName("miKZ");
    // A submenu has no row in kActions, so its tips are set on the action that stands for it in
    // the parent menu.
    miKZ->menuAction()->setStatusTip("Определение места повреждения");
    miKZ->menuAction()->setToolTip("Определение места повреждения");
    miKZ->addActions({acLocalKZ1, acLocalKZ2, acLocalKZ3});

    miCfg = NewMenu("miCfg", "Конфигурация");
    miCfg->addAction(miCfgGraph);
    miCfg->addSeparator();
    miCfg->addAction(miAutoSaveCfg);

    miWindow = NewMenu("miWindow", "Окна");
    miWindow->addActions({acWindowCascade, acWindowTileHorizontal, acWindowTileVertical,
                          acWindowMinimizeAll, acWindowClose, acWindowCloseAll});
    // The list of open windows is built anew at each opening, so titles and the check mark are
    // current.
    connect(miWindow, &QMenu::aboutToShow, this, &TDataModuleOsc::FillWindowMenu);

    miHelp = NewMenu("miHelp", "Справка");
    miHelp->addAction(acHelp);
    miHelp->addSeparator();
    miHelp->addAction(miAbout);

    // Also the list from which the destructor deletes: a top menu left out here would never be
    // freed.
    menuGraphAnaliz = {miFile, miView, miFunction, miCfg, miWindow, miHelp};
}

void TDataModuleOsc::FillWindowMenu() {
    // Takes out what the previous opening added, the separator included, and leaves the fixed
    // commands alone. deleteLater keeps an action alive until control is back in the event loop,
    // so one that is still being handled is not destroyed under its handler.
    for (QAction* a : windowEntries_) {
        miWindow->removeAction(a);
        a->deleteLater();
    }
    windowEntries_.clear();
    if (!mdiArea_) return;
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
    if (windows.isEmpty()) return;
    // Kept in the list like the window entries, so that it disappears with them; without windows
    // no separator is added at all.
    windowEntries_.push_back(miWindow->addSeparator());
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // The & makes the digit behind it the access key: the first window appears as "&1"
        // followed by its title.
        auto* a = miWindow->addAction(QString("&%1 %2").arg(++n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == mdiArea_->activeSubWindow());
        // The window is the context of the connection, so Qt cuts it when the window is destroyed,
        // and the captured pointer is not used after that.
        connect(a, &QAction::triggered, w, [this, w] { mdiArea_->setActiveSubWindow(w); });
        windowEntries_.push_back(a);
    }
}

void TDataModuleOsc::SetMdiArea(QMdiArea* area) {
    // The area is not owned here. A null area is accepted: the state is then computed as for no
    // open windows, which disables the window commands.
    mdiArea_ = area;
    if (area) connect(area, &QMdiArea::subWindowActivated, this, [this] { UpdateMenuState(); });
    UpdateMenuState();
}

void TDataModuleOsc::SetCommandLine(std::vector<std::string> parameters) {
    commandLine_ = std::move(parameters);
}

QWidget* TDataModuleOsc::DialogParent() const {
    // Dialogs belong to the top-level window around the area and not to the area itself; without
    // an area they have no parent.
    return mdiArea_ ? mdiArea_->window() : nullptr;
}

QAction* TDataModuleOsc::ToolAction(int mode) const {
    // Gives null for a mode without a tool, so callers have to test the result.
    for (const TToolSpec& t : kTools)
        if (t.Mode == mode) return this->*t.Member;
    return nullptr;
}

int TDataModuleOsc::ToolOf(const QAction* action) const {
    // Gives -1 for an action that is no tool; no mode in the table has this value.
    for (const TToolSpec& t : kTools)
        if (this->*t.Member == action) return t.Mode;
    return -1;
}

void TDataModuleOsc::UpdateServices() {
    // An entry is enabled only while its hook is set. Nothing watches the hooks, so whoever
    // changes one has to call this method again.
    const TOscAnalysisHooks& h = Analysis;
    acHarmonic->setEnabled(static_cast<bool>(h.HarmonicAnalysis));
    acVectors->setEnabled(static_cast<bool>(h.SymmetricalComponents));
    acVectorsTime->setEnabled(static_cast<bool>(h.SymmetricalComponentsTime));
    acPQ->setEnabled(static_cast<bool>(h.PowerTime));
    acFreqTime->setEnabled(static_cast<bool>(h.FrequencyTime));
    miOpenGodograph->setEnabled(static_cast<bool>(HodographDialog));
    // Both hodograph entries depend on the same hook and are therefore enabled or disabled
    // together.
    miGodographZ->setEnabled(static_cast<bool>(HodographDialog));
    miGraphFunc->setEnabled(static_cast<bool>(Synthesis));
    acLocalKZ1->setEnabled(static_cast<bool>(FaultLocation[0]));
    acLocalKZ2->setEnabled(static_cast<bool>(FaultLocation[1]));
    acLocalKZ3->setEnabled(static_cast<bool>(FaultLocation[2]));
    UpdateFlashEntries();
    // The table action belongs to each record window and not to this module, so all open ones are
    // updated.
    for (TFormChild* w : RecordWindows())
        w->acTableForm->setEnabled(static_cast<bool>(TableWindow));
    // A tool whose analysis went away gives way to the range selection.
    QAction* current = ToolAction(GraphToolMode);
    // Has to stay behind the setEnabled calls whose result it tests. Mode 0 is not among the tools
    // disabled above, so the switch ends on one that can be used.
    if (current && !current->isEnabled()) ToolExecute(0);
}

void TDataModuleOsc::UpdateFlashEntries() {
    // The port object serves this one look and is gone when the method returns. A missing factory
    // and a factory that returns null both count as no port.
    const std::unique_ptr<ParallelPort> port = CreateParallelPort ? CreateParallelPort() : nullptr;
    const bool present = port && port->Exists();
    // While one download runs, all three entries are off, so a second cannot be started from the
    // menu.
    const bool idle = !FlashDownloadRunning();
    miFlash2->setEnabled(DownloadTarvo && present && idle);
    miMiniTarvo->setEnabled(DownloadMiniTarvo && present && idle);
    miFlashRPN->setEnabled(DownloadTapChanger && present && idle);
    // Built even when the port is there, but then it stays hidden; without a port object the text
    // names /dev/parport0.
    const QString missing =
        Q("Параллельный порт LPT1 (" + (port ? port->Name() : std::string("/dev/parport0")) +
          ") не найден: считывание флеш памяти невозможно");
    miFlashNoPort->setText(missing);
    miFlashNoPort->setVisible(!present);
    // The tip explains only the missing port. With the port present it is cleared, also when a
    // running download or an empty hook disables the entry.
    for (QAction* a : {miFlash2, miMiniTarvo, miFlashRPN})
        a->setStatusTip(present ? QString() : missing);
}

// --- The state of the menus ----------------------------------------------------------------------

QMdiSubWindow* TDataModuleOsc::ActiveChild() const {
    if (!mdiArea_) return nullptr;
    QMdiSubWindow* w = mdiArea_->activeSubWindow();
    // activeSubWindow can be null although windows are open, for instance while the application
    // itself is not active; currentSubWindow still names the chosen one then.
    if (!w && !mdiArea_->subWindowList().isEmpty()) w = mdiArea_->currentSubWindow();
    return w;
}

TFormChild* TDataModuleOsc::ActiveRecordWindow() const {
    auto* w = qobject_cast<TFormChild*>(ActiveChild());
    // A window counts only if it is a TFormChild, is live and has a display. Callers may therefore
    // use Display() of a non-null result without a test, as ApplyToolCursor does.
    return w && TFormChild::IsLive(w) && w->Display() ? w : nullptr;
}

std::vector<TFormChild*> TDataModuleOsc::RecordWindows() const {
    std::vector<TFormChild*> windows;
    if (!mdiArea_) return windows;
    for (QMdiSubWindow* s : mdiArea_->subWindowList()) {
        auto* w = qobject_cast<TFormChild*>(s);
        // The same three conditions as in ActiveRecordWindow, so here too each window returned has
        // a display.
        if (w && TFormChild::IsLive(w) && w->Display()) windows.push_back(w);
    }
    return windows;
}

void TDataModuleOsc::UpdateMenuState() {
    // True for any open window, whatever its type; printing, copying and saving need a record
    // window and are decided separately below.
    const bool any = mdiArea_ && !mdiArea_->subWindowList().isEmpty();
    for (QAction* a : {acWindowCloseAll, acZoomPred, acFullRangeX, acFullRangeY})
        a->setEnabled(any);
    for (QAction* a : {acWindowCascade, acWindowTileHorizontal, acWindowTileVertical,
                       acWindowMinimizeAll, acWindowClose})
        a->setEnabled(any);
    TFormChild* record = any ? ActiveRecordWindow() : nullptr;
    for (QAction* a : {acPrint, miCopy, miSaveAs}) a->setEnabled(record != nullptr);
    UpdateFlashEntries();
    const TPoleGraph* d = record ? record->Display() : nullptr;
    // Export needs a display of Kind 1 and SubKind 1. Without a record window d is null, and the
    // entry is off as well.
    miComtrade->setEnabled(d && d->Kind == 1 && d->SubKind == 1);
}

// Carries the settings over to the check marks only. setChecked does not emit triggered, so
// ViewValueExecute and ViewLayoutExecute do not run. A Layout outside 0-2 leaves the layout marks
// as they are.
void TDataModuleOsc::SyncViewActions() {
    (ConfigGraph.ViewEffective == 1 ? acViewEffective : acViewReal)->setChecked(true);
    switch (ConfigGraph.Layout) {
        case 0:
            acViewConfig->setChecked(true);
            break;
        case 1:
            acViewSeparate->setChecked(true);
            break;
        case 2:
            acViewTogether->setChecked(true);
            break;
        default:
            break;
    }
}

void TDataModuleOsc::ResetToolImage() {
    // The checked picture follows the checked state of the action (OscImage's On form).
}

void TDataModuleOsc::ApplyToolCursor() {
    // Only the active record window gets the cursor; without one nothing happens, and the mode
    // stays in GraphToolMode.
    if (TFormChild* w = ActiveRecordWindow()) w->Display()->SetToolCursor(GraphToolMode);
}

void TDataModuleOsc::ToolExecute(int mode) {
    ResetToolImage();
    // Stored before ApplyToolCursor, which reads the mode from here and not from a parameter.
    GraphToolMode = mode;
    // After a click the action is already checked; this is for calls from code, such as the return
    // to mode 0 in UpdateServices. A mode without an action leaves the check marks unchanged.
    if (QAction* a = ToolAction(mode)) a->setChecked(true);
    ApplyToolCursor();
}

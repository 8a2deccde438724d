// The analysis program.

#include <QApplication>

#include <string>
#include <vector>

#include "analysis/ui/FormMainOscylograph.h"
#include "analysis/ui/MirvasProgram.h"
#include "platform/ProgramFolder.h"
#include "platform/qt/EndOfSession.h"
#include "platform/qt/QtBusyCursor.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMessageService.h"
#include "platform/qt/QtTranslations.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallRussianQtTranslations(app);
    QtEventLoop loop;
    QtMessageService messages;
    InstallQtBusyCursor();

    const std::vector<std::string> parameters(argv + 1, argv + argc);
    TMirvasProgram program(parameters, ExecutableFolder());
    TFormMainOscylograph& window = program.MainWindow();
    messages.SetParent(&window);
    CloseOnEndOfSession(&window);
    window.ShowAsAsked();
    return app.exec();
}

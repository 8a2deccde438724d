// The analysis program.

#include <QApplication>
#include <QMainWindow>

#include "graphlib/core/ui/ProgramIcon.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMessageService.h"
#include "platform/qt/QtTranslations.h"

int main(int argc, char* argv[]) {
    // The application object must exist before the icon and the window are made. Locals are
    // destroyed in reverse order, so the window goes first and the application last.
    QApplication app(argc, argv);
    InstallRussianQtTranslations(app);
    QApplication::setWindowIcon(ProgramIcon(TProgramIcon::Analysis));
    QtEventLoop loop;
    QtMessageService messages;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("MIRVAS"));
    window.resize(1024, 700);
    messages.SetParent(&window);
    window.show();
    return app.exec();
}

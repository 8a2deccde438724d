#pragma once
// Qt's own Russian texts for its standard dialogs (file, print, the buttons of message boxes),
// so that they speak the language of the rest of the program.

class QCoreApplication;
class QTranslator;

/// Installs Qt's Russian translations (qtbase_ru.qm from Qt's translations folder) into the
/// application and returns them (owned by the application). Null when they are not installed:
/// the dialogs then stay in English.
QTranslator* InstallRussianQtTranslations(QCoreApplication& app);

/*
 * A placeholder child window for a module, showing the module's name and its file. A close request
 * runs through closeEvent: CloseQuery may refuse it, otherwise FormClose records the file name,
 * restores the main title and calls OnModuleClose.
 */
#include "testsys/shell/app/ModuleStub.h"

#include <QCloseEvent>
#include <QLabel>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/shell/Settings.h"

// Set to false when the user cancels a close, so that code closing several windows can tell and
// stop.
bool CloseAllowed = true;

TFormModuleStub::TFormModuleStub(TModuleKind kind, std::string fileName, QWidget* parent)
    : QMdiSubWindow(parent), kind_(kind), fileName_(std::move(fileName)) {
    // Qt deletes the window after an accepted close, so pointers to it do not outlive that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ModuleInfo(kind_).Name);
    auto* body = new QLabel(this);
    body->setAlignment(Qt::AlignCenter);
    body->setText(QString("<b>%1</b><br>%2")
                      .arg(ModuleInfo(kind_).Name, fileName_.empty()
                                                       ? QString("Новый объект")
                                                       : QString::fromStdString(fileName_)));
    setWidget(body);
    resize(480, 300);
}

void TFormModuleStub::SetMainCaption() {
    // window() returns the widget itself when it has no parent, hence the test against this.
    if (QWidget* main = window(); main && main != this)
        main->setWindowTitle(
            QString("%1 - %2 [%3]")
                .arg(kProgramTitle, ModuleInfo(kind_).Name, QString::fromStdString(fileName_)));
}

bool TFormModuleStub::CloseQuery() {
    // While the main window is disabled the close is refused without a question.
    if (QWidget* main = window(); main && main != this && !main->isEnabled()) return false;
    if (Settings.AutoSave && !fileName_.empty()) return true;  // saved without asking
    const std::string name = fileName_.empty() ? "Без имени" : ExtractFileName(fileName_);
    const int answer = AskQuestion("Сохранить изменения в объекте: " + name + "?", mbYesNoCancel);
    if (answer == mrCancel) {
        CloseAllowed = false;
        return false;
    }
    return true;
}

void TFormModuleStub::FormClose() {
    // Set before the hook runs: a close requested again from there is accepted at once, without a
    // second question.
    closed_ = true;
    NameObj[static_cast<size_t>(ModuleInfo(kind_).NameIndex)] = fileName_;
    if (QWidget* main = window(); main && main != this) main->setWindowTitle(kProgramTitle);
    if (OnModuleClose) OnModuleClose();
}

void TFormModuleStub::closeEvent(QCloseEvent* e) {
    if (closed_) {
        e->accept();
        return;
    }
    if (!CloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    QMdiSubWindow::closeEvent(e);
}

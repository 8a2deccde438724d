/*
 * Turns a message request into a modal QMessageBox and the pressed button back into the program's
 * result code. The constructor registers the object as the message service, and the destructor
 * withdraws it only if it is still the registered one. Show picks the icon and title, then the
 * owner window, adds the requested buttons and blocks until the box closes.
 */
#include "platform/qt/QtMessageService.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/DialogStacking.h"

QtMessageService::QtMessageService(QWidget* parent)
    : parent_(parent), stacking_(std::make_unique<DialogStacking>()) {
    SetMessageService(this);
}

QtMessageService::~QtMessageService() {
    if (&Messages() == this) SetMessageService(nullptr);
}

int QtMessageService::Show(const std::string& text, const std::string& caption, MsgKind kind,
                           unsigned buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title = QString::fromStdString(caption);
    // The caller's caption wins; the kind supplies a title only when the caption is empty.
    switch (kind) {
        case MsgKind::Error:
            icon = QMessageBox::Critical;
            if (title.isEmpty()) title = QStringLiteral("Ошибка");
            break;
        case MsgKind::Warning:
            icon = QMessageBox::Warning;
            if (title.isEmpty()) title = QStringLiteral("Предупреждение");
            break;
        case MsgKind::Information:
            icon = QMessageBox::Information;
            if (title.isEmpty()) title = QStringLiteral("Информация");
            break;
        case MsgKind::Confirmation:
            icon = QMessageBox::Question;
            if (title.isEmpty()) title = QStringLiteral("Подтверждение");
            break;
    }
    // The window that raised the box owns it: a box owned by the main window would open below
    // a window that stays on top and raised it.
    QWidget* parent = DialogStacking::RaisingWindow();
    if (!parent) parent = parent_;
    // A box owned by a disabled window would be disabled with it: it stays a transient only.
    if (parent && !parent->isEnabled()) parent = nullptr;
    QMessageBox box(icon, title, QString::fromStdString(text), QMessageBox::NoButton, parent);
    struct Map {
        unsigned bit;
        QMessageBox::StandardButton sb;
        int result;
        const char* text;
    };
    // The same table adds the buttons and translates the answer: mbYes | mbNo adds two buttons,
    // and pressing the first returns mrYes. A new button needs a complete row here, or it is
    // neither shown nor reported.
    static const Map map[] = {
        {mbYes, QMessageBox::Yes, mrYes, "Да"},
        {mbNo, QMessageBox::No, mrNo, "Нет"},
        {mbOK, QMessageBox::Ok, mrOk, "OK"},
        {mbCancel, QMessageBox::Cancel, mrCancel, "Отмена"},
        {mbAbort, QMessageBox::Abort, mrAbort, "Прервать"},
        {mbRetry, QMessageBox::Retry, mrRetry, "Повтор"},
        {mbIgnore, QMessageBox::Ignore, mrIgnore, "Пропустить"},
    };
    for (const auto& m : map)
        if (buttons & m.bit) box.addButton(m.sb)->setText(QString::fromUtf8(m.text));
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& m : map)
        if (pressed == m.sb) return m.result;
    // Reached when exec reports a button outside the table: Cancel is the answer if it was
    // offered, else whatever FirstButtonResult gives for the mask.
    return (buttons & mbCancel) ? mrCancel : FirstButtonResult(buttons);
}

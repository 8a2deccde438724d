/*
 * Builds the confirm and cancel row that the service dialogs share and returns both buttons, so a
 * caller can still adjust them.
 */
#include "testsys/shell/service/ui/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

TDialogButtons AddDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText,
                                const QString& cancelText) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    TDialogButtons b;
    b.Ok = new QPushButton(okText, dialog);
    b.Cancel = new QPushButton(cancelText, dialog);
    // Push buttons inside a dialog start out auto-default, so both flags have to be cleared
    // explicitly.
    for (QPushButton* p : {b.Ok, b.Cancel}) {
        p->setAutoDefault(false);
        p->setDefault(false);
        row->addWidget(p);
    }
    QObject::connect(b.Ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addLayout(row);
    return b;
}

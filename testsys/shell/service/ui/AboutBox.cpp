/*
 * Builds and shows the modal about box. The constructor lays out the picture, texts and button but
 * leaves the version label empty; showEvent fills it from version_ just before the dialog appears.
 */
#include "testsys/shell/service/ui/AboutBox.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/ProgramIcon.h"

QString AboutVersionText(const TVerInfoRes& v) {
    return QString("Версия %1.%2 (%3.%4)")
        .arg(v.Major())
        .arg(v.Minor())
        .arg(v.Release())
        .arg(v.Build());
}

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent), version_(std::make_unique<TVerInfoRes>("duzu")) {
    setWindowTitle("О DUZU Test System");
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(ProgramIcon(TProgramIcon::TestSystem).pixmap(64, 64));
    top->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    lbNameProgram = new QLabel("DUZU Test System", this);
    QFont bold = lbNameProgram->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lbNameProgram->setFont(bold);
    lbFullNameProgram =
        new QLabel("Система испытаний устройств\nрелейной защиты и автоматики", this);
    lbVersion = new QLabel(this);
    // The single arg call replaces both %1 marks, so the link target and the visible address stay
    // the same.
    lbMail = new QLabel(
        QString("e-mail: <a href=\"mailto:%1?subject=DUZU\">%1</a>").arg(kSupportAddress), this);
    // Links react to the mouse, but the text cannot be selected. A click arrives as linkActivated
    // and is handed to the desktop's mail program.
    lbMail->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lbMail, &QLabel::linkActivated, this,
            [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    for (QLabel* l : {lbNameProgram, lbFullNameProgram, lbVersion, lbMail}) texts->addWidget(l);
    top->addLayout(texts, 1);
    main->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton("&Ok", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    row->addStretch(1);
    main->addLayout(row);
}

// Defined here, where TVerInfoRes is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TFormAbout::~TFormAbout() = default;

void TFormAbout::showEvent(QShowEvent* e) {
    lbVersion->setText(AboutVersionText(*version_));
    QDialog::showEvent(e);
}

void ShowAboutBox(QWidget* parent) {
    // The box lives on the stack; exec blocks until it is closed, so it is destroyed on return.
    TFormAbout box(parent);
    box.exec();
}

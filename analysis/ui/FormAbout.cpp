/*
 * Builds the about box in code and shows it modally. The constructor creates the version source
 * and lays out the picture beside the texts, then the authors, a dividing line and the button. The
 * version label stays empty until showEvent fills it, so its text is set each time the box is
 * shown. A click on a mail label is passed to the desktop's handler for the link.
 */
#include "analysis/ui/FormAbout.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/ui/ProgramIcon.h"

namespace {

/// Client size of the box [px].
constexpr int kClientWidth = 321;
constexpr int kClientHeight = 264;

// Both %1 marks, the link target and the visible text, are replaced by the one arg call. The label
// belongs to the parent, which deletes it.
QLabel* MailLabel(const char* address, QWidget* parent) {
    auto* l = new QLabel(
        QString("<a href=\"mailto:%1?subject=MIRVAS\" style=\"color:#0000ff\">%1</a>").arg(address),
        parent);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    l->setCursor(Qt::PointingHandCursor);
    // QLabel does not open links itself by default, it only emits linkActivated. With the parent
    // as context the connection ends when the parent is destroyed.
    QObject::connect(l, &QLabel::linkActivated, parent,
                     [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    return l;
}

}  // namespace

QString MirvasVersionText(const TVerInfoRes& v) {
    // Each arg fills the lowest-numbered mark left, so the order of the calls matters: 3, 7, 0, 12
    // gives "Версія 3.7 (0.12)".
    return QString("Версія %1.%2 (%3.%4)")
        .arg(v.Major())
        .arg(v.Minor())
        .arg(v.Release())
        .arg(v.Build());
}

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent), version_(std::make_unique<TVerInfoRes>("mirvas")) {
    setWindowTitle("Про MIRVAS");
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    auto* picture = new QLabel(panel);
    picture->setPixmap(ProgramIcon(TProgramIcon::Analysis).pixmap(64, 64));
    panelLayout->addWidget(picture);
    top->addWidget(panel, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    auto* name = new QLabel("MIRVAS", this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(10);
    name->setFont(bold);
    auto* fullName = new QLabel("Программа анализа аварийных осциллограмм", this);
    fullName->setWordWrap(true);
    lbVersion = new QLabel(this);
    lbVersion->setObjectName("lbVersion");
    auto* notice = new QLabel("Все права защищены.", this);
    lbMail1 = MailLabel(kMirvasSupportAddress, this);
    lbMail2 = MailLabel(kMirvasSalesAddress, this);
    for (QLabel* l : {name, fullName, lbVersion, notice, lbMail1, lbMail2}) texts->addWidget(l);
    // Stretch 1 against the panel's 0 gives the texts the spare width, while the picture frame
    // keeps its own size.
    top->addLayout(texts, 1);
    main->addLayout(top);

    auto* authors = new QLabel(
        "Разработчики: группа программного обеспечения\n"
        "систем испытаний релейной защиты",
        this);
    authors->setWordWrap(true);
    main->addWidget(authors);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    main->addWidget(bevel);
    // Takes up the spare height of the fixed-size box, which keeps the button row at the bottom.
    main->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton("&Ok", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    // Equal stretches on both sides centre the button.
    row->addStretch(1);
    main->addLayout(row);
    setFixedSize(kClientWidth, kClientHeight);
}

// Defined here because the header only forward-declares TVerInfoRes, and unique_ptr needs the
// complete type to delete it.
TFormAbout::~TFormAbout() = default;

void TFormAbout::showEvent(QShowEvent* e) {
    lbVersion->setText(MirvasVersionText(*version_));
    QDialog::showEvent(e);
}

void ShowAnalysisAboutBox(QWidget* parent) {
    // The box lives on the stack: exec returns once it is closed, and its destructor then takes it
    // off the parent's child list.
    TFormAbout box(parent);
    box.exec();
}

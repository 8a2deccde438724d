/*
 * Builds the modal about box: a painted picture beside the program's names, the version and a mail
 * link, with one button that closes it. The constructor lays out the widgets and leaves the
 * version label empty; showEvent fills it from the version record the box owns.
 */
#include "testsys/shell/ui/AboutBox.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

#include "graphlib/SystemValue.h"

namespace {

/// A sine wave in a frame: the picture of the box.
QPixmap AboutPicture() {
    QPixmap pm(64, 64);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawRect(2, 2, 59, 59);
    QPainterPath wave;
    for (int x = 6; x <= 57; ++x) {
        // The 51 pixels from x = 6 to x = 57 hold one full period. Pixel y grows downwards, so the
        // minus makes the wave rise first: y is 32 at x = 6 and about 14 near x = 19.
        const double y = 32 - 18 * std::sin((x - 6) * 2 * M_PI / 51);
        if (x == 6)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(192, 0, 0), 2));
    p.drawPath(wave);
    return pm;
}

}  // namespace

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
    picture->setPixmap(AboutPicture());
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
    lbMail = new QLabel(
        QString("e-mail: <a href=\"mailto:%1?subject=DUZU\">%1</a>").arg(kSupportAddress), this);
    lbMail->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label only reports a clicked link; this handler hands the mailto link to the desktop,
    // which picks the program for it.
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

// Defined here, where TVerInfoRes is complete, because version_ has to delete one.
TFormAbout::~TFormAbout() = default;

void TFormAbout::showEvent(QShowEvent* e) {
    lbVersion->setText(AboutVersionText(*version_));
    QDialog::showEvent(e);
}

void ShowAboutBox(QWidget* parent) {
    // exec blocks until the box is closed, so a local object lives long enough.
    TFormAbout box(parent);
    box.exec();
}

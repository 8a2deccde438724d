#include "testsys/testwin/ui/FormRegims.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "testsys/testwin/ui/PageWidgets.h"

TFormRegims::TFormRegims(QWidget* parent) : TFormGenDC(parent) {
    BuildPage();
}

void TFormRegims::BuildPage() {
    pageRegims = new QWidget;
    QWidget* p = pageRegims;
    gbRegims = PlaceGroup(p, "Формирование режима", 5, 5, 448, 300);
    btStartRegims = PlaceButton(gbRegims, "Режим", 8, 266);
    QFont bold = btStartRegims->font();
    bold.setBold(true);
    btStartRegims->setFont(bold);
    btStopRegims = PlaceButton(gbRegims, "Отменить", 98, 266);
    btStopRegims->setEnabled(false);
    pnTimeRegims = PlaceTimePanel(gbRegims, 188, 266, 90, 27);
    connect(btStartRegims, &QPushButton::clicked, this, [this] { btStartRegimsClick(); });
    connect(btStopRegims, &QPushButton::clicked, this, [this] { btStopRegimsClick(); });
    auto* preview = Place(new QFrame, p, 5, 310, 1290, 270);
    preview->setFrameShape(QFrame::StyledPanel);
    pnPreviewRegims = preview;
    pageMain->addTab(pageRegims, "Составной режим");
}

void TFormRegims::cbRegInChange(int i) {
    TFormGenDC::cbRegInChange(i);
    BuildContactCombos();
}

// The MRZS window's pages "Бинарные сигналы" and "Регистраторы": the binary inputs' state,
// character and delay, the ranking matrices, the tester's wiring and the types of the relay
// outputs, LEDs and defined functions; the recorders' times and starts.

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/mrzs/ui/MrzsGridWidget.h"

namespace {

// Pixels per matrix row. BuildMatrix sets it as the default section size once Shape has laid out
// the rows.
constexpr int kMatrixRowHeight = 16;

/// The contact symbol of a state item: 0 open, 1 closed.
QIcon ContactIcon(int state) {
    // The pixmap is 44 by 18, the same size the cbStan and cbHaracter boxes set as their icon
    // size, so the lines are drawn unscaled.
    QPixmap pm(44, 18);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    const int y = state == 1 ? 9 : 12;  // the closed contact three pixels higher
    p.drawLine(4, 12, 14, 12);
    p.drawLine(30, 12, 40, 12);
    // The lever pivots at (14, 12). Closed, it runs flat to (30, 12) and meets the right-hand
    // wire; open, it rises to (30, 4) and leaves a gap, since y grows downwards. A state other
    // than 1 is drawn open, which matches the choice made in FillBinaryInputRow.
    p.drawLine(14, 12, 30, state == 1 ? 12 : 4);
    if (state == 1) p.drawLine(30, y, 30, 12);
    return QIcon(pm);
}

/// The character pictures: 0 a direct input, 1 an alternating one.
QIcon CharacterIcon(int character) {
    QPixmap pm(44, 18);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    // Two parallel lines stand for the direct input. The argument is tested against 0 only, so any
    // other value gets the wave.
    if (character == 0) {
        p.drawLine(6, 9, 38, 9);
        p.drawLine(6, 6, 38, 6);
    } else {
        // One full wave from x 6 to x 38 about the middle line y 9. The first curve has its
        // control points at y 0 and bulges upwards to (22, 9), the second has them at y 18 and
        // bulges downwards.
        QPainterPath path;
        path.moveTo(6, 9);
        path.cubicTo(12, 0, 18, 0, 22, 9);
        path.cubicTo(26, 18, 32, 18, 38, 9);
        p.drawPath(path);
    }
    return QIcon(pm);
}

QComboBox* NumberBox(QWidget* parent, int count, const QString& name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    // The texts count from 1 but the item indexes from 0, and the handlers store the index.
    // Choosing "5" therefore stores 4.
    for (int k = 1; k <= count; ++k) c->addItem(QString::number(k));
    return c;
}

QString Two(int n) {
    // Pads with a zero to two digits: 3 gives "03" and 12 gives "12". A longer number is not cut.
    return QString("%1").arg(n, 2, 10, QChar('0'));
}

}  // namespace

// Builds the grid of one matrix and ties it to the device data. The grid keeps no copy of the
// marks: Look reads them from mrzs_ on each call, and presses and keys go to MatrixCell, which
// changes mrzs_ and redraws the one cell. Row and column counts are taken from variant_ here, so
// the variant must be settled before the pages are built.
TMrzsGridWidget* TFormMRZC::BuildMatrix(TMrzsMatrix m, QWidget* parent) {
    auto* g = new TMrzsGridWidget(parent);
    g->setObjectName(MrzsMatrixName(m));
    // MatrixCell finds the grid through this slot, so it must be filled before the callbacks below
    // can fire. Building the same matrix a second time would leave only the newer grid reachable.
    matrices[size_t(m)] = g;
    const int rows = MrzsMatrixRows(m, variant_);
    const int columns = MrzsMatrixColumns(m, variant_);
    QStringList rowNames, columnNames;
    for (int r = 0; r < rows; ++r) rowNames << Q(MrzsMatrixRowHeading(m, variant_, r));
    for (int c = 0; c < columns; ++c) columnNames << Q(MrzsMatrixColumnHeading(m, c));
    // Column width in pixels, narrow for the three matrices named here and 62 for the others. For
    // OFunc05L the Shape call below passes 36 instead.
    const int cell =
        m == TMrzsMatrix::Relays || m == TMrzsMatrix::OFunc05L || m == TMrzsMatrix::Buttons ? 38
                                                                                            : 62;
    // Width of the row headings. The 123 used for OFunc05L is repeated as the spacing before the
    // function captions in BuildSignalsPage, so the two must change together.
    const int heading = m == TMrzsMatrix::Relays ? 100 : 123;
    g->Shape(columnNames, rows, rowNames, m == TMrzsMatrix::OFunc05M ? 130 : heading,
             std::vector<int>(size_t(columns), m == TMrzsMatrix::OFunc05L ? 36 : cell));
    g->verticalHeader()->setDefaultSectionSize(kMatrixRowHeight);
    if (m == TMrzsMatrix::OFunc05M) {
        // The sources named on panels beside the rows, with their hints.
        static constexpr const char* kHints[20] = {
            "Спрацювання пускового органу 1-ої ступені МСЗ",
            "Спрацювання 1-ої ступені МСЗ",
            "Спрацювання пускового органу 2-ої ступені МСЗ",
            "Спрацювання 2-ої ступені МСЗ",
            "Блокування прискорення МСЗ 2 та прискоренного МСЗ 2",
            "Сигнал на вищий рівень про аварійну ситуацію",
            "Формування імпульсного сигналу на ввімкнення ВВ",
            "Зовнішній сигнал, який забороняє спрацювання АПВ",
            "Спрацювання пускового органу захисту від замикання на землю",
            "Спрацювання захисту від замикання на землю",
            "Вихід реле потужності",
            "Блокування спрацювання НЗЗ при ранжування на ДВ і його активізації",
            "Спрацювання пускового органу захисту по 3U0",
            "Спрацювання захисту по 3U0",
            "Спрацювання пускового органу захисту по 3I0",
            "Спрацювання захисту по 3I0",
            "Зовнішній сигнал, який забороняє увімкнення ВВ",
            "Скид індікації від ДВ або кнопкою F",
            "Несправність пристрою, виявлена самоконтролем",
            "Зовнішній сигнал про стан ВВ (увімкнений/вимкнений)"};
        // Entry r of this table and entry r of kHints describe the same matrix row. A row inserted
        // in one must be inserted in the other at the same place, or the hints shift against the
        // names.
        static constexpr const char* kPanels[20] = {
            "Сраб. ПО МТЗ 1",   "Сраб. МТЗ 1",     "Сраб. ПО МТЗ 2", "Сраб. МТЗ 2",
            "Блок. ускор. МТЗ", "Аварийное откл.", "Сраб. АПВ",      "АЧР / ЧАПВ",
            "Сраб. ПО ЗЗ",      "Сраб. ЗЗ",        "Сектор ЗЗ",      "Блок. ЗЗ",
            "Сраб. ПО 3U0",     "Сраб. 3U0",       "Сраб. ПО 3I0",   "Сраб. 3I0",
            "Блок. вкл. ВВ",    "Сброс индикации", "Неисправность",  "Положение ВВ"};
        // Bounded by the tables' 20 entries as well as by the row count, so a longer matrix would
        // not read past them; its extra rows would keep the headings given to Shape.
        for (int r = 0; r < rows && r < 20; ++r) {
            auto* item = new QTableWidgetItem(kPanels[r]);
            item->setToolTip(kHints[r]);
            // The table widget takes ownership of the item, so it is not deleted here.
            g->setVerticalHeaderItem(r, item);
        }
        g->horizontalHeader()->hide();
    }
    if (m == TMrzsMatrix::OFunc05L) {
        // The three source lists of each defined function: pictures instead of headings.
        const TMrzsPicture pictures[3] = {TMrzsPicture::Passed, TMrzsPicture::Failed,
                                          TMrzsPicture::Third};
        // Columns run in groups of three, one group per function. Column 7 gives 7 / 3 + 1 = 3, so
        // its hint is "ОФ 3", and 7 % 3 = 1 picks the second picture.
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(QIcon(MrzsPicture(pictures[c % 3], 14)), "");
            item->setToolTip(QString("ОФ %1").arg(c / 3 + 1));
            g->setHorizontalHeaderItem(c, item);
        }
    }
    g->Look = [this, m](int row, int column) {
        TMrzsCellLook look;
        // Without a device the default look is returned, so the grid can be drawn before one is
        // attached.
        if (!mrzs_) return look;
        look.Custom = true;
        // Availability and mark are asked for separately, so a cell that is unavailable but still
        // marked in the data gets both the silver look and the picture.
        look.Silver = !MrzsMatrixCellAvailable(*mrzs_, m, row, column);
        if (MrzsMatrixCell(*mrzs_, m, row, column)) look.Picture = TMrzsPicture::Passed;
        return look;
    };
    // Mouse and keyboard share one path, so both follow the same rules for what may be toggled.
    g->OnCellPressed = [this, m](int row, int column) { MatrixCell(m, row, column); };
    g->OnCellKey = [this, m](int row, int column) { MatrixCell(m, row, column); };
    return g;
}

void TFormMRZC::MatrixCell(TMrzsMatrix m, int row, int column) {
    // The toggle itself decides whether the cell may change. When it returns false the method ends
    // with nothing redrawn.
    if (!mrzs_ || !MrzsToggleMatrixCell(*mrzs_, m, row, column)) return;
    matrices[size_t(m)]->RedrawCell(row, column);
}

// ---- "Бинарные сигналы"
// ---------------------------------------------------------------------------

QWidget* TFormMRZC::BuildSignalsPage() {
    // The flag selects the 05L layout: type boxes for relays and LEDs, five defined functions
    // instead of one, and the extra tab for the function buttons.
    const bool l = variant_ == kMrzsVariant05L;
    // Created without a parent, so the caller has to place it in a container that takes ownership.
    // The sub-pages below are made the same way and are adopted by addTab.
    auto* page = new QWidget;
    page->setObjectName("pageSignals");
    auto* v = new QVBoxLayout(page);
    pageSignalsSub = new QTabWidget(page);
    v->addWidget(pageSignalsSub);

    // Binary inputs.
    auto* inputs = new QWidget;
    auto* ih = new QHBoxLayout(inputs);
    auto* rowsBox = new QGroupBox("Характеристики дискретных входов", inputs);
    auto* rg = new QGridLayout(rowsBox);
    rg->addWidget(new QLabel("Положение", rowsBox), 0, 1);
    rg->addWidget(new QLabel("Характер", rowsBox), 0, 2);
    rg->addWidget(new QLabel("Задержка", rowsBox), 0, 3);
    auto* wiring = new QGroupBox("Ранжирование дискретных выходов тестера", inputs);
    auto* wg = new QGridLayout(wiring);
    wg->addWidget(new QLabel("ДВыход тестера", wiring), 0, 1);
    wg->addWidget(new QLabel("ДВход тестера", wiring), 0, 2);
    // Grid row 0 holds the column headings, so input i sits in row i + 1. The member arrays and
    // the device arrays count from 0, the labels and object names from 1: index 0 is "ДВ 01" and
    // cbStan1.
    for (int i = 0; i < MRZSInputCount(variant_); ++i) {
        const size_t k = size_t(i);
        rg->addWidget(new QLabel("ДВ " + Two(i + 1), rowsBox), i + 1, 0);
        cbStan[k] = new QComboBox(rowsBox);
        cbStan[k]->setObjectName(QString("cbStan%1").arg(i + 1));
        cbStan[k]->setIconSize(QSize(44, 18));
        // The items have icons and no text, and their order is the data: item 0 is stored as state
        // 0, item 1 as state 1. Reordering them would change what is written to ReleIn.
        cbStan[k]->addItem(ContactIcon(0), "");
        cbStan[k]->addItem(ContactIcon(1), "");
        cbHaracter[k] = new QComboBox(rowsBox);
        cbHaracter[k]->setObjectName(QString("cbHaracter%1").arg(i + 1));
        cbHaracter[k]->setIconSize(QSize(44, 18));
        cbHaracter[k]->addItem(CharacterIcon(0), "");
        cbHaracter[k]->addItem(CharacterIcon(1), "");
        // Left without items here, because the list of delays depends on the input's character.
        // FillBinaryInputRow adds them once a device is present.
        cbTPause[k] = new QComboBox(rowsBox);
        cbTPause[k]->setObjectName(QString("cbTPause%1").arg(i + 1));
        rg->addWidget(cbStan[k], i + 1, 1);
        rg->addWidget(cbHaracter[k], i + 1, 2);
        rg->addWidget(cbTPause[k], i + 1, 3);
        wg->addWidget(new QLabel("ДВ " + Two(i + 1), wiring), i + 1, 0);
        cbBinarOut[k] = NumberBox(wiring, 8, QString("cbBinarOut%1").arg(i + 1));
        cbBinarInParOut[k] = NumberBox(wiring, 8, QString("cbBinarInParOut%1").arg(i + 1));
        wg->addWidget(cbBinarOut[k], i + 1, 1);
        wg->addWidget(cbBinarInParOut[k], i + 1, 2);
        // The lambda copies k but reads mrzs_ at the moment of the choice, so it follows whatever
        // device is then attached. The activated signal comes from the user's choice and not from
        // setCurrentIndex; the filling_ test guards against writes during a fill as well.
        connect(cbStan[k], &QComboBox::activated, this, [this, k](int item) {
            if (!filling_ && mrzs_) mrzs_->ReleIn[k].State = item;
        });
        connect(cbHaracter[k], &QComboBox::activated, this, [this, k](int item) {
            if (filling_ || !mrzs_) return;
            mrzs_->ReleIn[k].Character = item;
            FillBinaryInputRows();  // the delay lists follow the character
        });
        connect(cbTPause[k], &QComboBox::activated, this, [this, k](int item) {
            if (filling_ || !mrzs_) return;
            TReleIn& in = mrzs_->ReleIn[k];
            // The delay itself is stored, not the item index, because the same index can mean
            // another delay under another character. MrzsDelayItem makes the reverse step when the
            // row is filled.
            in.PauseTime = MrzsDelayOfItem(in.Character, variant_, item);
        });
        connect(cbBinarOut[k], &QComboBox::activated, this, [this, k](int item) {
            if (!filling_ && mrzs_) mrzs_->BinarOutTester[k].BinarOut = item;
        });
        connect(cbBinarInParOut[k], &QComboBox::activated, this, [this, k](int item) {
            if (!filling_ && mrzs_) mrzs_->BinarOutTester[k].BinarInParOut = item;
        });
    }
    auto* left = new QVBoxLayout;
    left->addWidget(rowsBox);
    left->addWidget(wiring);
    left->addStretch(1);
    ih->addLayout(left);
    auto* fIn = new QGroupBox("Функции дискретных входов", inputs);
    auto* fiv = new QVBoxLayout(fIn);
    fiv->addWidget(BuildMatrix(TMrzsMatrix::Inputs, fIn));
    ih->addWidget(fIn, 1);
    pageSignalsSub->addTab(inputs, "Дискретные входы");

    // Relay outputs.
    auto* outputs = new QWidget;
    auto* oh = new QHBoxLayout(outputs);
    auto* fOut = new QGroupBox("Функции дискретных выходов", outputs);
    auto* fov = new QVBoxLayout(fOut);
    fov->addWidget(BuildMatrix(TMrzsMatrix::Relays, fOut));
    oh->addWidget(fOut, 1);
    auto* oright = new QVBoxLayout;
    auto* testerIn = new QGroupBox("Ранжирование дискретных входов тестера", outputs);
    auto* tg = new QGridLayout(testerIn);
    tg->addWidget(new QLabel("ДВ тестера", testerIn), 0, 1);
    auto* types = new QGroupBox("Тип дискретных выходов", outputs);
    auto* yg = new QGridLayout(types);
    // One pass fills both groups. The tester group has a heading in row 0 and starts at n + 1,
    // while the type group has none and starts at n.
    for (int n = 0; n < MRZSRelayCount(variant_); ++n) {
        const size_t k = size_t(n);
        tg->addWidget(new QLabel("Р " + Two(n + 1), testerIn), n + 1, 0);
        cbBIOut[k] = NumberBox(testerIn, 8, QString("cbBIOut%1").arg(n + 1));
        tg->addWidget(cbBIOut[k], n + 1, 1);
        connect(cbBIOut[k], &QComboBox::activated, this, [this, k](int item) {
            if (!filling_ && mrzs_) mrzs_->BIOut[k] = item;
        });
        // On other variants the cbTypBinarOut entries are not created here, so code that uses them
        // must look at the variant first.
        if (l) {
            yg->addWidget(new QLabel("Р " + Two(n + 1), types), n, 0);
            cbTypBinarOut[k] = new QComboBox(types);
            cbTypBinarOut[k]->setObjectName(QString("cbTypBinarOut%1").arg(n + 1));
            // The item index is the stored type: 0 for the first text, 1 for the second.
            cbTypBinarOut[k]->addItems({"Командный", "Сигнальный"});
            yg->addWidget(cbTypBinarOut[k], n, 1);
            connect(cbTypBinarOut[k], &QComboBox::activated, this, [this, k](int item) {
                if (!filling_ && mrzs_) mrzs_->ReleOut[k].Type = item;
            });
        }
    }
    oright->addWidget(testerIn);
    oright->addWidget(types);
    // The group is built on every variant and hidden where it has no boxes, which keeps the layout
    // code the same for all.
    types->setVisible(l);
    oright->addStretch(1);
    oh->addLayout(oright);
    pageSignalsSub->addTab(outputs, "Дискретные выходы");

    // LEDs.
    auto* leds = new QWidget;
    auto* lh = new QHBoxLayout(leds);
    auto* fLed = new QGroupBox("Функции светодиодной индикации", leds);
    auto* flv = new QVBoxLayout(fLed);
    flv->addWidget(BuildMatrix(TMrzsMatrix::Leds, fLed));
    lh->addWidget(fLed, 1);
    if (l) {
        auto* lt = new QGroupBox("Тип светодиодной индикации", leds);
        auto* lg = new QGridLayout(lt);
        for (int n = 0; n < MRZSLedCount(variant_); ++n) {
            const size_t k = size_t(n);
            lg->addWidget(new QLabel("СД " + Two(n + 1), lt), n, 0);
            cbTypLampIndicate[k] = new QComboBox(lt);
            cbTypLampIndicate[k]->setObjectName(QString("cbTypLampIndicate%1").arg(n + 1));
            // As with the relays, the index goes straight into Type, so the order of the texts
            // must stay as it is.
            cbTypLampIndicate[k]->addItems({"Нормальный", "Тригерный"});
            lg->addWidget(cbTypLampIndicate[k], n, 1);
            connect(cbTypLampIndicate[k], &QComboBox::activated, this, [this, k](int item) {
                if (!filling_ && mrzs_) mrzs_->LampIndicate[k].Type = item;
            });
        }
        auto* lv = new QVBoxLayout;
        lv->addWidget(lt);
        lv->addStretch(1);
        lh->addLayout(lv);
    }
    pageSignalsSub->addTab(leds, "Светодиодная индикация");

    // Defined functions.
    auto* ofunc = new QWidget;
    auto* fh = new QHBoxLayout(ofunc);
    // Makes the type box of function n and enters it in cbTypOFunc; both layouts below use it. The
    // inner handler copies n and this, so it stays valid after this local lambda has gone.
    const auto typeBox = [this](int n, QWidget* parent) {
        auto* c = new QComboBox(parent);
        // The single box of 05M is named without a number, while the others count from 1. Lookups
        // by object name depend on this difference.
        c->setObjectName(n == 0 && variant_ == kMrzsVariant05M
                             ? QString("cbTypOFunc")
                             : QString("cbTypOFunc%1").arg(n + 1));
        c->addItems({"Прямая", "Обратная"});
        cbTypOFunc[size_t(n)] = c;
        connect(c, &QComboBox::activated, this, [this, n](int item) {
            if (!filling_ && mrzs_) mrzs_->OFunc[size_t(n)].Type = item;
        });
        return c;
    };
    // This layout has one function, so type, pause and work time stand under each other and only
    // index 0 of OFunc is edited.
    if (!l) {
        auto* par = new QGroupBox("Параметры определяемой функции", ofunc);
        auto* pg = new QGridLayout(par);
        pg->addWidget(new QLabel(Colon("Тип функции"), par), 0, 0);
        pg->addWidget(typeBox(0, par), 0, 1);
        pg->addWidget(new QLabel(Colon("Время паузы"), par), 1, 0);
        pg->addWidget(MrzsEdit(meTPauseOFunc1, par), 1, 1);
        pg->addWidget(new QLabel("сек", par), 1, 2);
        pg->addWidget(new QLabel(Colon("Время работы"), par), 2, 0);
        pg->addWidget(MrzsEdit(meTWorkOFunc1, par), 2, 1);
        pg->addWidget(new QLabel("сек", par), 2, 2);
        auto* pv = new QVBoxLayout;
        pv->addWidget(par);
        pv->addStretch(1);
        fh->addLayout(pv);
        auto* src = new QGroupBox("Источник определяемой функции", ofunc);
        auto* sv = new QVBoxLayout(src);
        sv->addWidget(BuildMatrix(TMrzsMatrix::OFunc05M, src));
        fh->addWidget(src, 1);
    } else {
        auto* par = new QGroupBox("Параметры определяемых функций", ofunc);
        auto* pg = new QGridLayout(par);
        pg->addWidget(new QLabel("Тип", par), 0, 1);
        pg->addWidget(new QLabel("Время паузы (c)", par), 0, 2);
        pg->addWidget(new QLabel("Время работы (c)", par), 0, 3);
        // The edit identifiers are reached by adding n to the first one, so the five pause
        // identifiers must be consecutive, and so must the five work identifiers. For n = 4 the
        // fields are meTPauseOFunc1 + 4 and meTWorkOFunc1 + 4.
        for (int n = 0; n < 5; ++n) {
            pg->addWidget(new QLabel(QString("ОФ %1").arg(n + 1), par), n + 1, 0);
            pg->addWidget(typeBox(n, par), n + 1, 1);
            pg->addWidget(MrzsEdit(meTPauseOFunc1 + n, par), n + 1, 2);
            pg->addWidget(MrzsEdit(meTWorkOFunc1 + n, par), n + 1, 3);
        }
        auto* pv = new QVBoxLayout;
        pv->addWidget(par);
        pv->addStretch(1);
        fh->addLayout(pv);
        auto* src = new QGroupBox("Источник определяемых функций", ofunc);
        auto* sv = new QVBoxLayout(src);
        auto* heads = new QHBoxLayout;
        // Skips the width of the matrix's row headings, so that the first caption starts above the
        // first column.
        heads->addSpacing(123);
        for (int n = 0; n < 5; ++n) {
            auto* h = new QLabel(QString("ОФ %1").arg(n + 1), src);
            // Each caption spans its three source columns of 36 pixels, 108 in all. A new column
            // width in BuildMatrix needs the same change here, or the captions drift away from
            // their columns.
            h->setFixedWidth(3 * 36);
            h->setAlignment(Qt::AlignCenter);
            heads->addWidget(h);
        }
        heads->addStretch(1);
        sv->addLayout(heads);
        sv->addWidget(BuildMatrix(TMrzsMatrix::OFunc05L, src));
        fh->addWidget(src, 1);
    }
    pageSignalsSub->addTab(ofunc, "Определяемые функции");

    // The Buttons matrix is built only in this branch, so on other variants its slot in matrices
    // gets no grid from this page.
    if (l) {
        auto* buttons = new QWidget;
        auto* bv = new QVBoxLayout(buttons);
        auto* fb = new QGroupBox("Функции Ф-кнопок", buttons);
        auto* fbv = new QVBoxLayout(fb);
        fbv->addWidget(BuildMatrix(TMrzsMatrix::Buttons, fb));
        bv->addWidget(fb);
        pageSignalsSub->addTab(buttons, "Функциональные кнопки");
    }
    return page;
}

// ---- "Регистраторы"
// ------------------------------------------------------------------------------

QWidget* TFormMRZC::BuildRecordersPage() {
    auto* page = new QWidget;
    page->setObjectName("pageRecorders");
    auto* v = new QVBoxLayout(page);
    auto* sub = new QTabWidget(page);
    v->addWidget(sub);
    // Other variants get a valid page with an empty tab widget, so the caller needs no null test.
    // The recorder matrices and the two time fields are then not created.
    if (variant_ != kMrzsVariant05L) return page;
    auto* analog = new QWidget;
    auto* ah = new QHBoxLayout(analog);
    auto* times = new QGridLayout;
    times->addWidget(new QLabel(Colon("Время доаварийное"), analog), 0, 0);
    times->addWidget(MrzsEdit(meTToAvar, analog), 0, 1);
    times->addWidget(new QLabel("сек", analog), 0, 2);
    times->addWidget(new QLabel(Colon("Время аварии"), analog), 1, 0);
    times->addWidget(MrzsEdit(meTAvar, analog), 1, 1);
    times->addWidget(new QLabel("сек", analog), 1, 2);
    // The stretch on the empty row below takes up the spare height and keeps the two time rows
    // together at the top.
    times->setRowStretch(2, 1);
    ah->addLayout(times);
    auto* as = new QGroupBox("Источник запуска", analog);
    auto* asv = new QVBoxLayout(as);
    asv->addWidget(BuildMatrix(TMrzsMatrix::AnalogReg, as));
    ah->addWidget(as, 1);
    sub->addTab(analog, "Аналоговый");
    auto* discrete = new QWidget;
    auto* dv = new QVBoxLayout(discrete);
    auto* ds = new QGroupBox("Источник запуска", discrete);
    auto* dsv = new QVBoxLayout(ds);
    dsv->addWidget(BuildMatrix(TMrzsMatrix::DiscretReg, ds));
    dv->addWidget(ds);
    sub->addTab(discrete, "Дискретный");
    return page;
}

// ---- filling the inputs ------------------------------------------------------------------------

void TFormMRZC::FillBinaryInputRows() {
    // Refills every input, also after a change to a single one; rows whose values are unchanged
    // simply get the same selection again.
    for (int i = 0; i < MRZSInputCount(variant_); ++i) FillBinaryInputRow(i);
}

// Copies one input from the device data into its three boxes. The state and character boxes have
// fixed items, but the delay box may first need a new list, because its items depend on the
// character. No device or an input outside the variant's range leaves the boxes untouched.
void TFormMRZC::FillBinaryInputRow(int input) {
    if (!mrzs_ || input < 0 || input >= MRZSInputCount(variant_)) return;
    const size_t k = size_t(input);
    TReleIn& in = mrzs_->ReleIn[k];
    // The former flag is put back at the end instead of being cleared, so a call made during a
    // larger fill does not end that fill's protection early.
    const bool was = filling_;
    filling_ = true;
    // Anything other than 1 selects item 0, so an unexpected value in the data still gives a valid
    // selection.
    cbStan[k]->setCurrentIndex(in.State == 1 ? 1 : 0);
    cbHaracter[k]->setCurrentIndex(in.Character == 1 ? 1 : 0);
    const std::vector<std::string> items = MrzsDelayItems(in.Character, variant_);
    // Only the lengths are compared. A list of equal length leaves the present items in place and
    // just the selection is set.
    if (cbTPause[k]->count() != static_cast<int>(items.size())) {
        cbTPause[k]->clear();
        for (const std::string& item : items) cbTPause[k]->addItem(Q(item));
    }
    // Must follow the rebuild, since clear drops the selection and the index refers to the new
    // list.
    cbTPause[k]->setCurrentIndex(MrzsDelayItem(in, variant_));
    filling_ = was;
}

// The MRZS window's settings pages: "Защиты", "Автоматика", "Погрешности" and the edits of the
// configuration page; their filling from the object, the edits' validation, the switches and
// the enabling rules (the rules themselves in MrzsSettingsEdits.h).

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "graphlib/core/TextUtils.h"
#include "platform/MessageService.h"
#include "platform/qt/QtText.h"
#include "testsys/modules/mrzs/ui/FormMRZC.h"
#include "testsys/modules/mrzs/ui/MrzsGridWidget.h"
#include "testsys/shell/settings/Settings.h"
#include "testsys/testwin/GraphPreview.h"

namespace {

// Shared by the edits and the cbTust2 box: the box and the meTUst2 edit take turns in one row, and
// equal widths keep the unit label in place.
constexpr int kEditWidth = 72;

/// A row of a caption, a control and a unit, as one widget (hidden as a whole).
QWidget* Row(const QString& caption, QWidget* control, const QString& unit, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // An empty caption or unit gets no label at all, as with "K уст:", which has no unit.
    if (!caption.isEmpty()) {
        auto* c = new QLabel(caption, row);
        c->setMinimumWidth(110);
        h->addWidget(c);
    }
    // The control becomes a child of the row. HideVariantControls relies on this: it takes the
    // parent of an edit to hide the caption, the control and the unit together.
    control->setParent(row);
    h->addWidget(control);
    if (!unit.isEmpty()) h->addWidget(new QLabel(unit, row));
    h->addStretch(1);
    return row;
}

// As with Combo and Radio below, the parent owns the control.
QCheckBox* Check(const char* text, const char* name, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QComboBox* Combo(const QStringList& items, const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

QRadioButton* Radio(const char* text, const char* name, QWidget* parent) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

/// "Включено" / "Отключено" in a row of their own exclusive group.
QWidget* OnOff(QRadioButton*& on, QRadioButton*& off, const char* onName, const char* offName,
               QWidget* parent) {
    // Qt makes radio buttons exclusive among the children of one parent. The row of their own lets
    // each function's pair switch without touching another pair; the two buttons go back to the
    // caller through the references.
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    on = Radio("Включено", onName, row);
    off = Radio("Отключено", offName, row);
    h->addWidget(on);
    h->addWidget(off);
    h->addStretch(1);
    return row;
}

/// A settings page of columns side by side, pushed to the left.
QWidget* ColumnsPage(const char* name, std::initializer_list<QVBoxLayout**> columns) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* row = new QHBoxLayout(page);
    // The caller passes the addresses of its own pointers and finds a layout in each afterwards,
    // in the order from left to right. The layouts belong to the page.
    for (QVBoxLayout** column : columns) {
        *column = new QVBoxLayout;
        row->addLayout(*column);
    }
    row->addStretch(1);
    return page;
}

}  // namespace

// Creates the edit with index edit and files it in mrzsEdits, where filling, enabling and hiding
// look it up. Make each index once: a second edit would take over the slot and the first would no
// longer be filled.
QLineEdit* TFormMRZC::MrzsEdit(int edit, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(kMrzsEditNames[edit]);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(kEditWidth);
    mrzsEdits[size_t(edit)] = e;
    // editingFinished comes on Enter or on loss of focus, so a half-typed number is not checked at
    // each key.
    connect(e, &QLineEdit::editingFinished, this, [this, edit] { edMrzsExit(edit); });
    return e;
}

// ---- "Защиты" -----------------------------------------------------------------------------------

QWidget* TFormMRZC::BuildProtectPage() {
    QVBoxLayout *left = nullptr, *right = nullptr;
    QWidget* page = ColumnsPage("pageProtect", {&left, &right});

    cbEnabledMSZ = Check("МТЗ", "cbEnabledMSZ", page);
    left->addWidget(cbEnabledMSZ);
    // A stage is a group box with its switch on top. The switch goes into the member passed by
    // reference; the group and its layout are returned for the stage's own rows.
    const auto stage = [&](QCheckBox*& box, const char* text, const char* name) {
        auto* g = new QGroupBox(page);
        auto* v = new QVBoxLayout(g);
        box = Check(text, name, g);
        v->addWidget(box);
        left->addWidget(g);
        return std::pair{g, v};
    };
    auto [g1, v1] = stage(cbMSZ1, "МТЗ 1-я ступень", "cbMSZ1");
    v1->addWidget(Row("Iуст 1:", MrzsEdit(meIust1, g1), "A", g1));
    v1->addWidget(Row("Tуст 1:", MrzsEdit(meTust1, g1), "сек", g1));
    auto [g2, v2] = stage(cbMSZ2, "МТЗ 2-я ступень", "cbMSZ2");
    v2->addWidget(Row("Iуст 2:", MrzsEdit(meIust2, g2), "A", g2));
    // The second stage has two controls for one time, TUst2: this editable list and the meTUst2
    // edit. Both sit in the row below and ApplyEnabling shows one of them. The row is put together
    // by hand since Row takes a single control.
    cbTust2 = new QComboBox(g2);
    cbTust2->setObjectName("cbTust2");
    cbTust2->setEditable(true);
    for (const char* item : kMrzsTust2Items) cbTust2->addItem(item);
    cbTust2->setFixedWidth(kEditWidth);
    auto* t2 = new QWidget(g2);
    auto* t2h = new QHBoxLayout(t2);
    t2h->setContentsMargins(0, 0, 0, 0);
    auto* t2c = new QLabel("Tуст 2:", t2);
    t2c->setMinimumWidth(110);
    t2h->addWidget(t2c);
    t2h->addWidget(MrzsEdit(meTUst2, t2));
    t2h->addWidget(cbTust2);
    t2h->addWidget(new QLabel("сек", t2));
    t2h->addStretch(1);
    v2->addWidget(t2);
    // The item's index is stored as it is in TypH2, so the order matters: 1, "Зависимая", is what
    // ApplyEnabling tests to choose the time control.
    cbTypH2 = Combo({"Независимая", "Зависимая"}, "cbTypH2", g2);
    v2->addWidget(Row("Тип х-ки:", cbTypH2, "", g2));
    cbPryscorenaMSZ2_KZ = Check("Ускорение", "cbPryscorenaMSZ2_KZ", g2);
    v2->addWidget(cbPryscorenaMSZ2_KZ);
    v2->addWidget(Row(Colon("T ввода"), MrzsEdit(meTBeginPryscorenaKZ, g2), "сек", g2));
    cbPryscorenaMSZ2 = Check("Ускоренная", "cbPryscorenaMSZ2", g2);
    v2->addWidget(cbPryscorenaMSZ2);
    v2->addWidget(Row(Colon("T ускорения"), MrzsEdit(meTPryscorena, g2), "сек", g2));
    auto [g3, v3] = stage(cbMSZ3, "МТЗ 3-я ступень", "cbMSZ3");
    gbMSZ3 = g3;
    v3->addWidget(Row("Iуст 3:", MrzsEdit(meIust3, g3), "A", g3));
    v3->addWidget(Row("Tуст 3:", MrzsEdit(meTust3, g3), "сек", g3));
    left->addStretch(1);

    // Earth fault.
    auto* nzz = new QGroupBox(page);
    auto* nv = new QVBoxLayout(nzz);
    cbNZZ = Check("Защита от замыканий на землю", "cbNZZ", nzz);
    nv->addWidget(cbNZZ);
    nv->addWidget(Row("3U0 уст:", MrzsEdit(me3U0ust, nzz), "В", nzz));
    nv->addWidget(Row("3I0 уст:", MrzsEdit(me3I0ust, nzz), "мА", nzz));
    cbNZ = Check("Направленная", "cbNZ", nzz);
    nv->addWidget(cbNZ);
    nv->addWidget(Row("Туст:", MrzsEdit(meTustNZ, nzz), "сек", nzz));
    // The index is the stored value here as well: 0 "Вперед", 1 "Назад" in DirectNZZ. The relay
    // types below go into TypRele3I0 the same way, so reordering the items would change what saved
    // objects mean.
    cbDirectNZZ = Combo({"Вперед", "Назад"}, "cbDirectNZZ", nzz);
    nv->addWidget(Row(Colon("Направление"), cbDirectNZZ, "", nzz));
    cb3U0 = Check("По 3U0:", "cb3U0", nzz);
    nv->addWidget(cb3U0);
    nv->addWidget(Row("Туст:", MrzsEdit(meTust3U0, nzz), "сек", nzz));
    cb3I0 = Check("По 3I0:", "cb3I0", nzz);
    nv->addWidget(cb3I0);
    nv->addWidget(Row("Туст:", MrzsEdit(meTust3I0, nzz), "сек", nzz));
    cbTypRele3I0 = Combo({"РТЗ-51", "УСЗ-2"}, "cbTypRele3I0", nzz);
    nv->addWidget(Row("Тип реле:", cbTypRele3I0, "", nzz));
    right->addWidget(nzz);

    gbZOP = new QGroupBox(page);
    auto* zv = new QVBoxLayout(gbZOP);
    cbZOP = Check("Защита обратной последовательности", "cbZOP", gbZOP);
    zv->addWidget(cbZOP);
    zv->addWidget(OnOff(rbZOPOn, rbZOPOff, "rbZOPOn", "rbZOPOff", gbZOP));
    zv->addWidget(Row("K уст:", MrzsEdit(meKustZOP, gbZOP), "", gbZOP));
    zv->addWidget(Row("Tуст:", MrzsEdit(meTustZOP, gbZOP), "сек", gbZOP));
    right->addWidget(gbZOP);

    gbBreaker = new QGroupBox("Блок управления выключателем", page);
    auto* bv = new QVBoxLayout(gbBreaker);
    bv->addWidget(Row(Colon("Время продления блокировки включения"), MrzsEdit(meTLongQ, gbBreaker),
                      "сек", gbBreaker));
    bv->addWidget(Row(Colon("Время включения"), MrzsEdit(meTOnQ, gbBreaker), "сек", gbBreaker));
    bv->addWidget(Row(Colon("Время отключения"), MrzsEdit(meTOffQ, gbBreaker), "сек", gbBreaker));
    right->addWidget(gbBreaker);
    right->addStretch(1);

    // The switches.
    connect(cbEnabledMSZ, &QCheckBox::clicked, this, [this](bool on) {
        // filling_ is set while object values are being written into the controls; a handler that
        // ran then would write back from half-filled controls. The test of mrzs_ covers the time
        // without an object. The handlers below keep the same guard.
        if (filling_ || !mrzs_) return;
        // The object is changed first, then the stage boxes are cleared. setChecked does not emit
        // clicked, so the handlers of the boxes stay silent and the stage fields are as
        // SetMrzsEnabledMSZ left them.
        SetMrzsEnabledMSZ(*mrzs_, on);
        if (!on)
            for (QCheckBox* c : {cbMSZ1, cbMSZ2, cbMSZ3}) c->setChecked(false);
        ApplyEnabling();
        RebuildMTZCharacteristic();
    });
    // Each box is tied to its own field through a member pointer. A stage changes the curve, so
    // these handlers rebuild the characteristic besides the enabling.
    for (auto [box, field] :
         {std::pair{cbMSZ1, &TObjMRZC::MSZ1}, std::pair{cbMSZ2, &TObjMRZC::MSZ2},
          std::pair{cbMSZ3, &TObjMRZC::MSZ3}})
        connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
            if (filling_ || !mrzs_) return;
            (*mrzs_).*field = on;
            ApplyEnabling();
            RebuildMTZCharacteristic();
        });
    connect(cbTypH2, &QComboBox::activated, this, [this](int i) {
        if (filling_ || !mrzs_) return;
        mrzs_->TypH2 = i;
        ApplyEnabling();
        RebuildMTZCharacteristic();
    });
    // Choosing an item and typing a value end in the same method, which reads the text of the box
    // and not the index.
    connect(cbTust2, &QComboBox::activated, this, [this](int) { cbTust2Exit(); });
    connect(cbTust2->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbTust2Exit(); });
    // For switches that change what may be edited but not the curve: they store the state and
    // refresh the enabling without a rebuild, which would also clear the results.
    const auto flag = [this](QAbstractButton* box, bool TObjMRZC::*field) {
        connect(box, &QAbstractButton::clicked, this, [this, field, box] {
            if (filling_ || !mrzs_) return;
            (*mrzs_).*field = box->isChecked();
            ApplyEnabling();
        });
    };
    flag(cbPryscorenaMSZ2_KZ, &TObjMRZC::PryscorenaMSZ2_KZ);
    flag(cbPryscorenaMSZ2, &TObjMRZC::PryscorenaMSZ2);
    flag(cbNZ, &TObjMRZC::NZ);
    flag(cb3U0, &TObjMRZC::On3U0);
    flag(cb3I0, &TObjMRZC::On3I0);
    connect(cbNZZ, &QCheckBox::clicked, this, [this](bool on) {
        if (filling_ || !mrzs_) return;
        // SetMrzsNZZ may change the dependent switches as well, so their boxes are read back from
        // the object instead of being worked out here a second time.
        SetMrzsNZZ(*mrzs_, on);
        filling_ = true;
        cbNZ->setChecked(mrzs_->NZ);
        cb3U0->setChecked(mrzs_->On3U0);
        cb3I0->setChecked(mrzs_->On3I0);
        filling_ = false;
        ApplyEnabling();
    });
    connect(cbDirectNZZ, &QComboBox::activated, this, [this](int i) {
        if (!filling_ && mrzs_) mrzs_->DirectNZZ = i;
    });
    connect(cbTypRele3I0, &QComboBox::activated, this, [this](int i) {
        if (!filling_ && mrzs_) mrzs_->TypRele3I0 = i;
    });
    connect(cbZOP, &QCheckBox::clicked, this, [this](bool on) {
        if (filling_ || !mrzs_) return;
        SetMrzsZOP(*mrzs_, on);
        (mrzs_->ZOPOn ? rbZOPOn : rbZOPOff)->setChecked(true);
        ApplyEnabling();
    });
    // Choosing "Отключено" emits clicked from rbZOPOff, not from this button, so it has a handler
    // of its own, connected in BuildAutomaticPage.
    flag(rbZOPOn, &TObjMRZC::ZOPOn);
    return page;
}

// ---- "Автоматика" -------------------------------------------------------------------------------

QWidget* TFormMRZC::BuildAutomaticPage() {
    QVBoxLayout* left = nullptr;
    QWidget* page = ColumnsPage("pageAutomatic", {&left});
    // Makes the three "Пуск от" boxes of one function; element k of the array belongs to stage k +
    // 1.
    const auto starts = [&](std::array<QCheckBox*, 3>& boxes, const char* prefix, QWidget* g) {
        auto* s = new QGroupBox("Пуск от", g);
        auto* v = new QVBoxLayout(s);
        const char* texts[3] = {"МТЗ 1-я ступень", "МТЗ 2-я ступень", "МТЗ 3-я ступень"};
        for (int k = 0; k < 3; ++k) {
            // The object name is the prefix and the stage digit: for k = 2 and "cbPuskMSZ", '1' +
            // 2 gives "cbPuskMSZ3".
            boxes[size_t(k)] = Check(texts[k], (std::string(prefix) + char('1' + k)).c_str(), s);
            v->addWidget(boxes[size_t(k)]);
        }
        return s;
    };

    // One row of a function's group: the caption, the index for MrzsEdit and the unit.
    struct TimedRow {
        const char* caption;
        int edit;
        const char* unit;
    };
    // A function's group: its presence box, on / off, then what it has of the starts and rows.
    const auto function = [&](QGroupBox* g, QCheckBox*& box, const char* text, const char* name,
                              QRadioButton*& on, QRadioButton*& off, const char* onName,
                              const char* offName, std::array<QCheckBox*, 3>* startBoxes,
                              const char* startPrefix, std::initializer_list<TimedRow> rows) {
        auto* v = new QVBoxLayout(g);
        box = Check(text, name, g);
        v->addWidget(box);
        v->addWidget(OnOff(on, off, onName, offName, g));
        // A null startBoxes leaves the start group out; "АЧР / ЧАПВ" passes null and no rows, so
        // it has just its box and the on / off pair.
        if (startBoxes) v->addWidget(starts(*startBoxes, startPrefix, g));
        for (const TimedRow& r : rows) v->addWidget(Row(r.caption, MrzsEdit(r.edit, g), r.unit, g));
        left->addWidget(g);
    };
    function(new QGroupBox(page), cbAPV, "АПВ", "cbAPV", cbAPVOn, cbAPVOff, "cbAPVOn", "cbAPVOff",
             &cbPuskMSZ, "cbPuskMSZ",
             {{"Т цикла АПВ", meTAPV, "сек"},
              {"T блок. АПВ 1:", meTBlockAPV1, "сек"},
              {"T блок. АПВ 2:", meTBlockAPV2, "сек"}});
    // This group and gbACHR are kept in members because HideVariantControls hides them for one
    // variant. The АПВ group is shown in both and needs no member.
    gbPRVV = new QGroupBox(page);
    function(gbPRVV, cbPRVV, "УРОВ", "cbPRVV", rbPRVVOn, rbPRVVOff, "rbPRVVOn", "rbPRVVOff",
             &cbPuskPRVV, "cbPuskPRVV",
             {{"I уст:", meIustPRVV, "A"},
              {"Tуст 1:", meTust1PRVV, "сек"},
              {"Tуст 2:", meTust2PRVV, "сек"}});
    gbACHR = new QGroupBox(page);
    function(gbACHR, cbACHR_CHAPV, "АЧР / ЧАПВ", "cbACHR_CHAPV", rbACR_CHAPVOn, rbACR_CHAPVOff,
             "rbACR_CHAPVOn", "rbACR_CHAPVOff", nullptr, nullptr, {});
    left->addStretch(1);

    // The presence boxes: a cleared one switches its function off.
    const auto presence = [this](QCheckBox* box, void (*set)(TObjMRZC&, bool), bool TObjMRZC::*on,
                                 QRadioButton* rbOn, QRadioButton* rbOff) {
        // The setter runs first and the radio pair is then set from the object, so the screen
        // shows whatever the setter decided. The button that applies is checked, never the other
        // cleared: an exclusive pair clears the second by itself.
        connect(box, &QCheckBox::clicked, this, [=, this](bool checked) {
            if (filling_ || !mrzs_) return;
            set(*mrzs_, checked);
            ((*mrzs_).*on ? rbOn : rbOff)->setChecked(true);
            ApplyEnabling();
        });
        // Each button writes its fixed value. A click on "Отключено" therefore stores false
        // directly, whichever button was checked before.
        for (auto [rb, value] : {std::pair{rbOn, true}, std::pair{rbOff, false}})
            connect(rb, &QRadioButton::clicked, this, [=, this] {
                if (filling_ || !mrzs_) return;
                (*mrzs_).*on = value;
                ApplyEnabling();
            });
    };
    presence(cbAPV, SetMrzsAPV, &TObjMRZC::APVOn, cbAPVOn, cbAPVOff);
    presence(cbPRVV, SetMrzsPRVV, &TObjMRZC::PRVVOn, rbPRVVOn, rbPRVVOff);
    presence(cbACHR_CHAPV, SetMrzsACHR, &TObjMRZC::ACHR_CHAPVOn, rbACR_CHAPVOn, rbACR_CHAPVOff);
    // The ZOP box of "Защиты" uses the same handling for its radio buttons.
    connect(rbZOPOff, &QRadioButton::clicked, this, [this] {
        // rbZOPOff is created by BuildProtectPage, so that page has to be built before this one;
        // otherwise there is no button to connect.
        if (filling_ || !mrzs_) return;
        mrzs_->ZOPOn = false;
        ApplyEnabling();
    });
    // The start flags are separate fields in the object; these tables give them the stage index
    // that the check box arrays use.
    bool TObjMRZC::*const pusk[3] = {&TObjMRZC::PuskMSZ1, &TObjMRZC::PuskMSZ2, &TObjMRZC::PuskMSZ3};
    bool TObjMRZC::*const puskPRVV[3] = {&TObjMRZC::PuskPRVV1, &TObjMRZC::PuskPRVV2,
                                         &TObjMRZC::PuskPRVV3};
    // For k = 1 this ties cbPuskMSZ[1] to PuskMSZ2 and cbPuskPRVV[1] to PuskPRVV2. A start flag
    // affects no other control, so it is stored without a call of ApplyEnabling.
    for (int k = 0; k < 3; ++k) {
        for (auto [box, field] : {std::pair{cbPuskMSZ[size_t(k)], pusk[k]},
                                  std::pair{cbPuskPRVV[size_t(k)], puskPRVV[k]}})
            connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
                if (!filling_ && mrzs_) (*mrzs_).*field = on;
            });
    }
    return page;
}

// ---- "Погрешности" ------------------------------------------------------------------------------

QWidget* TFormMRZC::BuildTolerancePage() {
    QVBoxLayout *left = nullptr, *right = nullptr;
    QWidget* page = ColumnsPage("pageTolerance", {&left, &right});

    // The МТЗ: the overcurrent window's current and first-band groups, and the second band.
    auto* msz = new QGroupBox("Погрешности МТЗ", page);
    auto* mv = new QVBoxLayout(msz);
    // These three controls exist already and are moved here, so they must be created before this
    // page is built. They leave their old layout first, so that one layout at a time places them.
    for (QWidget* w : std::initializer_list<QWidget*>{cbTol, gbTolI, gbTolT})
        if (w->parentWidget() && w->parentWidget()->layout())
            w->parentWidget()->layout()->removeWidget(w);
    gbTolI->setTitle("По току");
    gbTolT->setTitle("Погрешности по времени");
    for (QWidget* w : std::initializer_list<QWidget*>{gbTolI, gbTolT, cbTol}) {
        w->setParent(msz);
        mv->addWidget(w);
    }
    if (auto* grid = qobject_cast<QGridLayout*>(gbTolT->layout())) {
        // The first band above, the second below.
        auto* first = new QLabel("<= 5 сек", gbTolT);
        auto* second = new QLabel("> 5 сек", gbTolT);
        // The widgets are collected before any is moved: removeWidget shifts the item indexes, and
        // a loop over the live grid would skip some.
        QList<QWidget*> rows;
        for (int k = 0; k < grid->count(); ++k)
            if (QWidget* w = grid->itemAt(k)->widget()) rows << w;
        for (QWidget* w : rows) {
            int r = 0, c = 0, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(w), &r, &c, &rs, &cs);
            grid->removeWidget(w);
            // Everything goes down one row to free row 0 for the caption of the first band: old
            // row 0 becomes 1, old row 1 becomes 2.
            grid->addWidget(w, r + 1, c);
        }
        grid->addWidget(first, 0, 0, 1, 3);
        // The second band takes rows 3 to 5. That fits as long as the moved content had no more
        // than two rows; a third one would land on row 3 under this label.
        grid->addWidget(second, 3, 0, 1, 3);
        grid->addWidget(new QLabel(Colon("Относительная"), gbTolT), 4, 0);
        grid->addWidget(MrzsEdit(meTolTR2, gbTolT), 4, 1);
        grid->addWidget(new QLabel("%", gbTolT), 4, 2);
        grid->addWidget(new QLabel(Colon("Абсолютная"), gbTolT), 5, 0);
        grid->addWidget(MrzsEdit(meTolTA2, gbTolT), 5, 1);
        grid->addWidget(new QLabel("сек", gbTolT), 5, 2);
    }
    left->addWidget(msz);
    left->addStretch(1);

    // A group with a relative and an absolute tolerance. A relative index of -1 leaves the first
    // row out, as for the angle, which has just a limit in degrees.
    const auto pair = [&](const char* title, int relative, int absolute, const char* unit,
                          QWidget* parent) {
        auto* g = new QGroupBox(title, parent);
        auto* v = new QVBoxLayout(g);
        if (relative >= 0) v->addWidget(Row(Colon("Относительная"), MrzsEdit(relative, g), "%", g));
        v->addWidget(Row(Colon("Абсолютная"), MrzsEdit(absolute, g), unit, g));
        return g;
    };
    auto* zz = new QGroupBox("Погрешности ЗЗ", page);
    auto* zv = new QVBoxLayout(zz);
    zv->addWidget(pair("По 3I0", meTol3I0R, meTol3I0A, "A", zz));
    zv->addWidget(pair("По 3U0", meTol3U0R, meTol3U0A, "В", zz));
    zv->addWidget(pair("По углу", -1, meTolPhi, "°", zz));
    right->addWidget(zz);

    auto* kp = new QGroupBox("Допустимые значения коэффициентов возврата", page);
    auto* kg = new QGridLayout(kp);
    const struct {
        const char* caption;
        int min, max;
    } ratios[3] = {{"МТЗ", meKpMSZmin, meKpMSZmax},
                   {"По 3I0", meKp3I0min, meKp3I0max},
                   {"По 3U0", meKp3U0min, meKp3U0max}};
    // Each ratio has two limits in one row widget that is the parent of both edits. Hiding the
    // parent of the min edit thus hides the caption, the dash and the max edit too.
    for (int k = 0; k < 3; ++k) {
        auto* row = new QWidget(kp);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* c = new QLabel(Colon(ratios[k].caption), row);
        c->setMinimumWidth(110);
        h->addWidget(c);
        h->addWidget(MrzsEdit(ratios[k].min, row));
        h->addWidget(new QLabel("—", row));
        h->addWidget(MrzsEdit(ratios[k].max, row));
        h->addStretch(1);
        kg->addWidget(row, k, 0);
    }
    kg->addWidget(Row(Colon("По углу"), MrzsEdit(meKpPhi, kp), "°", kp), 3, 0);
    right->addWidget(kp);
    right->addWidget(pair("Погрешности ЗОП", meTolZOPR, meTolZOPA, "", page));
    right->addWidget(pair("Погрешности УРОВ", meTolPRVVR, meTolPRVVA, "A", page));
    right->addStretch(1);
    return page;
}

// ---- what a variant does not have ---------------------------------------------------------------

void TFormMRZC::HideVariantControls() {
    // Shows or hides what differs between the variants. Controls are hidden, not deleted, so
    // filling and enabling can go on using them without asking for the variant. The pages must be
    // built first, as several pointers are used here unchecked.
    const bool l = variant_ == kMrzsVariant05L;
    // Gives the whole row of an edit, or null if the edit was not made. One more parentWidget()
    // from there reaches the titled group around it, as for the tolerances of 3U0.
    const auto row = [this](int edit) -> QWidget* {
        QLineEdit* e = mrzsEdits[size_t(edit)];
        return e ? e->parentWidget() : nullptr;
    };
    // The MRZS-05L has neither 3U0 nor direction nor a voltage transformer.
    for (QWidget* w : {row(me3U0ust), row(meTustNZ), row(meTust3U0), static_cast<QWidget*>(cbNZ),
                       static_cast<QWidget*>(cb3U0), cbDirectNZZ->parentWidget(),
                       static_cast<QWidget*>(gbChanal3U0), row(meTol3U0R)->parentWidget(),
                       row(meTolPhi)->parentWidget(), row(meKp3U0min), row(meKpPhi)})
        if (w) w->setVisible(!l);
    // This edit lies directly in a grid shared with other cells, so hiding its parent would hide
    // the whole grid. The edit and its caption in row 2, column 0 are hidden one by one instead.
    if (QLineEdit* tv = mrzsEdits[meTV]) {
        tv->setVisible(!l);
        if (auto* grid = qobject_cast<QGridLayout*>(tv->parentWidget()->layout()))
            if (QLayoutItem* caption = grid->itemAtPosition(2, 0))
                if (caption->widget()) caption->widget()->setVisible(!l);
    }
    // The MRZS-05M has no third stage, negative sequence, breaker failure, breaker control,
    // under-frequency reclose, relay type of 3I0 nor the tolerances of the last two.
    for (QWidget* w : {static_cast<QWidget*>(gbMSZ3), static_cast<QWidget*>(gbZOP),
                       static_cast<QWidget*>(gbBreaker), static_cast<QWidget*>(gbPRVV),
                       static_cast<QWidget*>(gbACHR), cbTypRele3I0->parentWidget(),
                       static_cast<QWidget*>(cbPuskMSZ[2]), row(meTolZOPR)->parentWidget(),
                       row(meTolPRVVR)->parentWidget()})
        if (w) w->setVisible(l);
}

// ---- filling -----------------------------------------------------------------------------------

void TFormMRZC::FillDeviceSettings() {
    // Brings all device settings from the object to the controls. Call it whenever the object was
    // replaced or changed from outside the pages, as LoadScenarioObject does after reading a file.
    if (!mrzs_) return;
    TObjMRZC& o = *mrzs_;
    FillSettings();  // the overcurrent window's own controls
    // May change the object, so it has to run before the controls are filled from it; otherwise
    // they would show the values from before.
    NormalizeMrzsSettings(o, Firmware51());
    filling_ = true;
    edNameDevice->setText(Q(o.NameDeviceText()));
    edNameFider->setText(Q(o.NameFiderText()));
    edVer->setText(Q(o.FirmwareText()));
    for (int e = 0; e < kMrzsEditCount; ++e)
        if (QLineEdit* edit = mrzsEdits[size_t(e)]) edit->setText(Q(MrzsEditText(o, e)));
    cbTypH->setCurrentIndex(o.TypH == 0 ? 0 : 1);
    // setCurrentIndex with an index outside the list would leave the box without a choice. The
    // clamp picks the nearest item, so 5 shows item 2; the object keeps its 5. The other clamps
    // below work alike.
    cbChanal3U0->setCurrentIndex(std::clamp(o.Chanal3U0, 0, 2));
    cbStopOnMinusRes->setChecked(o.StopOnMinusRes);
    cbTypKZ->setCurrentIndex(std::clamp(o.FaultType, 0, 6));

    cbEnabledMSZ->setChecked(o.EnabledMSZ);
    cbMSZ1->setChecked(o.MSZ1);
    cbMSZ2->setChecked(o.MSZ2);
    cbMSZ3->setChecked(o.MSZ3);
    // Here just 1 selects the second item and any other value the first, while TypH above treats
    // just 0 as the first. A stray 2 thus shows item 1 for TypH and item 0 for TypH2.
    cbTypH2->setCurrentIndex(o.TypH2 == 1 ? 1 : 0);
    // A negative result means that the time is not among the items of the list; it is then written
    // into the box as free text.
    const int item = MrzsTust2Item(o.TUst2);
    if (item >= 0)
        cbTust2->setCurrentIndex(item);
    else
        cbTust2->setEditText(Q(MrzsEditText(o, meTUst2)));
    cbPryscorenaMSZ2_KZ->setChecked(o.PryscorenaMSZ2_KZ);
    cbPryscorenaMSZ2->setChecked(o.PryscorenaMSZ2);

    cbAPV->setChecked(o.APV);
    (o.APVOn ? cbAPVOn : cbAPVOff)->setChecked(true);
    // The stages are separate fields, not an array, hence the chain: k = 0 reads PuskMSZ1, k = 1
    // PuskMSZ2, k = 2 PuskMSZ3.
    for (int k = 0; k < 3; ++k) {
        cbPuskMSZ[size_t(k)]->setChecked(k == 0 ? o.PuskMSZ1 : k == 1 ? o.PuskMSZ2 : o.PuskMSZ3);
        cbPuskPRVV[size_t(k)]->setChecked(k == 0   ? o.PuskPRVV1
                                          : k == 1 ? o.PuskPRVV2
                                                   : o.PuskPRVV3);
    }
    cbNZZ->setChecked(o.NZZ);
    cbNZ->setChecked(o.NZ);
    cb3U0->setChecked(o.On3U0);
    cb3I0->setChecked(o.On3I0);
    cbDirectNZZ->setCurrentIndex(o.DirectNZZ == 1 ? 1 : 0);
    cbTypRele3I0->setCurrentIndex(o.TypRele3I0 == 1 ? 1 : 0);
    cbPRVV->setChecked(o.PRVV);
    (o.PRVVOn ? rbPRVVOn : rbPRVVOff)->setChecked(true);
    cbZOP->setChecked(o.ZOP);
    (o.ZOPOn ? rbZOPOn : rbZOPOff)->setChecked(true);
    cbACHR_CHAPV->setChecked(o.ACHR_CHAPV);
    (o.ACHR_CHAPVOn ? rbACR_CHAPVOn : rbACR_CHAPVOff)->setChecked(true);

    // The tester's wiring, the types of the relay outputs, LEDs and defined functions.
    for (int i = 0; i < 8; ++i) {
        // Boxes that were not created are null and are passed over, here and in the loop over the
        // functions.
        const size_t k = size_t(i);
        if (cbBinarOut[k])
            cbBinarOut[k]->setCurrentIndex(std::clamp(o.BinarOutTester[k].BinarOut, 0, 7));
        if (cbBinarInParOut[k])
            cbBinarInParOut[k]->setCurrentIndex(
                std::clamp(o.BinarOutTester[k].BinarInParOut, 0, 7));
        if (cbBIOut[k]) cbBIOut[k]->setCurrentIndex(std::clamp(o.BIOut[k], 0, 7));
        if (cbTypBinarOut[k]) cbTypBinarOut[k]->setCurrentIndex(o.ReleOut[k].Type == 1 ? 1 : 0);
        if (cbTypLampIndicate[k])
            cbTypLampIndicate[k]->setCurrentIndex(o.LampIndicate[k].Type == 1 ? 1 : 0);
    }
    for (int n = 0; n < 5; ++n)
        if (cbTypOFunc[size_t(n)])
            cbTypOFunc[size_t(n)]->setCurrentIndex(o.OFunc[size_t(n)].Type == 1 ? 1 : 0);
    // Cleared after the last control is written. From here on a change made by the user goes into
    // the object again.
    filling_ = false;
    ApplyEnabling();
    for (TMrzsGridWidget* m : matrices)
        if (m) m->Redraw();
    FillPlanGrids();
}

// Applies the answers of MrzsEnabling to the controls and changes nothing in the object. It has to
// follow each change of a switch. The presence boxes of the functions are not touched here, so a
// function that was switched off can be switched on again.
void TFormMRZC::ApplyEnabling() {
    if (!mrzs_) return;
    const TMrzsEnabling e = MrzsEnabling(*mrzs_, Firmware51());
    const auto enable = [this](std::initializer_list<int> edits, bool on) {
        for (int k : edits)
            if (mrzsEdits[size_t(k)]) mrzsEdits[size_t(k)]->setEnabled(on);
    };
    // The stage boxes follow the main МТЗ switch, and each stage's edits follow a flag of their
    // own below.
    for (QCheckBox* c : {cbMSZ1, cbMSZ2, cbMSZ3}) c->setEnabled(e.Stages);
    enable({meIust1, meTust1}, e.Stage1);
    enable({meIust2, meTUst2}, e.Stage2);
    // The edit and the list of the second stage's time get the same state, since either of them
    // may be the visible one.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbTypH2, cbTust2, cbPryscorenaMSZ2, cbPryscorenaMSZ2_KZ})
        w->setEnabled(e.Stage2);
    enable({meTBeginPryscorenaKZ}, e.BeginPryscorenaKZ);
    enable({meTPryscorena}, e.Pryscorena);
    enable({meIust3, meTust3}, e.Stage3);
    cbNZ->setEnabled(e.Firmware51Boxes);
    cb3U0->setEnabled(e.Firmware51Boxes);
    enable({me3U0ust}, e.Firmware51Boxes);
    enable({meTustNZ}, e.NZSettings);
    cbDirectNZZ->setEnabled(e.NZSettings);
    enable({meTust3U0}, e.U0Time);
    cb3I0->setEnabled(e.I0Box);
    enable({me3I0ust}, e.I0Setting);
    enable({meTust3I0}, e.I0Time);
    cbTypRele3I0->setEnabled(e.TypRele3I0);
    // A function has two flags: one for its on / off pair and one for its starts and times. The
    // pair can so stay usable while the settings are grey. УРОВ and ЗОП below are split the same
    // way.
    cbAPVOn->setEnabled(e.APVRadio);
    cbAPVOff->setEnabled(e.APVRadio);
    for (QCheckBox* c : cbPuskMSZ) c->setEnabled(e.APVSettings);
    enable({meTAPV, meTBlockAPV1, meTBlockAPV2}, e.APVSettings);
    rbPRVVOn->setEnabled(e.PRVVRadio);
    rbPRVVOff->setEnabled(e.PRVVRadio);
    for (QCheckBox* c : cbPuskPRVV) c->setEnabled(e.PRVVSettings);
    enable({meIustPRVV, meTust1PRVV, meTust2PRVV}, e.PRVVSettings);
    rbZOPOn->setEnabled(e.ZOPRadio);
    rbZOPOff->setEnabled(e.ZOPRadio);
    enable({meKustZOP, meTustZOP}, e.ZOPSettings);
    rbACR_CHAPVOn->setEnabled(e.ACHRRadio);
    rbACR_CHAPVOff->setEnabled(e.ACHRRadio);
    // The dependent stage 2 of the MRZS-05M takes its time from the box.
    const bool box = variant_ == kMrzsVariant05M && mrzs_->TypH2 == 1;
    // Exactly one of the two time controls is visible. For the MRZS-05L the condition is false
    // whatever TypH2 is, so there it is the edit.
    cbTust2->setVisible(box);
    mrzsEdits[meTUst2]->setVisible(!box);
    // The matrices grey the rows of what is switched off.
    for (TMrzsGridWidget* m : matrices)
        if (m) m->Redraw();
}

// Call after any setting that shapes the curve has changed. The curve is computed first, then the
// test point and the results are reset, and the table, graphs and preview are drawn from the new
// state.
void TFormMRZC::RebuildMTZCharacteristic() {
    if (!mrzs_) return;
    TObjMRZC& o = *mrzs_;
    o.BuildCharacteristic();
    // The chosen test current belonged to the old curve. The object, the edit and the preview's
    // point are reset together so that they do not contradict each other.
    o.TestCurrent = 0;
    edITest->setText("0.000");
    if (Preview) Preview->ShowTestPoint = false;
    // Read after BuildCharacteristic, so that the time shown belongs to the new curve.
    edTMax->setText(Q(FormatFixed(o.MaxTime, 2)));
    // Results taken against the previous curve must not stand beside the new one, so they go
    // before the points table is filled.
    o.ClearResults(0);
    FillPointsGrid();
    BuildCharacteristicGraphs(false);
    RepaintPreview();
}

// ---- the edits
// -----------------------------------------------------------------------------------

void TFormMRZC::edMrzsExit(int edit) {
    // Common end of editing for the fields made by MrzsEdit. EditMrzsField checks the text and
    // changes the object; this method shows what it answers: the text, the messages and how much
    // has to be redrawn.
    if (filling_ || !mrzs_) return;
    QLineEdit* e = mrzsEdits[size_t(edit)];
    if (!e) return;
    // The limits depend on the object and the tester: the nominal current, and the largest
    // alternating current and voltage from DeviceRangeTable.
    TMrzsEditContext c;
    c.In = mrzs_->NominalCurrent();
    c.IMax = DeviceRangeTable.IMaxAC;
    c.UMax = DeviceRangeTable.UMaxAC;
    const TMrzsEditResult r = EditMrzsField(*mrzs_, edit, S(e->text()), c);
    // The text goes back before the messages are shown. A message that takes the focus can make
    // the edit emit editingFinished again, and that second pass then reads the answer and not the
    // refused input.
    e->setText(Q(r.Text));
    for (const std::string& m : r.Messages) ShowError(m);
    // The list box shows the same time and may become the visible control when the type of the
    // characteristic changes, so it is kept in step even while hidden.
    if (edit == meTUst2 && r.Changed) {
        const int item = MrzsTust2Item(mrzs_->TUst2);
        filling_ = true;
        if (item >= 0)
            cbTust2->setCurrentIndex(item);
        else
            cbTust2->setEditText(Q(r.Text));
        filling_ = false;
    }
    if (r.Refresh == TMrzsRefresh::Characteristic) RebuildMTZCharacteristic();
    // The lighter refresh: the table and graphs are redrawn, but the curve is not recomputed and
    // the results stay, unlike in RebuildMTZCharacteristic.
    if (r.Refresh == TMrzsRefresh::Points) {
        FillPointsGrid();
        BuildCharacteristicGraphs(false);
        RepaintPreview();
    }
}

// Counterpart of edMrzsExit for the list box. Both end in the same TUst2, but the box has its own
// index, meTust2Box, and passes a context with no limits filled in.
void TFormMRZC::cbTust2Exit() {
    if (filling_ || !mrzs_) return;
    TMrzsEditContext c;
    const TMrzsEditResult r = EditMrzsField(*mrzs_, meTust2Box, S(cbTust2->currentText()), c);
    // Writing the answer back into the box must not start this method again, so filling_ covers
    // these lines.
    filling_ = true;
    const int item = MrzsTust2Item(mrzs_->TUst2);
    if (item >= 0)
        cbTust2->setCurrentIndex(item);
    else
        cbTust2->setEditText(Q(r.Text));
    filling_ = false;
    for (const std::string& m : r.Messages) ShowError(m);
    // An unchanged time leaves here, so simply leaving the box does not clear the results through
    // the rebuild below.
    if (!r.Changed) return;
    // The hidden edit gets its text from the object, in the format of its own field, so both
    // controls agree when ApplyEnabling swaps them.
    mrzsEdits[meTUst2]->setText(Q(MrzsEditText(*mrzs_, meTUst2)));
    RebuildMTZCharacteristic();
}

// ---- the run's view: switches put back
// -----------------------------------------------------------

void TFormMRZC::ShowSwitches() {
    // Sets the switches from the object without touching the number edits, the object or the
    // curve, so the results survive. It is the narrow form of FillDeviceSettings.
    if (!mrzs_) return;
    const TObjMRZC& o = *mrzs_;
    filling_ = true;
    // A stage shows as checked only while the main МТЗ switch is on too. With MSZ1 true and
    // EnabledMSZ false the box is clear, though the object keeps MSZ1; FillDeviceSettings shows
    // the bare field.
    cbMSZ1->setChecked(o.MSZ1 && o.EnabledMSZ);
    cbMSZ2->setChecked(o.MSZ2 && o.EnabledMSZ);
    cbMSZ3->setChecked(o.MSZ3 && o.EnabledMSZ);
    cbPryscorenaMSZ2->setChecked(o.PryscorenaMSZ2);
    cbPryscorenaMSZ2_KZ->setChecked(o.PryscorenaMSZ2_KZ);
    cb3I0->setChecked(o.On3I0);
    cb3U0->setChecked(o.On3U0);
    cbPuskMSZ[0]->setChecked(o.PuskMSZ1);
    cbPuskMSZ[1]->setChecked(o.PuskMSZ2);
    cbPuskMSZ[2]->setChecked(o.PuskMSZ3);
    (o.APVOn ? cbAPVOn : cbAPVOff)->setChecked(true);
    (o.ZOPOn ? rbZOPOn : rbZOPOff)->setChecked(true);
    (o.ACHR_CHAPVOn ? rbACR_CHAPVOn : rbACR_CHAPVOff)->setChecked(true);
    (o.PRVVOn ? rbPRVVOn : rbPRVVOff)->setChecked(true);
    filling_ = false;
    // Runs after filling_ is cleared and the boxes are set, since the switches decide what may be
    // edited.
    ApplyEnabling();
    FillBinaryInputRows();
}

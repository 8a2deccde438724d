/*
 * Builds the tabbed settings dialog and runs it on a private copy of a graph configuration,
 * Config, which reaches the caller's record only when the dialog is accepted. Data goes out to the
 * controls through ShowConfig and comes back one field at a time, from click handlers and from
 * edits that are validated when editing ends. A form is used in a fixed order: construct it,
 * assign Config, call Prepare to fit the pages to the kind of display, call ShowConfig, then exec.
 * Handlers and ShowConfig share the Set... helpers, which write the field, check the matching
 * button and enable the edits that belong to it.
 */
#include "graphlib/config/ui/GraphConfigDialog.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "graphlib/core/SystemValue.h"
#include "graphlib/core/TextUtils.h"
#include "graphlib/core/ui/ValidatedEditQt.h"
#include "graphlib/drawing/GraphObject.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"

namespace {

// Lower bounds of the client area: FixSize uses the larger of these and the size the layouts ask
// for, in each dimension separately.
constexpr int kClientWidth = 473;
constexpr int kClientHeight = 483;
constexpr int kFontPixels = 11;  // the 8-point dialog font at 96 pixels per inch
constexpr int kEditWidth = 52;
constexpr int kWideEditWidth = 84;  // six decimals
// Both spellings of the extension are listed because name filters can be case-sensitive on some
// file systems.
const QString kLibraryFilter = QStringLiteral("Файл библиотеки конфигурации (*.LCG *.lcg)");

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression. The name becomes the Qt object name, by which findChild can reach the control.
template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The button is created without a parent; the layout it is later added to hands it to the group
// box or page that owns that layout, which then deletes it.
QRadioButton* Radio(const char* name, const QString& text) {
    return Named(new QRadioButton(text), name);
}
QCheckBox* Check(const char* name, const QString& text) {
    return Named(new QCheckBox(text), name);
}

QGroupBox* Group(const char* name, const QString& title) {
    return Named(new QGroupBox(title), name);
}

// The position of an item is the value the handlers receive, so the order of the items given here
// matters to the callers that store the index directly.
QComboBox* List(const char* name, const QStringList& items) {
    auto* combo = Named(new QComboBox, name);
    combo->addItems(items);
    return combo;
}

/// A row "widgets..." stretched at its end.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch(1);
    return row;
}

QLabel* Label(const QString& text) {
    return new QLabel(text);
}

/// The picture of a grid-type entry: a black line of width 1 in the style on white, 2 pixels
/// inside the left and right edges, 8 pixels below the top.
QIcon LineStyleIcon(PenStyle style, QSize size) {
    // The line runs from x = 2 to width - 3, both ends included. At the icon width of 60 that is 2
    // to 57, which leaves columns 0, 1 and 58, 59 white.
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // The order has to follow the index of PenStyleToIndex, 0 solid to 4 dash-dot-dot. An entry
    // out of place would show a picture that differs from the style stored on selection.
    static const Qt::PenStyle qtStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                            Qt::DashDotLine, Qt::DashDotDotLine};
    painter.setPen(QPen(Qt::black, 1, qtStyles[PenStyleToIndex(style)]));
    painter.drawLine(2, 8, size.width() - 3, 8);
    return QIcon(pixmap);
}

}  // namespace

// --- ColorPanel -----------------------------------------------------------------------------

ColorPanel::ColorPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(40, 18);
    // The colour is shown through the Window role of the palette, which Qt paints for a child
    // widget only when its background is filled automatically.
    setAutoFillBackground(true);
    SetColor(clBlack);
}

// Keeps the exact TColor beside the palette, so the current colour can be passed to the colour
// picker without converting it back from a QColor.
void ColorPanel::SetColor(TColor color) {
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(color));
    setPalette(p);
}

// --- Construction -----------------------------------------------------------------------------

TFormConfig::TFormConfig(QWidget* parent) : QDialog(parent) {
    // The size is set in pixels and before the pages are built; controls take this font over from
    // the dialog once they become its children, and the size hints in FixSize depend on it.
    QFont f = font();
    f.setPixelSize(kFontPixels);
    setFont(f);
    setWindowTitle("Конфигурация");

    // The order of the addTab calls fixes the page indices. Prepare hides pages through
    // pgHarmonics, pgRange and pgGeneral, so those have to change together with this order.
    pages_ = Named(new QTabWidget, "pcConfig");
    // Narrow tabs, so that all seven captions fit the width of the form.
    pages_->tabBar()->setStyleSheet("QTabBar::tab { padding: 3px 4px; }");
    pages_->addTab(BuildAxisXPage(), "Ось абсцис");
    pages_->addTab(BuildAxisYPage(), "Ось ординат");
    pages_->addTab(BuildHarmonicsPage(), "Гармоники");
    pages_->addTab(BuildRangePage(), "Диапазон");
    pages_->addTab(BuildGraphicsPage(), "Графика");
    pages_->addTab(BuildPrintPage(), "Печать");
    pages_->addTab(BuildGeneralPage(), "Общие");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pages_, 1);
    layout->addWidget(BuildButtons());

    // The colour question is held in a function object, so ColorButtonClicked does not depend on a
    // particular dialog. A cancelled QColorDialog returns an invalid colour, which becomes an
    // empty optional and means "keep the old one".
    PickColor = [this](TColor initial) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(initial), this);
        if (!c.isValid()) return std::nullopt;
        return FromQColor(c);
    };
    // One helper serves both questions and returns an empty string when the user cancels. The two
    // function objects below hold copies of it, because this local is gone once the constructor
    // returns.
    const auto askFile = [this](bool save) {
        QFileDialog dialog(this);
        dialog.setNameFilter(kLibraryFilter);
        dialog.setDefaultSuffix("LCG");
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving accepts a name that does not exist yet, while loading requires an existing file.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return dialog.selectedFiles().front().toStdString();
    };
    AskSaveFileName = [askFile] { return askFile(true); };
    AskOpenFileName = [askFile] { return askFile(false); };

    // The grid list gets its entries before the size is taken, so that its size hint already
    // counts the pictures.
    FillGridTypes();
    FixSize();
}

void TFormConfig::FixSize() {
    // Tight spacing, as on the original form.
    for (QLayout* l : findChildren<QLayout*>()) {
        // Reaches all layouts below the dialog, the outermost one included, so margins and spacing
        // set while building the pages are replaced here. A page that needs other margins has to
        // set them after this call.
        l->setContentsMargins(4, 3, 4, 3);
        l->setSpacing(4);
    }
    // A derived dialog adds groups after the base form took its size: the size hints the
    // layouts keep of every control are taken again.
    for (QWidget* w : findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
    // The client area of the form, or what the captions need in the font at hand.
    setFixedSize(sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

// Makes an edit whose text reaches Config through commit. The callback is kept in edits_ as well
// as being reachable from the signal, so that done can run it for an edit that still has the
// focus.
QLineEdit* TFormConfig::BoundEdit(const char* name, std::function<void(QLineEdit*)> commit) {
    auto* edit = Named(new QLineEdit, name);
    edit->setFixedWidth(kEditWidth);
    edits_.push_back({edit, [edit, commit] { commit(edit); }});
    // editingFinished comes on Enter and on loss of focus, not on setText, so filling the form in
    // ShowConfig does not start a validation.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CommitEdit(edit); });
    return edit;
}

// The committing_ flag stops the nested call, and closing_ stops calls that come from the focus
// changes of a dialog being closed.
void TFormConfig::CommitEdit(QLineEdit* edit) {
    // A message box of the validation takes the focus and would validate the edit again.
    if (committing_ || closing_) return;
    committing_ = true;
    // An edit that was not made by BoundEdit has no entry here, so the loop ends without doing
    // anything for it.
    for (const EditBinding& b : edits_)
        if (b.edit == edit) b.commit();
    committing_ = false;
}

// The cast gives null when nothing or another type of widget has the focus. A line edit of some
// other window passes the cast but finds no entry in edits_.
void TFormConfig::CommitFocusedEdit() {
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) CommitEdit(edit);
}

// Both accept and reject end here. On acceptance the text still being typed is committed first,
// because a button that does not take the focus would leave it unvalidated. Setting closing_
// before that would make CommitEdit return at once and lose the text; setting it after keeps a
// cancelled dialog from validating when its edit loses the focus.
void TFormConfig::done(int result) {
    if (result == QDialog::Accepted) CommitFocusedEdit();
    closing_ = true;
    QDialog::done(result);
}

QWidget* TFormConfig::BuildAxisXPage() {
    auto* page = new QWidget;
    // The callbacks below keep this reference for the life of the form. It stays valid because
    // Config is overwritten in place, by the assignment before Prepare and by LoadLibrary, and is
    // not replaced by another object.
    TConfigAxis& x = Config.AxisX;

    rbLogAxesX = Radio("rbLogAxesX", "Логарифмическая шкала");
    rbPodilAxesX = Radio("rbPodilAxesX", Colon("Количество делений"));
    rbStepAxesX = Radio("rbStepAxesX", Colon("Шаг деления"));
    // The limits 2 to 100 are those of the TickCount field. The value in force is passed in along
    // with them, and whatever the validation returns becomes the new one.
    edPodilX = BoundEdit("edPodilX", [&x](QLineEdit* e) {
        x.TickCount = ValidateIntEditRange(e, 2, 100, x.TickCount, "");
    });
    // The 4 is the same number of decimals ShowAxisX formats the step with; the two should be
    // changed together.
    edStepX = BoundEdit("edStepX",
                        [&x](QLineEdit* e) { x.TickStep = ValidateFloatEdit(e, 4, x.TickStep); });
    // The caption is chosen once, while the page is built, so DefaultRecordFormat has to be set by
    // InitConfigGraphUnit before a form is created.
    cboxRealX = Check("cboxRealX", DefaultRecordFormat == kAnalysisRecordFormat
                                       ? "Деления за реальными точками"
                                       : "Деления по реальных точках");
    // The handlers listen to clicked, which setChecked does not emit. SetTickModeX can therefore
    // check its own button without calling itself again; with toggled it would be re-entered.
    connect(rbLogAxesX, &QRadioButton::clicked, this, [this] { SetTickModeX(0); });
    connect(rbPodilAxesX, &QRadioButton::clicked, this, [this] { SetTickModeX(1); });
    connect(rbStepAxesX, &QRadioButton::clicked, this, [this] { SetTickModeX(2); });
    connect(cboxRealX, &QCheckBox::clicked, this, [this](bool on) { SetTicksAtSamples(on); });
    // Qt makes radio buttons exclude each other among children of the same parent. Placing the
    // three tick modes in the layout of one group box is what makes them a set of their own.
    auto* type = Group("gbTypeX", "Тип");
    auto* typeLayout = new QGridLayout(type);
    typeLayout->addWidget(rbLogAxesX, 0, 0, 1, 2);
    typeLayout->addWidget(rbPodilAxesX, 1, 0);
    typeLayout->addWidget(edPodilX, 1, 1);
    typeLayout->addWidget(rbStepAxesX, 2, 0);
    typeLayout->addWidget(edStepX, 2, 1);
    typeLayout->addWidget(cboxRealX, 3, 0, 1, 2);

    cbAutoPresisionX = Check("cbAutoPresisionX", "Авто");
    edPresisionX = BoundEdit("edPresisionX", [&x](QLineEdit* e) {
        x.Precision = ValidateIntEditRange(e, 0, 15, x.Precision, "");
    });
    // Switching to automatic disables the edit but leaves Precision as it is, so the earlier
    // number is back when automatic is switched off.
    connect(cbAutoPresisionX, &QCheckBox::clicked, this, [this, &x](bool on) {
        x.AutoPrecision = on;
        edPresisionX->setEnabled(!on);
    });
    auto* precision = Group("gbPresisionX", "Количество знаков после запятой");
    precision->setLayout(Row({cbAutoPresisionX, edPresisionX}));

    // The record stores an axis name as at most 10 characters, so the text is cut here;
    // "ABCDEFGHIJKL" is kept as "ABCDEFGHIJ". Config holds the name in UTF-8.
    edNameX =
        BoundEdit("edNameX", [&x](QLineEdit* e) { x.Name = e->text().left(10).toStdString(); });
    auto* name = Group("gbNameX", "Наименование");
    name->setLayout(Row({edNameX}));

    // The index is not what the record keeps: TimeUnitChanged turns 0 into a factor of 1 and 1
    // into a factor of 1000.
    cbUnitTime = List("cbUnitTime", {"сек", "мсек"});
    connect(cbUnitTime, &QComboBox::activated, this, [this](int i) { TimeUnitChanged(i); });
    gbTimeUnit = Group("gbTimeUnit", "Единицы измерения времени");
    gbTimeUnit->setLayout(Row({cbUnitTime}));

    rbViewCommon = Radio("rbViewCommon", "Общая");
    rbViewIndividual = Radio("rbViewIndividual", "Индивидуальная");
    connect(rbViewCommon, &QRadioButton::clicked, this, [this] { SetView(0); });
    connect(rbViewIndividual, &QRadioButton::clicked, this, [this] { SetView(1); });
    auto* view = Group("rgViewX", "Отображение");
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->addWidget(rbViewCommon);
    viewLayout->addWidget(rbViewIndividual);

    auto* left = new QVBoxLayout;
    left->addWidget(type);
    left->addWidget(precision);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(name);
    right->addWidget(gbTimeUnit);
    right->addWidget(view);
    right->addStretch(1);
    auto* columns = new QHBoxLayout(page);
    columns->addLayout(left);
    columns->addLayout(right);
    return page;
}

QWidget* TFormConfig::BuildAxisYPage() {
    auto* page = new QWidget;
    // Same arrangement as on the abscissa page: the callbacks hold a reference into Config and
    // rely on it being overwritten in place.
    TConfigAxis& y = Config.AxisY;

    rbLogAxesY = Radio("rbLogAxesY", "Логарифмическая шкала");
    rbPodilAxesY = Radio("rbPodilAxesY", Colon("Количество делений"));
    rbStepAxesY = Radio("rbStepAxesY", Colon("Шаг деления"));
    edPodilY = BoundEdit("edPodilY", [&y](QLineEdit* e) {
        y.TickCount = ValidateIntEditRange(e, 2, 100, y.TickCount, "");
    });
    edStepY = BoundEdit("edStepY",
                        [&y](QLineEdit* e) { y.TickStep = ValidateFloatEdit(e, 4, y.TickStep); });
    // The mode numbers 0, 1 and 2 are the stored values of TickMode and also index the button
    // array in SetTickModeY.
    connect(rbLogAxesY, &QRadioButton::clicked, this, [this] { SetTickModeY(0); });
    connect(rbPodilAxesY, &QRadioButton::clicked, this, [this] { SetTickModeY(1); });
    connect(rbStepAxesY, &QRadioButton::clicked, this, [this] { SetTickModeY(2); });
    auto* type = Group("gbTypeY", "Тип");
    auto* typeLayout = new QGridLayout(type);
    typeLayout->addWidget(rbLogAxesY, 0, 0, 1, 2);
    typeLayout->addWidget(rbPodilAxesY, 1, 0);
    typeLayout->addWidget(edPodilY, 1, 1);
    typeLayout->addWidget(rbStepAxesY, 2, 0);
    typeLayout->addWidget(edStepY, 2, 1);

    rbAutoScaleY = Radio("rbAutoScaleY", "Автомасштаб");
    rbScaleY = Radio("rbScaleY", "Масштаб:");
    rbLimitY = Radio("rbLimitY", Colon("Границы"));
    rbScaleIndividual = Radio("rbScaleIndividual", "Масштаб по подокнах");
    // This function takes the upper limit before the lower one, the reverse of
    // ValidateIntEditRange. The arguments 1000, 0 mean a scale of 0 to 1000.
    edScaleY = BoundEdit("edScaleY", [&y](QLineEdit* e) {
        y.Scale = ValidateFloatEditRange(e, 4, "", 1000, 0, y.Scale);
    });
    edMinY = BoundEdit("edMinY", [&y](QLineEdit* e) { y.Min = ValidateFloatEdit(e, 4, y.Min); });
    edMaxY = BoundEdit("edMaxY", [&y](QLineEdit* e) { y.Max = ValidateFloatEdit(e, 4, y.Max); });
    cbNullEnabled = Check("cbNullEnabled", "С учетом нуля");
    // The numbers are the stored ScaleMode values. Mode 3, each sub-window its own scale, is
    // placed last on the page but belongs to the same exclusive set, so it has to stay in this
    // group box.
    connect(rbAutoScaleY, &QRadioButton::clicked, this, [this] { SetScaleMode(0); });
    connect(rbScaleY, &QRadioButton::clicked, this, [this] { SetScaleMode(1); });
    connect(rbLimitY, &QRadioButton::clicked, this, [this] { SetScaleMode(2); });
    connect(rbScaleIndividual, &QRadioButton::clicked, this, [this] { SetScaleMode(3); });
    connect(cbNullEnabled, &QCheckBox::clicked, this, [&y](bool on) { y.IncludeZero = on; });
    auto* scale = Group("gbScaleY", "Масштаб");
    auto* scaleLayout = new QGridLayout(scale);
    scaleLayout->addWidget(rbAutoScaleY, 0, 0, 1, 3);
    scaleLayout->addWidget(rbScaleY, 1, 0);
    scaleLayout->addWidget(edScaleY, 1, 1);
    scaleLayout->addWidget(rbLimitY, 2, 0);
    scaleLayout->addWidget(Label(Colon("минимум")), 2, 1);
    scaleLayout->addWidget(edMinY, 2, 2);
    scaleLayout->addWidget(Label("максимум:"), 3, 1);
    scaleLayout->addWidget(edMaxY, 3, 2);
    scaleLayout->addWidget(cbNullEnabled, 4, 0, 1, 3);
    scaleLayout->addWidget(rbScaleIndividual, 5, 0, 1, 3);

    cbAutoPresisionY = Check("cbAutoPresisionY", "Авто");
    edPresisionY = BoundEdit("edPresisionY", [&y](QLineEdit* e) {
        y.Precision = ValidateIntEditRange(e, 0, 15, y.Precision, "");
    });
    connect(cbAutoPresisionY, &QCheckBox::clicked, this, [this, &y](bool on) {
        y.AutoPrecision = on;
        edPresisionY->setEnabled(!on);
    });
    auto* precision = Group("gbPresisionY", "Количество знаков после запятой");
    precision->setLayout(Row({cbAutoPresisionY, edPresisionY}));

    edNameY =
        BoundEdit("edNameY", [&y](QLineEdit* e) { y.Name = e->text().left(10).toStdString(); });
    auto* name = Group("gbNameY", "Наименование");
    name->setLayout(Row({edNameY}));

    rbAutoHeight = Radio("rbAutoHeight", "Автоопределение");
    rbHeight = Radio("rbHeight", Colon("Высота"));
    rbHeightIndividual = Radio("rbHeightIndividual", "Высота по подокнах");
    // The lower limit is read from Config when the edit is committed, not when the page is built,
    // so a library loaded in the meantime brings its own MinWindowHeight into force.
    edHeight = BoundEdit("edHeight", [this](QLineEdit* e) {
        Config.WindowHeight =
            ValidateIntEditRange(e, Config.MinWindowHeight, 1000, Config.WindowHeight, "");
    });
    connect(rbAutoHeight, &QRadioButton::clicked, this, [this] { SetHeightMode(0); });
    connect(rbHeight, &QRadioButton::clicked, this, [this] { SetHeightMode(1); });
    connect(rbHeightIndividual, &QRadioButton::clicked, this, [this] { SetHeightMode(2); });
    gbHeightWindow = Group("gbHeightWindow", "Высота подокон");
    auto* heightLayout = new QGridLayout(gbHeightWindow);
    heightLayout->addWidget(rbAutoHeight, 0, 0, 1, 2);
    heightLayout->addWidget(rbHeight, 1, 0);
    heightLayout->addWidget(edHeight, 1, 1);
    heightLayout->addWidget(rbHeightIndividual, 2, 0, 1, 2);

    // For both lists the index goes into the record unchanged: 0 milli, 1 base unit, 2 kilo, 3 ADC
    // codes. Reordering the items would change the meaning of saved files.
    cbUnitU = List("cbUnitU", {"мВ", "В", "кВ", "ДАЦП"});
    cbUnitI = List("cbUnitI", {"мА", "А", "кА", "ДАЦП"});
    connect(cbUnitU, &QComboBox::activated, this, [this](int i) { Config.UnitU = i; });
    connect(cbUnitI, &QComboBox::activated, this, [this](int i) { Config.UnitI = i; });
    gbUnits = Group("gbUnits", "Единицы измерений");
    gbUnits->setLayout(Row({Label("U:"), cbUnitU, Label("I:"), cbUnitI}));

    auto* grid = new QGridLayout(page);
    grid->addWidget(type, 0, 0);
    // The scale group spans two rows, beside the tick type and the precision; the height group
    // does the same beside the name and the units.
    grid->addWidget(scale, 0, 1, 2, 1);
    grid->addWidget(precision, 1, 0);
    grid->addWidget(name, 2, 0);
    grid->addWidget(gbHeightWindow, 2, 1, 2, 1);
    grid->addWidget(gbUnits, 3, 0);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* TFormConfig::BuildHarmonicsPage() {
    auto* page = new QWidget;
    // Two decimals, limits 0 to 1000 Hz with the upper one first, as with the scale of the
    // ordinate.
    edFrequency = BoundEdit("edFrequency", [this](QLineEdit* e) {
        Config.MainFrequency = ValidateFloatEditRange(e, 2, "", 1000, 0, Config.MainFrequency);
    });
    edHarmonics = BoundEdit("edHarmonics", [this](QLineEdit* e) {
        Config.HarmonicCount = ValidateIntEditRange(e, 1, 1000, Config.HarmonicCount, "");
    });
    auto* grid = new QGridLayout(page);
    grid->addWidget(Label(Colon("Основная частота")), 0, 0);
    grid->addWidget(edFrequency, 0, 1);
    grid->addWidget(Label("Гц"), 0, 2);
    grid->addWidget(Label(Colon("Количество гармоник")), 1, 0);
    grid->addWidget(edHarmonics, 1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TFormConfig::BuildRangePage() {
    auto* page = new QWidget;
    // Times are in seconds with six decimals, down to a microsecond, whatever unit the abscissa is
    // labelled in. When both ends are 0 the whole record is meant.
    edTimeStart = BoundEdit("edTimeStart", [this](QLineEdit* e) {
        Config.RangeStart = ValidateFloatEdit(e, 6, Config.RangeStart);
    });
    edTimeEnd = BoundEdit("edTimeEnd", [this](QLineEdit* e) {
        Config.RangeEnd = ValidateFloatEdit(e, 6, Config.RangeEnd);
    });
    edTimePoints = BoundEdit("edTimePoints", [this](QLineEdit* e) {
        Config.HodographTimePoints =
            ValidateIntEditRange(e, 0, 1000, Config.HodographTimePoints, "");
    });
    // Replaces the narrower width BoundEdit has just set, to make room for the six decimals.
    edTimeStart->setFixedWidth(kWideEditWidth);
    edTimeEnd->setFixedWidth(kWideEditWidth);
    cbVisible3 = Check("cbVisible3", "Отображение точек времени");
    connect(cbVisible3, &QCheckBox::clicked, this,
            [this](bool on) { Config.ShowHodographTimePoints = on; });

    auto* hodograph = Group("gbHodograph", "Третья координата годографа");
    auto* hodographLayout = new QGridLayout(hodograph);
    hodographLayout->addWidget(Label(Colon("Количество точек времени")), 0, 0);
    hodographLayout->addWidget(edTimePoints, 0, 1);
    hodographLayout->addWidget(cbVisible3, 1, 0, 1, 2);
    hodographLayout->setColumnStretch(2, 1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(Label(Colon("Начальное время")), 0, 0);
    grid->addWidget(edTimeStart, 0, 1);
    grid->addWidget(Label("сек"), 0, 2);
    grid->addWidget(Label(Colon("Конечное время")), 1, 0);
    grid->addWidget(edTimeEnd, 1, 1);
    grid->addWidget(Label("сек"), 1, 2);
    grid->addWidget(hodograph, 2, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QToolButton* TFormConfig::AddColorRow(QGridLayout* grid, int row, int column,
                                      const QString& caption, const QString& name,
                                      ColorPanel** panel) {
    // Fills three grid columns from the given one: caption, colour panel, button. The panel goes
    // out through the pointer argument and the button is the result; the caller has to store both
    // where PanelOf and FieldOf look for them.
    auto* label = new QLabel(caption);
    *panel = new ColorPanel;
    (*panel)->setObjectName("pn" + name);
    auto* button = new QToolButton;
    button->setText("...");
    button->setObjectName("bt" + name);
    // The handler receives the button alone and looks up the panel and the field at the time of
    // the click, when the caller has long stored the pointers.
    connect(button, &QToolButton::clicked, this, [this, button] { ColorButtonClicked(button); });
    grid->addWidget(label, row, column);
    grid->addWidget(*panel, row, column + 1);
    grid->addWidget(button, row, column + 2);
    // The background row is the one whose caption is kept in a member; the name passed by the
    // caller decides this.
    if (name == "Fon") lbFon = Named(label, "lbFon");
    return button;
}

QWidget* TFormConfig::BuildGraphicsPage() {
    auto* page = new QWidget;
    graphicsPage_ = new QVBoxLayout(page);

    auto* field = Group("gbField", "Поле отображения");
    auto* fieldGrid = new QGridLayout(field);
    btFon = AddColorRow(fieldGrid, 0, 0, "Фон:", "Fon", &pnFon);
    btAxes = AddColorRow(fieldGrid, 1, 0, Colon("Оси"), "Axes", &pnAxes);
    btText = AddColorRow(fieldGrid, 2, 0, "Надписи:", "Text", &pnText);
    fieldGrid->setColumnStretch(3, 1);

    auto* grid = Group("gbGrid", "Сетка");
    auto* gridLayout = new QGridLayout(grid);
    chboxVisibleGrid = Check("chboxVisibleGrid", "Отображение");
    connect(chboxVisibleGrid, &QCheckBox::clicked, this,
            [this](bool on) { GridVisibleClicked(on); });
    gridLayout->addWidget(chboxVisibleGrid, 0, 0, 1, 3);
    btColorGrid = AddColorRow(gridLayout, 1, 0, Colon("Цвет"), "ColorGrid", &pnColorGrid);
    cboxTypGrid = Named(new QComboBox, "cboxTypGrid");
    // LineStyleIcon draws at this size through FillGridTypes, so it has to be set before the list
    // is filled.
    cboxTypGrid->setIconSize(QSize(60, 16));
    connect(cboxTypGrid, &QComboBox::activated, this, [this](int i) { GridTypeChanged(i); });
    gridLayout->addWidget(Label("Тип:"), 2, 0);
    gridLayout->addWidget(cboxTypGrid, 2, 1, 1, 2);
    gridLayout->setColumnStretch(3, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(field);
    top->addWidget(grid);
    graphicsPage_->addLayout(top);

    gbPalette = Group("gbPalette", "Цвет");
    auto* paletteGrid = new QGridLayout(gbPalette);
    // Sixteen colours in four blocks of four rows, each block three grid columns wide. For k = 5
    // the row is 1, the column 3 and the caption "6", with the objects named pnColor6 and
    // btColor6.
    for (int k = 0; k < 16; ++k) {
        ColorPanel* panel = nullptr;
        // Button and panel are appended in the same pass, so one index k stands for the same
        // channel in btColors_, pnColors_ and Config.ChannelColors. The lookups and ShowConfig
        // depend on that.
        btColors_.push_back(AddColorRow(paletteGrid, k % 4, 3 * (k / 4), QString::number(k + 1),
                                        "Color" + QString::number(k + 1), &panel));
        pnColors_.push_back(panel);
    }
    graphicsPage_->addWidget(gbPalette);
    graphicsPage_->addStretch(1);
    return page;
}

QWidget* TFormConfig::BuildPrintPage() {
    auto* page = new QWidget;
    cbMonoPrint = Check("cbMonoPrint", "Черно-белая печать");
    // The check box asks for black and white while the record stores the opposite, ColorPrint, so
    // the value is inverted here and again in ShowConfig.
    connect(cbMonoPrint, &QCheckBox::clicked, this, [this](bool on) { Config.ColorPrint = !on; });
    // Shown for its caption only: the printer line width is PrintLineWidth of the record.
    edLineWidth = Named(new QLineEdit("1"), "edLineWidth");
    edLineWidth->setFixedWidth(kEditWidth);
    auto* grid = new QGridLayout(page);
    grid->addWidget(cbMonoPrint, 0, 0, 1, 2);
    grid->addWidget(Label(Colon("Толщина линий графиков")), 1, 0);
    grid->addWidget(edLineWidth, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TFormConfig::BuildGeneralPage() {
    auto* page = new QWidget;
    lbTolADC = Named(Label(Colon("Погрешность по току для Z=U/I")), "lbTolADC");
    edTolADC = BoundEdit("edTolADC", [this](QLineEdit* e) {
        Config.CurrentTolerance = ValidateFloatEdit(e, 6, Config.CurrentTolerance);
    });
    edTolADC->setFixedWidth(kWideEditWidth);
    lbPImax = Named(Label("% Imax"), "lbPImax");
    cboxFormat = Named(new QComboBox, "cboxFormat");
    // Filled here so that the list has its entries when the constructor measures the form; Prepare
    // fills it again.
    FillFormats();
    connect(cboxFormat, &QComboBox::activated, this, [this](int i) { FormatChanged(i); });

    rgDos = Radio("rgDos", "DOS");
    rgWin = Radio("rgWin", "WINDOWS");
    connect(rgDos, &QRadioButton::clicked, this, [this] { Config.ComtradeCharset = 0; });
    connect(rgWin, &QRadioButton::clicked, this, [this] { Config.ComtradeCharset = 1; });
    auto* charset = Group("gbComtrade", "Символы Comtrade");
    charset->setLayout(Row({rgDos, rgWin}));

    cbSpline = Check("cbSpline", "Использование");
    connect(cbSpline, &QCheckBox::clicked, this, [this](bool on) { Config.SplineOn = on; });
    edSpline = BoundEdit("edSpline", [this](QLineEdit* e) {
        Config.SplineDivision = ValidateIntEditRange(e, 1, 100, Config.SplineDivision, "");
    });
    gbSpline = Group("gbSpline", "Апроксимация кубическим сплайном");
    auto* splineLayout = new QGridLayout(gbSpline);
    splineLayout->addWidget(cbSpline, 0, 0, 1, 2);
    splineLayout->addWidget(Label(Colon("Дискретность деления")), 1, 0);
    splineLayout->addWidget(edSpline, 1, 1);
    splineLayout->setColumnStretch(2, 1);

    cbCorectNull = Check("cbCorectNull", "Дрейф нуля");
    // Kind is read at the moment of the click, since Prepare sets it after the pages exist.
    // ShowConfig shows this box for the same two kinds; both conditions should be changed
    // together.
    connect(cbCorectNull, &QCheckBox::clicked, this, [this](bool on) {
        if (Kind == 0 || Kind == 1) Config.ZeroDrift = on;
    });

    cbFiltr = Check("cbFiltr", "Использование");
    connect(cbFiltr, &QCheckBox::clicked, this, [this](bool on) { Config.FilterOn = on; });
    edFilterOrder = BoundEdit("edFilterOrder", [this](QLineEdit* e) {
        Config.FilterOrder = ValidateIntEditRange(e, 1, 10, Config.FilterOrder, "");
    });
    // The limits 1 to 7 here and 1 to 10 for the order match the ranges given for the fields of
    // the record.
    edFilterLevel = BoundEdit("edFilterLevel", [this](QLineEdit* e) {
        Config.FilterLevel = ValidateIntEditRange(e, 1, 7, Config.FilterLevel, "");
    });
    gbFilter = Group("gbFilter", "Цифровой фильтр");
    auto* filterLayout = new QGridLayout(gbFilter);
    filterLayout->addWidget(cbFiltr, 0, 0, 1, 2);
    filterLayout->addWidget(Label(Colon("Порядок фильтра")), 1, 0);
    filterLayout->addWidget(edFilterOrder, 1, 1);
    filterLayout->addWidget(Label(Colon("Порядок разложения")), 2, 0);
    filterLayout->addWidget(edFilterLevel, 2, 1);
    filterLayout->setColumnStretch(2, 1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(lbTolADC, 0, 0);
    grid->addLayout(Row({edTolADC, lbPImax}), 0, 1);
    grid->addWidget(Label(Colon("Формат данных (по умолчанию)")), 1, 0);
    grid->addWidget(cboxFormat, 1, 1);
    grid->addWidget(charset, 2, 0, 1, 2);
    grid->addWidget(gbSpline, 3, 0, 1, 2);
    grid->addWidget(cbCorectNull, 4, 0, 1, 2);
    grid->addWidget(gbFilter, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* TFormConfig::BuildButtons() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    btSave = Named(new QPushButton("Сохранить..."), "btSave");
    btLoad = Named(new QPushButton("Загрузить..."), "btLoad");
    auto* ok = Named(new QPushButton("Ok"), "btOk");
    auto* cancel = Named(new QPushButton("Отменить"), "btCancel");
    // Enter validates the edit it is pressed in and never closes the dialog.
    for (QPushButton* b : {btSave, btLoad, ok, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btSave, &QPushButton::clicked, this, [this] { SaveLibrary(); });
    connect(btLoad, &QPushButton::clicked, this, [this] { LoadLibrary(); });
    // accept and reject both lead to done, which commits the focused edit and switches off further
    // validation.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(btSave);
    row->addWidget(btLoad);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // The library buttons start hidden; Prepare shows them for kind 0.
    btSave->hide();
    btLoad->hide();
    return box;
}

// --- Opening ----------------------------------------------------------------------------------

void TFormConfig::FillFormats() {
    // Called from the constructor and again from Prepare, so the old entries are removed first;
    // otherwise the list would double.
    cboxFormat->clear();
    for (int32_t i = 0; i < 5; ++i) cboxFormat->addItem(Q(GetRecordFormatLabel(i)));
    // This entry has to stay the last: ShowConfig and FormatChanged recognise it by the index
    // count() - 1. With the five formats before it, that is 5.
    cboxFormat->addItem("Все форматы (*.*)");
}

void TFormConfig::Prepare(int sourceFormat, int kind, bool local) {
    FillFormats();
    // Has to be set before ShowConfig, which uses it to decide on the zero-drift box and on the
    // restrictions of kind 2.
    Kind = kind;

    // The unit group starts out shown for source format 2. Kind 0 then turns it on for any format,
    // and a local dialog turns it off last: format 2 with kind 0 and local set ends up hidden.
    bool units = sourceFormat == 2;
    const auto hideCommonPages = [this] {
        // Hiding keeps the indices of the remaining tabs, and the controls on the hidden pages
        // still exist, so ShowConfig can fill them as usual.
        for (int page : {pgHarmonics, pgRange, pgGeneral}) pages_->setTabVisible(page, false);
    };
    switch (kind) {
        case 0:
            btSave->show();
            btLoad->show();
            units = true;
            break;
        case 1:
            hideCommonPages();
            gbPalette->hide();
            break;
        case 2:
        case 3:
            hideCommonPages();
            gbTimeUnit->hide();
            gbPalette->hide();
            break;
        default:
            break;
    }
    if (local) {
        setWindowTitle("Локальная конфигурация");
        units = false;
    } else {
        setWindowTitle("Конфигурация");
        // Per-sub-window scale and height can be picked in a local dialog alone. A record that
        // already has ScaleMode 3 or HeightMode 2 still shows it, because setChecked works on a
        // disabled button.
        rbScaleIndividual->setEnabled(false);
        rbHeightIndividual->setEnabled(false);
    }
    gbUnits->setVisible(units);
    ApplyKindRestrictions();
}

void TFormConfig::ApplyKindRestrictions() {
    // Disables controls and does not enable them again, so it can be repeated after any step that
    // may have enabled one of them.
    if (Kind != 2) return;
    // A harmonic-analysis display: only the division step of the abscissa applies.
    for (QWidget* w :
         std::initializer_list<QWidget*>{rbLogAxesX, rbPodilAxesX, edPodilX, cbAutoPresisionX,
                                         edPresisionX, cboxRealX, cboxFormat})
        w->setEnabled(false);
    // This edit depends on the tick mode, which is why ExecuteGraphConfigDialog assigns Config
    // before it calls Prepare.
    edStepX->setEnabled(Config.AxisX.TickMode == 2);
}

// --- Showing the values ---------------------------------------------------------------------

void TFormConfig::ShowConfig() {
    // Filling the controls raises none of the signals the handlers listen to: setText does not
    // emit editingFinished, setChecked does not emit clicked and setCurrentIndex does not emit
    // activated. The Set... helpers do write to Config, mostly the value just read from it.
    ShowAxisX();
    ShowAxisY();

    SetHeightMode(Config.HeightMode);
    edHeight->setText(QString::number(Config.WindowHeight));

    edFrequency->setText(Q(FormatFixed(Config.MainFrequency, 2)));
    edHarmonics->setText(QString::number(Config.HarmonicCount));
    edTimeStart->setText(Q(FormatFixed(Config.RangeStart, 6)));
    edTimeEnd->setText(Q(FormatFixed(Config.RangeEnd, 6)));
    edTimePoints->setText(QString::number(Config.HodographTimePoints));
    cbVisible3->setChecked(Config.ShowHodographTimePoints);
    edTolADC->setText(Q(FormatFixed(Config.CurrentTolerance, 6)));

    // Only a factor of exactly 1 is shown as seconds; every other value appears as milliseconds.
    cbUnitTime->setCurrentIndex(Config.AxisX.UnitFactor == 1 ? 0 : 1);
    // A unit outside 0 to 3 would leave the list without a selection, so it is shown as the
    // nearest entry. The clamped index is not written back to Config.
    cbUnitI->setCurrentIndex(std::clamp(Config.UnitI, 0, 3));
    cbUnitU->setCurrentIndex(std::clamp(Config.UnitU, 0, 3));

    cbMonoPrint->setChecked(!Config.ColorPrint);
    (Config.ComtradeCharset != 0 ? rgWin : rgDos)->setChecked(true);

    if (Config.AllFormats) {
        cboxFormat->setCurrentIndex(cboxFormat->count() - 1);
    } else {
        // The entry is found by its label, not by the number. A format with no label, or one
        // missing from the list, leaves the present selection alone.
        const int i = cboxFormat->findText(Q(GetRecordFormatLabel(Config.RecordFormat)));
        if (i >= 0 && !GetRecordFormatLabel(Config.RecordFormat).empty())
            cboxFormat->setCurrentIndex(i);
    }

    cbSpline->setChecked(Config.SplineOn);
    edSpline->setText(QString::number(Config.SplineDivision));
    cbCorectNull->setVisible(Kind == 0 || Kind == 1);
    cbCorectNull->setChecked(Config.ZeroDrift);
    cbFiltr->setChecked(Config.FilterOn);
    edFilterOrder->setText(QString::number(Config.FilterOrder));
    edFilterLevel->setText(QString::number(Config.FilterLevel));

    pnFon->SetColor(Config.BackgroundColor);
    pnAxes->SetColor(Config.AxesColor);
    pnText->SetColor(Config.TextColor);
    pnColorGrid->SetColor(Config.GridColor);
    // The panels were made sixteen in number, the same as the size of ChannelColors, so k stays
    // inside the array.
    for (size_t k = 0; k < pnColors_.size(); ++k) pnColors_[k]->SetColor(Config.ChannelColors[k]);
    chboxVisibleGrid->setChecked(Config.GridVisible);

    // Clearing the list drops its selection, so the entries have to be rebuilt before the index is
    // set.
    FillGridTypes();
    cboxTypGrid->setCurrentIndex(PenStyleToIndex(Config.GridStyle));
    // Comes last because the steps above enable controls by their own rules. ShowAxisX, for one,
    // enables the precision edit when automatic precision is off, and kind 2 has to disable it
    // again.
    ApplyKindRestrictions();
}

void TFormConfig::ShowAxisX() {
    const TConfigAxis& x = Config.AxisX;
    edNameX->setText(Q(x.Name));
    edPodilX->setEnabled(false);
    edStepX->setEnabled(false);
    cboxRealX->setChecked(x.TicksAtSamples);
    // With divisions at the sample points this call sets the tick mode to 1 in Config, so a record
    // stored with mode 2 shows and keeps mode 1. The stored mode is used when the option is off.
    SetTicksAtSamples(x.TicksAtSamples);
    if (!x.TicksAtSamples) SetTickModeX(x.TickMode);
    edPodilX->setText(QString::number(x.TickCount));
    edStepX->setText(Q(FormatFixed(x.TickStep, 4)));
    cbAutoPresisionX->setChecked(x.AutoPrecision);
    edPresisionX->setEnabled(!x.AutoPrecision);
    edPresisionX->setText(QString::number(x.Precision));
    SetView(x.View);
}

void TFormConfig::ShowAxisY() {
    const TConfigAxis& y = Config.AxisY;
    edNameY->setText(Q(y.Name));
    // The helper is called with the value already in Config, for its effect on the buttons and
    // edits; the texts are filled in whether their edits are enabled or not.
    SetTickModeY(y.TickMode);
    edPodilY->setText(QString::number(y.TickCount));
    edStepY->setText(Q(FormatFixed(y.TickStep, 4)));
    cbAutoPresisionY->setChecked(y.AutoPrecision);
    edPresisionY->setEnabled(!y.AutoPrecision);
    edPresisionY->setText(QString::number(y.Precision));
    SetScaleMode(y.ScaleMode);
    edScaleY->setText(Q(FormatFixed(y.Scale, 4)));
    edMinY->setText(Q(FormatFixed(y.Min, 4)));
    edMaxY->setText(Q(FormatFixed(y.Max, 4)));
    cbNullEnabled->setChecked(y.IncludeZero);
}

void TFormConfig::FillGridTypes() {
    cboxTypGrid->clear();
    // The entries have a picture and no text. Entry i shows the style IndexToPenStyle(i), which is
    // also how GridTypeChanged reads the chosen index.
    for (int i = 0; i < 5; ++i)
        cboxTypGrid->addItem(LineStyleIcon(IndexToPenStyle(i), cboxTypGrid->iconSize()), "");
}

// --- Handlers ---------------------------------------------------------------------------------

void TFormConfig::SetTickModeX(int mode) {
    // Used both for clicks and for showing a record. The mode is stored as given; one outside 0 to
    // 2 checks no button and leaves both edits disabled.
    Config.AxisX.TickMode = mode;
    QRadioButton* radios[] = {rbLogAxesX, rbPodilAxesX, rbStepAxesX};
    if (mode >= 0 && mode <= 2) radios[mode]->setChecked(true);
    edPodilX->setEnabled(mode == 1);
    edStepX->setEnabled(mode == 2);
}

void TFormConfig::SetTicksAtSamples(bool on) {
    Config.AxisX.TicksAtSamples = on;
    // Divisions at the sample points go with the division-count mode, so mode 1 is set and the
    // other two buttons are locked. Switching the option off unlocks them but stays in mode 1
    // until the user picks another.
    if (on) {
        SetTickModeX(1);
        rbLogAxesX->setEnabled(false);
        rbStepAxesX->setEnabled(false);
        edStepX->setEnabled(false);
    } else {
        rbLogAxesX->setEnabled(true);
        rbStepAxesX->setEnabled(true);
    }
    // The branch above may have enabled the logarithmic button, which kind 2 keeps disabled.
    ApplyKindRestrictions();
}

void TFormConfig::SetTickModeY(int mode) {
    Config.AxisY.TickMode = mode;
    QRadioButton* radios[] = {rbLogAxesY, rbPodilAxesY, rbStepAxesY};
    // The range test keeps a mode from outside the list from indexing past the three buttons.
    if (mode >= 0 && mode <= 2) radios[mode]->setChecked(true);
    edPodilY->setEnabled(mode == 1);
    edStepY->setEnabled(mode == 2);
}

void TFormConfig::SetScaleMode(int mode) {
    Config.AxisY.ScaleMode = mode;
    QRadioButton* radios[] = {rbAutoScaleY, rbScaleY, rbLimitY, rbScaleIndividual};
    if (mode >= 0 && mode <= 3) radios[mode]->setChecked(true);
    // Modes 0 and 3 need no number, so all three edits are disabled then; mode 1 enables the scale
    // and mode 2 both limits. The disabled values stay in Config.
    edScaleY->setEnabled(mode == 1);
    edMinY->setEnabled(mode == 2);
    edMaxY->setEnabled(mode == 2);
}

void TFormConfig::SetHeightMode(int mode) {
    Config.HeightMode = mode;
    QRadioButton* radios[] = {rbAutoHeight, rbHeight, rbHeightIndividual};
    if (mode >= 0 && mode <= 2) radios[mode]->setChecked(true);
    // The common height applies in mode 1 alone; in the other modes WindowHeight keeps its value
    // but cannot be edited.
    edHeight->setEnabled(mode == 1);
}

void TFormConfig::SetView(int view) {
    Config.AxisX.View = view;
    (view == 1 ? rbViewIndividual : rbViewCommon)->setChecked(true);
    // The strip under each sub-window follows from the view: 30 pixels when each carries its own
    // axis, 13 otherwise. As ShowAxisX calls this too, merely opening the dialog sets
    // WindowAxisBand to one of the two.
    Config.WindowAxisBand = view == 1 ? 30 : 13;
}

void TFormConfig::TimeUnitChanged(int index) {
    const bool ms = index == 1;
    Config.AxisX.UnitFactor = ms ? 1000 : 1;
    // For kinds 0 and 1 the axis name follows the unit and replaces whatever name was there; for
    // the others the text of the edit is kept.
    if (Kind == 0 || Kind == 1) edNameX->setText(ms ? "мс" : "с");  // the Cyrillic letter
    // setText does not trigger the commit of the edit, so the name has to be stored here or Config
    // would keep the old one.
    Config.AxisX.Name = edNameX->text().left(10).toStdString();
}

void TFormConfig::FormatChanged(int index) {
    // The last entry sets the flag and leaves RecordFormat as it was, so the earlier format is
    // still in the record.
    if (index == cboxFormat->count() - 1) {
        Config.AllFormats = true;
        return;
    }
    // The number is looked up from the text of the entry, the reverse of the label search in
    // ShowConfig.
    Config.RecordFormat = GetRecordFormatIndex(cboxFormat->itemText(index).toStdString());
    Config.AllFormats = false;
}

ColorPanel* TFormConfig::PanelOf(QAbstractButton* button) const {
    // Maps a "..." button to the panel beside it. FieldOf maps the same buttons to fields of
    // Config, so a new colour row needs a branch in both; ColorButtonClicked ignores a button that
    // is missing from either.
    if (button == btFon) return pnFon;
    if (button == btAxes) return pnAxes;
    if (button == btText) return pnText;
    if (button == btColorGrid) return pnColorGrid;
    for (size_t k = 0; k < btColors_.size(); ++k)
        if (button == btColors_[k]) return pnColors_[k];
    return nullptr;
}

TColor* TFormConfig::FieldOf(QAbstractButton* button) {
    if (button == btFon) return &Config.BackgroundColor;
    if (button == btAxes) return &Config.AxesColor;
    if (button == btText) return &Config.TextColor;
    if (button == btColorGrid) return &Config.GridColor;
    // Returns the address of an element inside Config, so a write through it changes the working
    // copy at once.
    for (size_t k = 0; k < btColors_.size(); ++k)
        if (button == btColors_[k]) return &Config.ChannelColors[k];
    return nullptr;
}

void TFormConfig::ColorButtonClicked(QAbstractButton* button) {
    ColorPanel* panel = PanelOf(button);
    TColor* field = FieldOf(button);
    if (!panel || !field) return;
    const auto chosen = PickColor(panel->Color());
    // A cancelled picker leaves both the panel and the field unchanged.
    if (!chosen) return;
    panel->SetColor(*chosen);
    *field = *chosen;
    // The contrast colour depends on the background: 0x00404040 on white, 0x00E0E0E0 on any other.
    // A text colour equal to the new background is dealt with later, on acceptance.
    if (button == btFon) ApplyContrastColor(Config);
}

void TFormConfig::GridVisibleClicked(bool on) {
    Config.GridVisible = on;
}

void TFormConfig::GridTypeChanged(int index) {
    Config.GridStyle = IndexToPenStyle(index);
}

void TFormConfig::SaveLibrary() {
    const std::string name = AskSaveFileName();
    if (name.empty()) return;
    // A name with no extension gets one, so "setup" becomes "setup.LCG" while "setup.lcg" stays as
    // typed. The result is not examined because a failed write has already shown its own message.
    SaveConfigGraphLibrary(ExtractFileExt(name).empty() ? name + ".LCG" : name, Config);
}

void TFormConfig::LoadLibrary() {
    const std::string name = AskOpenFileName();
    if (name.empty()) return;
    try {
        // Reads into the working copy, so cancelling the dialog afterwards still discards the
        // loaded settings. A missing file or one with another header puts the defaults there
        // without a message.
        LoadConfigGraphLibrary(name, Config);
    } catch (const FileOpenError&) {
        // A short file is reported by the load itself; this message covers a file that exists but
        // cannot be opened. The controls are left as they were.
        ShowError(FileErrorText(kConfigReadError, name));
        return;
    }
    // Needed after defaults as well as after a good read, since the load changes Config and not
    // the controls.
    ShowConfig();
}

// --- The dialog function ------------------------------------------------------------------------

int ExecuteGraphConfigDialog(TConfigGraph& config, int sourceFormat, int kind, bool local,
                             QWidget* parent) {
    // Without a parent the active window is used, so that the modal dialog stays above the window
    // it was called from.
    TFormConfig form(parent ? parent : QApplication::activeWindow());
    // The form edits this copy. It is assigned before Prepare, which reads the tick mode from it,
    // and ShowConfig follows because it needs the kind set by Prepare.
    form.Config = config;
    form.Prepare(sourceFormat, kind, local);
    form.ShowConfig();
    // On cancellation the caller's record has not been touched, so there is nothing to restore.
    if (form.exec() != QDialog::Accepted) return mrCancel;
    // Runs before the copy back so that the caller receives the corrected colours. White text on a
    // white background, for example, becomes 0x00404040 instead of vanishing.
    ApplyContrastAndTextColor(form.Config);
    config = form.Config;
    return mrOk;
}

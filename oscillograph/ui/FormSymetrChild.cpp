/*
 * Shows four vector diagrams with their value fields for one source record window. The constructor
 * builds the groups in screen order but stores boxes and fields by diagram number, with
 * kGroupDiagram translating between the two. PaintAll writes the texts and queues the repaint, and
 * each DiagramBox then draws its entry of Diagrams. Resizing recomputes the whole geometry. Source
 * and result window can each disappear first, so both sides rely on IsLive checks before using a
 * stored pointer.
 */
#include "oscillograph/ui/FormSymetrChild.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

#include "graphlib/recwin/ui/FormChild.h"
#include "platform/ColorContrast.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtText.h"

namespace {

constexpr int kMinClientWidth = 793;
constexpr int kMinClientHeight = 288;
constexpr int kFieldHeight = 15;  // [px]
constexpr int kGroupTitle = 14;   // [px] room of a group box's caption

/// The diagram shown by each group box, left to right.
constexpr TSymDiagram kGroupDiagram[4] = {SymResult, SymPositive, SymNegative, SymZero};
// Captions, names and kGroupDiagram share the screen index g, as do the gbRes, gb1, gb2 and gb0
// assignments in the constructor; a new order has to be made in all of them.
constexpr const char* kGroupCaption[4] = {
    "Результирующая векторная диаграмма", "Прямая последовательность",
    "Обратная последовательность", "Нулевая последовательность"};
constexpr const char* kGroupName[4] = {"gbRes", "gb1", "gb2", "gb0"};
constexpr char kDiagramLetter[4] = {'1', '2', '0', 'R'};  // by TSymDiagram

// Holds addresses for comparison only and never dereferences them, so asking about a destroyed
// window is harmless.
std::vector<const void*>& LiveWindows() {
    static std::vector<const void*> windows;
    return windows;
}

QString QtColour(TColor c) {
    return ToQColor(c).name();
}

/// The paint box of one diagram: drawn into a bitmap, then copied.
class DiagramBox : public QWidget {
public:
    DiagramBox(TFormSymetrChild* form, int diagram, QWidget* parent)
        : QWidget(parent), form_(form), diagram_(diagram) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // QImage leaves its pixels uninitialised, so the diagram's Paint has to cover the whole
        // box. The inner block ends the painter before the finished image is copied to the widget.
        QImage image(size(), QImage::Format_RGB32);
        {
            QPainter p(&image);
            QtCanvas canvas(p, &image);
            form_->Diagrams[diagram_].Paint(canvas, width(), height(), form_->Settings);
        }
        QPainter(this).drawImage(0, 0, image);
    }

private:
    TFormSymetrChild* form_;
    int diagram_;
};

}  // namespace

TFormSymetrChild::TFormSymetrChild(TFormChild* source, QWidget* parent)
    : QMdiSubWindow(parent), Settings(ConfigGraph), source_(source) {
    LiveWindows().push_back(this);
    // Closing destroys the window, so whoever keeps a pointer to it must ask IsLive first.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    client_ = new QWidget;
    client_->setMinimumSize(kMinClientWidth, kMinClientHeight);
    const QString background = QtColour(Settings.BackgroundColor);
    for (int g = 0; g < 4; ++g) {
        auto* box = new QGroupBox(Q(kGroupCaption[g]), client_);
        box->setObjectName(kGroupName[g]);
        groups_[g] = box;
        const int d = kGroupDiagram[g];
        auto* panel = new QWidget(box);
        panel->setAutoFillBackground(true);
        panel->setStyleSheet("background-color: " + background);
        panels_[g] = panel;
        Boxes[d] = new DiagramBox(this, d, panel);
        Boxes[d]->setObjectName(QString("pb") +
                                (d == SymResult ? "Res" : QString(kDiagramLetter[d])));
        // Slots 0 to 2 are phases A, B and C of the first column, 3 to 5 those of the second. Slot
        // 4 of the result diagram gives phase B, letter R, column 2: edBR_2.
        for (int slot = 0; slot < 6; ++slot) {
            auto* field = new QLineEdit(box);
            field->setReadOnly(true);
            field->setFrame(false);
            field->setObjectName(QString("ed%1%2_%3")
                                     .arg(QChar("ABC"[slot % 3]))
                                     .arg(QChar(kDiagramLetter[d]))
                                     .arg(slot / 3 + 1));
            QFont font = field->font();
            font.setPixelSize(10);
            field->setFont(font);
            fields_[d][slot] = field;
        }
    }
    gbRes = groups_[0];
    gb1 = groups_[1];
    gb2 = groups_[2];
    gb0 = groups_[3];
    setWidget(client_);
    // Enabled last, because resize events during construction would make LayoutGroups use groups
    // and fields that do not exist yet.
    ResizeEnabled = true;
}

TFormSymetrChild::~TFormSymetrChild() {
    auto& live = LiveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Covers destruction without a close event; after a close that released the source, source_ is
    // already null.
    ReleaseSource();
}

bool TFormSymetrChild::IsLive(const void* w) {
    const auto& live = LiveWindows();
    return w && std::find(live.begin(), live.end(), w) != live.end();
}

// Takes the period marker off the source display, but only if that marker still names this window;
// one that belongs to another result window stays. The liveness test comes first because source_
// may point to a destroyed window. Clearing source_ at the end makes a second call do nothing.
void TFormSymetrChild::ReleaseSource() {
    if (!TFormChild::IsLive(source_) || !source_->Display()) return;
    TPoleGraph& d = *source_->Display();
    if (d.VectorPeriod && d.VectorPeriod->ResultWindow == this) {
        d.VectorPeriod.reset();
        d.Repaint();
    }
    source_ = nullptr;
}

void TFormSymetrChild::closeEvent(QCloseEvent* event) {
    // Deletion on close is deferred, so the marker is removed here rather than left on the source
    // until the destructor runs.
    ReleaseSource();
    QMdiSubWindow::closeEvent(event);
}

void TFormSymetrChild::PaintAll() {
    const QString background = QtColour(Settings.BackgroundColor);
    for (int d = 0; d < 4; ++d)
        for (int slot = 0; slot < 6; ++slot) {
            // Null for a slot without a vector; the field then uses the general text colour.
            const TVectorSym* v = Diagrams[d].Vectors[slot].get();
            QLineEdit* f = fields_[d][slot];
            f->setText(Q(VectorValueText(v)));
            f->setCursorPosition(0);  // the magnitude in sight in a narrow field
            f->setToolTip(f->text());
            const TColor text = LegibleOn(v ? v->Colour : Settings.TextColor,
                                          Settings.BackgroundColor, kTextContrast);
            f->setStyleSheet(QString("QLineEdit { background-color: %1; color: %2 }")
                                 .arg(background, QtColour(text)));
        }
    // update only queues the repaint, so Diagrams must still hold the data when the paint events
    // arrive.
    for (QWidget* b : Boxes) b->update();
}

void TFormSymetrChild::resizeEvent(QResizeEvent* event) {
    // The base class goes first so that client_ already has its new size when LayoutGroups reads
    // it.
    QMdiSubWindow::resizeEvent(event);
    if (ResizeEnabled) LayoutGroups();
}

void TFormSymetrChild::LayoutGroups() {
    const int clientWidth = client_->width(), clientHeight = client_->height();
    // Four square diagrams side by side: as wide as the width allows, as high as the height.
    int w = (clientWidth - 25) / 4;
    const int r = clientHeight - 71;
    // At the minimum client size of 793 x 288 the width allows (793 - 25) / 4 = 192 and the height
    // 217 + 15 = 232, so w is 192. The 25 px are five gaps of 5. The floor of 40 is applied last
    // and keeps the sizes positive in a tiny window.
    w = std::max(std::min(w, r + 15), 40);
    const int groupHeight = w + 60;
    for (int g = 0; g < 4; ++g) {
        groups_[g]->setGeometry(5 + g * (w + 5), 5, w, groupHeight);
        const int panelWidth = w - 15;
        const int half = panelWidth / 2;
        const int left = 7;
        for (int slot = 0; slot < 6; ++slot) {
            const int column = slot / 3, row = slot % 3;
            // With w = 192, half is 88, so slot 4 (column 1, row 1) lands at x = 7 + 89 = 96 and y
            // = 14 + 15 = 29.
            fields_[kGroupDiagram[g]][slot]->setGeometry(
                left + column * (half + 1), kGroupTitle + row * kFieldHeight, half, kFieldHeight);
        }
        const int top = kGroupTitle + 3 * kFieldHeight + 1;
        // The top is 60, which leaves w - 5 in height against w - 15 in width, so the width
        // decides: 177 for w = 192.
        const int side = std::max(std::min(panelWidth, groupHeight - top - 5), 10);
        panels_[g]->setGeometry(left, top, side, side);
        Boxes[kGroupDiagram[g]]->setGeometry(0, 0, side, side);
    }
}

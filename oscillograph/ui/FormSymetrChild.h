#pragma once
// The window of the symmetrical components of one period: four vector diagrams side by side
// (the rebuilt phases, the positive, negative and zero sequence), each with the six value fields
// of its vectors above it. An analysis of its source record fills it and refreshes it while the
// period marker moves; closing it gives the source display's vector period marker back.

#include <QMdiSubWindow>

#include <array>

#include "graphlib/config/ConfigGraph.h"
#include "oscillograph/VectorSym.h"

class QGroupBox;
class QLineEdit;
class QWidget;
class TFormChild;

class TFormSymetrChild : public QMdiSubWindow {
    Q_OBJECT
public:
    /// A window for the record window `source` (not owned), with its own copy of the
    /// program-wide settings.
    explicit TFormSymetrChild(TFormChild* source, QWidget* parent = nullptr);
    ~TFormSymetrChild() override;

    /// The diagrams (TSymDiagram order: positive, negative, zero, result).
    std::array<TDiagramSym, 4> Diagrams;
    TConfigGraph Settings;
    TFormChild* Source() const { return source_; }

    /// Fills the value fields (each in its vector's colour, made legible on the background) and
    /// repaints the four diagrams.
    void PaintAll();

    // The group boxes in their left-to-right order and the value fields by name
    // (edAR_1 .. edC0_2): phase letter, diagram letter, column.
    QGroupBox *gbRes = nullptr, *gb1 = nullptr, *gb2 = nullptr, *gb0 = nullptr;
    /// The paint boxes of the diagrams (TSymDiagram order).
    std::array<QWidget*, 4> Boxes{};
    /// Value field of slot s (0..5: 1a, 1b, 1c, 2a, 2b, 2c) of diagram d.
    QLineEdit* ValueField(int diagram, int slot) const { return fields_[diagram][slot]; }

    /// True while w is a window of this class that has not been destroyed.
    static bool IsLive(const void* w);

    /// False while the window sizes itself.
    bool ResizeEnabled = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayoutGroups();
    void ReleaseSource();

    TFormChild* source_;
    QWidget* client_ = nullptr;
    std::array<QGroupBox*, 4> groups_{};  // left to right: result, positive, negative, zero
    std::array<QWidget*, 4> panels_{};
    std::array<std::array<QLineEdit*, 6>, 4> fields_{};
};

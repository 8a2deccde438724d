#pragma once
// The preview of the fault-location dialogs: a record display of the line ends' signals (6,
// 12 or 18 channels) on the dialog's preview panel with the two instant markers, and the
// commands of its popup menu.

#include <memory>

#include "graphlib/record/PoleCreate.h"
#include "graphlib/record/ui/PoleGraphView.h"

class QAction;
class QMenu;
class TDataKZ;

/// A record display view that owns its in-memory display.
class TKZPreviewView : public PoleGraphView {
    Q_OBJECT
public:
    explicit TKZPreviewView(QWidget* parent = nullptr);
    ~TKZPreviewView() override;

    TPoleCreate* Pole() const { return pole_.get(); }
    /// Creates the display from the program-wide in-memory header: no border dragging, a copy
    /// of the program's graph settings laid out by the channels' window numbers, `menu` on the
    /// graphs; loaded, its range applied and laid out.
    TPoleCreate* CreatePole(QMenu* menu);

private:
    std::unique_ptr<TPoleCreate> pole_;
};

/// Creates the preview on `Panel` (the view fills it; the panel owns it).
TKZPreviewView* CreatePreviewDisplay(QWidget* Panel, QMenu* Menu);

/// The instant markers: "A" (red) at the calculation instant, "N" (lime) at the pre-fault
/// instant, first placed or moved to the method's instants; the display repaints.
void PlaceInstantMarkers(TPoleGraph& Preview, double T, double TPred);

// The popup menu's commands on the method's preview (each does nothing without one).
/// The signal dialog with scale and time correction locked; on OK with a channel selected the
/// preview is rebuilt in its range.
void EditPreviewSignals(TDataKZ& Data, QWidget* parent);
/// The time-range dialog within the data; a changed range is applied.
void EditPreviewRange(TDataKZ& Data, QWidget* parent);
/// The graph-settings dialog on the preview's own settings.
void EditPreviewConfig(TDataKZ& Data, QWidget* parent);
/// The range-selection tool (0) or the instantaneous-value tool (2) for every display; the
/// sender gets its check mark.
void SelectRangeTool(TDataKZ& Data, QAction* Sender);
void SelectValueTool(TDataKZ& Data, QAction* Sender);

/*
 * Puts a display of the recorded signals on a dialog's panel and carries out its menu commands.
 * CreatePreviewDisplay makes the view, which in turn creates and owns the display. The commands
 * reach the display through Data.Preview and, apart from the tool selection, return at once when
 * it is null. After a change of range or settings they lay out the display again before
 * repainting.
 */
#include "faultloc/ui/KZPreview.h"

#include <QAction>
#include <QLayout>
#include <QVBoxLayout>

#include "faultloc/DataKZ.h"
#include "graphlib/config/ConfigGraph.h"
#include "graphlib/config/ui/GraphConfigDialog.h"
#include "graphlib/core/SystemValue.h"
#include "graphlib/files/ui/FormDataCreate.h"
#include "graphlib/markers/ui/FormRangeGraph.h"
#include "platform/MessageService.h"

TKZPreviewView::TKZPreviewView(QWidget* parent) : PoleGraphView(parent) {}

TKZPreviewView::~TKZPreviewView() {
    // The display detaches itself from this view while the view is still whole.
    pole_.reset();
}

TPoleCreate* TKZPreviewView::CreatePole(QMenu* menu) {
    // The old display goes first. Assigning the new one directly would construct it on this view
    // while the old one was still attached, and the old one would detach only afterwards.
    pole_.reset();
    pole_ = std::make_unique<TPoleCreate>(this);
    pole_->BorderDragEnabled = false;
    pole_->Config = ConfigGraph;
    // Set after the settings are copied, as the copy would otherwise overwrite it.
    pole_->Config.Layout = 0;
    SetPopupMenus(menu, nullptr, nullptr);
    pole_->LoadData();
    pole_->ApplyXRange();
    pole_->Arrange();
    return pole_.get();
}

TKZPreviewView* CreatePreviewDisplay(QWidget* Panel, QMenu* Menu) {
    auto* view = new TKZPreviewView(Panel);
    QLayout* layout = Panel->layout();
    // A layout already on the panel is reused, because a widget can have only one.
    if (!layout) {
        layout = new QVBoxLayout(Panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(view);
    view->CreatePole(Menu);
    return view;
}

void PlaceInstantMarkers(TPoleGraph& Preview, double T, double TPred) {
    auto& markers = Preview.FixedMarkers;
    // Looks for a marker of kind 1 by name and adds it when absent, so later calls move the same
    // two markers instead of piling up new ones. The returned pointer outlives a later push_back,
    // since the vector holds unique_ptrs and only those are moved.
    auto find = [&](const char* name) -> TDataMarker* {
        for (auto& m : markers)
            if (m->Kind == 1 && m->Name == name) return m.get();
        auto m = std::make_unique<TDataMarker>(1);
        m->Name = name;
        markers.push_back(std::move(m));
        return markers.back().get();
    };
    TDataMarker* a = find("A");
    a->Colour = clRed;
    a->Time = T;
    TDataMarker* n = find("N");
    n->Colour = clLime;
    n->Time = TPred;
    Preview.Repaint();
    if (Preview.Host) Preview.Host->Invalidate();
}

void EditPreviewSignals(TDataKZ& Data, QWidget* parent) {
    TPoleGraph* p = Data.Preview;
    if (!p || !p->Head) return;
    // OK with no channel selected skips the refresh, so the preview is not rebuilt without
    // signals.
    if (ExecuteEditSignalsDialog(p->Head.get(), 6, parent) == mrOk && p->Head->CountSelected() > 0)
        Data.RefreshPreview(false);
}

void EditPreviewRange(TDataKZ& Data, QWidget* parent) {
    TPoleGraph* p = Data.Preview;
    if (!p) return;
    double start = p->XStart, end = p->XEnd;
    if (ExecuteTimeRangeDialog(start, end, p->GetMinX(), p->GetMaxX(), parent) != mrOk) return;
    // OK with both limits untouched skips the new layout and repaint.
    if (start == p->XStart && end == p->XEnd) return;
    p->SetXStart(start);
    p->SetXEnd(end);
    p->Arrange();
    p->Repaint();
}

void EditPreviewConfig(TDataKZ& Data, QWidget* parent) {
    TPoleGraph* p = Data.Preview;
    if (!p) return;
    if (ExecuteGraphConfigDialog(p->Config, p->SourceFormat, 1, true, parent) != mrOk) return;
    p->ApplyWindowSettings();
    p->ApplyXRange();
    p->Arrange();
    p->Repaint();
}

namespace {

void SelectTool(TDataKZ& Data, QAction* Sender, int mode) {
    // The mode is global, so it is set even when there is no preview to give a new cursor.
    GraphToolMode = mode;
    if (Sender) Sender->setChecked(true);
    if (Data.Preview) Data.Preview->SetToolCursor(mode);
}

}  // namespace

void SelectRangeTool(TDataKZ& Data, QAction* Sender) {
    SelectTool(Data, Sender, 0);
}

void SelectValueTool(TDataKZ& Data, QAction* Sender) {
    SelectTool(Data, Sender, 2);
}

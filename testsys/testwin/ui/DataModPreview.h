#pragma once
// The characteristic previews' shared popup menu: point choice, zoom by frame, dynamic zoom,
// move, zoom by coordinates, previous zoom and autoscale. A window that shows a preview makes
// `pmPreview` the popup menu of its paint box and sets `Preview` to that preview; the menu acts
// on it.

#include <QMenu>

#include <functional>
#include <memory>
#include <string>

#include "testsys/testwin/GraphPreview.h"

class QAction;
class QActionGroup;

/// The captions and units of the four limits of the zoom-by-coordinates dialog.
struct TRangeDialogTexts {
    std::string XMin, XMax, YMin, YMax;
    std::string XUnit, YUnit;
};

/// The zoom-by-coordinates dialog: texts, equal scale, the range edited in place; returns the
/// modal result (1 OK).
using TRangeDialogFunc =
    std::function<int(const TRangeDialogTexts&, bool equalScale, TDrawBounds& range)>;

/// The preview data module; `DataModPreview` points at the one the program created.
class TDataModPreview {
public:
    TDataModPreview();
    ~TDataModPreview();
    TDataModPreview(const TDataModPreview&) = delete;
    TDataModPreview& operator=(const TDataModPreview&) = delete;

    std::unique_ptr<QMenu> pmPreview;
    // The four mouse modes are radio items.
    QAction *miPoint = nullptr, *miZoomRect = nullptr, *miZoomStep = nullptr, *miMove = nullptr;
    QAction *miZoomRange = nullptr, *miZoomPred = nullptr, *miAutoZoom = nullptr;

    /// The preview the menu acts on (empty once that preview is freed).
    TPreviewRef Preview;

    /// Seam for the impedance plane's zoom-by-coordinates dialog: the program sets it to that
    /// dialog once the dialog exists; while it is empty "Масштаб по координатах..." is
    /// disabled.
    TRangeDialogFunc RangeDialog;

    /// Before the menu shows: the autoscale check mark, the zoom items enabled only without
    /// autoscale, and the radio mark of the preview's mouse mode.
    void pmPreviewPopup();
    void miPointClick();
    void miZoomRectClick();
    void miZoomStepClick();
    void miMoveClick();
    void miZoomRangeClick();
    void miZoomPredClick();
    void miAutoZoomClick();

private:
    void DataModuleCreate();
    void SetMode(TPreviewMouseMode mode, int cursor);
    QActionGroup* modes_ = nullptr;
};

extern TDataModPreview* DataModPreview;

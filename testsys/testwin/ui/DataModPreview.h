#pragma once
// The characteristic previews' shared popup menu: point choice, zoom by frame, dynamic zoom,
// move, zoom by coordinates, previous zoom and autoscale. A window that shows a preview makes
// `pmPreview` the popup menu of its paint box.

#include <QMenu>

#include <memory>

class QAction;
class QActionGroup;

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

private:
    void DataModuleCreate();
    QActionGroup* modes_ = nullptr;
};

extern TDataModPreview* DataModPreview;

#pragma once
// The preview of the characteristic dialogs: a panel in the display's background colour with a
// paint box, one series drawn on it, and the captions of its axes (time in seconds upward,
// current in multiples of the setting to the right).

#include <QFrame>

#include <memory>

#include "platform/Color.h"
#include "testsys/testwin/GraphPreview.h"

class GraphPreviewWidget;

class TCharacteristicPreview : public QFrame {
    Q_OBJECT
public:
    /// axisKind: 0 log-log, 1 log X and linear Y, 2 linear X and log Y, 3 linear-linear (the
    /// current axis first); color: the series colour.
    TCharacteristicPreview(int axisKind, TColor color, QWidget* parent = nullptr);
    ~TCharacteristicPreview() override;

    GraphPreviewWidget* Box() const { return box_; }
    TGraphPreview& Preview() const { return *preview_; }
    /// The one series.
    TDataGraph& Series() const { return *preview_->Series.front(); }
    /// Draws the preview again.
    void Repaint();

private:
    GraphPreviewWidget* box_ = nullptr;
    std::unique_ptr<TGraphPreview> preview_;
};

#pragma once
// A status bar with fixed-width text panels, as the displays' coordinate read-out expects.

#include <string>
#include <vector>

#include "graphlib/record/PoleGraph.h"

class QStatusBar;
class QLabel;

class StatusBarPanels : public IStatusBar {
public:
    /// Adds one panel per width (pixels) to the status bar; the last panel takes the rest.
    StatusBarPanels(QStatusBar& bar, const std::vector<int>& widths);

    int PanelCount() const override { return static_cast<int>(panels_.size()); }
    void SetPanelText(int index, const std::string& text) override;
    std::string PanelText(int index) const;

private:
    std::vector<QLabel*> panels_;
};

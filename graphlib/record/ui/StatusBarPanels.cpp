/*
 * Fills a status bar with sunken labels and reads or sets their texts by index; an index out of
 * range is ignored or gives an empty text.
 */
#include "graphlib/record/ui/StatusBarPanels.h"

#include <QLabel>
#include <QStatusBar>

StatusBarPanels::StatusBarPanels(QStatusBar& bar, const std::vector<int>& widths) {
    for (size_t i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(&bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        const bool last = i + 1 == widths.size();
        // Widths {100, 80} give a first label fixed at 100 pixels and a second of at least 80,
        // which its stretch factor of 1 lets grow.
        if (last)
            label->setMinimumWidth(widths[i]);
        else
            label->setFixedWidth(widths[i]);
        bar.addWidget(label, last ? 1 : 0);
        panels_.push_back(label);
    }
}

void StatusBarPanels::SetPanelText(int index, const std::string& text) {
    if (index < 0 || index >= PanelCount()) return;
    panels_[static_cast<size_t>(index)]->setText(QString::fromStdString(text));
}

std::string StatusBarPanels::PanelText(int index) const {
    if (index < 0 || index >= PanelCount()) return {};
    return panels_[static_cast<size_t>(index)]->text().toStdString();
}

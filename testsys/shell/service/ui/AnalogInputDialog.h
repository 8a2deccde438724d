#pragma once
// The configuration dialog of the analog inputs: a page per input with its five threshold
// conditions, the "/ 10" box of the current inputs, the measuring functions and the mutual
// angles.

#include <QDialog>

#include <array>
#include <vector>

#include "testsys/shell/service/AnalogInputs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;

class TFormCfgAnalogInput : public QDialog {
    Q_OBJECT
public:
    TFormCfgAnalogInput(const TAnalogInputConfig& config, QWidget* parent = nullptr);

    /// The controls of one input's page.
    struct TPage {
        QWidget* Page = nullptr;
        std::array<QCheckBox*, 5> cbEnabled{};
        std::array<QLineEdit*, 5> edThreshold1{};
        QLineEdit* edThreshold2 = nullptr;  ///< the binary-output condition's second threshold
        std::array<QComboBox*, 5> cbMode{};
        QCheckBox* cbDivide10 = nullptr;  ///< current inputs only
        QWidget* gbMeasure = nullptr;     ///< the measurement boxes' panel
        std::array<QCheckBox*, 5> cbFunction{};
        std::array<QCheckBox*, 6> cbAngle{};  ///< the page's own entry is null
    };

    QTabWidget* pcInputs = nullptr;
    const TPage& Page(int c) const { return pages_[c]; }
    /// The form's copy of the configuration.
    const TAnalogInputConfig& Config() const { return config_; }

private:
    QWidget* BuildPage(int c);
    void Fill(int c);
    void ThresholdEdited(int c, int condition, int which);

    TAnalogInputConfig config_;
    std::array<TPage, 6> pages_{};
};

/// Runs the dialog on a copy of config and copies the edited configuration back on OK.
/// Returns the modal result.
int ExecuteAnalogInputConfig(TAnalogInputConfig& config, QWidget* parent = nullptr);

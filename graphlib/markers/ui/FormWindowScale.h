#pragma once
// The scale and height of one sub-window of a record display: automatic scaling, a scale
// factor or fixed limits, and the sub-window's own minimal height.

#include <QDialog>

#include <cstdint>

#include "graphlib/config/ConfigGraph.h"
#include "graphlib/drawing/RectTexts.h"

class QLineEdit;
class QRadioButton;

class TFormWindowScale : public QDialog {
    Q_OBJECT
public:
    TFormWindowScale(const TTexts& legend, TColor background, double max, double min, double scale,
                     int32_t scaleMode, int32_t extra, int32_t height, QWidget* parent = nullptr);

    // The form's copies.
    double Max = 0, Min = 0, Scale = 0;
    int32_t ScaleMode = 0;  // 0 automatic, 1 by the factor, 2 by the limits
    int32_t Height = 0;     // [px]

    QLineEdit* NameEdit() const { return edName; }
    QLineEdit* ScaleEdit() const { return edScale; }
    QLineEdit* MinEdit() const { return edMin; }
    QLineEdit* MaxEdit() const { return edMax; }
    QLineEdit* HeightEdit() const { return edHeight; }
    QLineEdit* ActualEdit() const { return edActual; }
    QRadioButton* ModeButton(int mode) const {
        return mode == 0 ? rbAuto : mode == 1 ? rbScale : rbLimit;
    }

    void rbAutoScaleYClick();
    void rbScaleYClick();
    void rbLimitYClick();
    /// Leaving an edit, or Enter in it.
    void edParamExit();

protected:
    void done(int result) override;

private:
    void SetMode(int mode);
    bool TakeEdits();

    QLineEdit* edName = nullptr;
    QRadioButton* rbAuto = nullptr;
    QRadioButton* rbScale = nullptr;
    QRadioButton* rbLimit = nullptr;
    QLineEdit* edScale = nullptr;
    QLineEdit* edMin = nullptr;
    QLineEdit* edMax = nullptr;
    QLineEdit* edHeight = nullptr;
    QLineEdit* edActual = nullptr;
};

/// Edits the scaling and height one sub-window keeps of its own. Config is the display's:
/// a changed height makes its HeightMode 2 (each sub-window its own height), a changed scaling
/// mode makes the ScaleMode of its AxisY 3 (each sub-window its own scaling). Legend: the
/// sub-window's first legend line; Extra: the height the layout adds to Height now. Scale,
/// Min and Max are written back on OK. 1 on OK, 2 otherwise.
int ExecuteWindowScaleDialog(TConfigGraph& Config, const TTexts& Legend, TColor Background,
                             double& Max, double& Min, double& Scale, int32_t& ScaleMode,
                             int32_t Extra, int32_t& Height, QWidget* parent = nullptr);

#pragma once
// The small modal editors of one characteristic curve, one per kind, and the kind chooser.
// Each editor works on a copy of the curve, shows its unit curve while the user types, and
// gives the copy to the caller's curve (which keeps its class) only on "Ok".
//
// The Execute functions return 1 (mrOk) for "Ok" and 2 (mrCancel) for "Отменить".

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Color.h"
#include "testsys/modules/relays/CharacteristicKinds.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;
class TCharacteristicPreview;

/// Base of the curve editors: the name edit, the parameter edits, the formula and the preview.
class TFormHITCurve : public QDialog {
    Q_OBJECT
public:
    ~TFormHITCurve() override;

    QLineEdit* edName = nullptr;
    QLabel* lbFormula = nullptr;
    TCharacteristicPreview* pnPreview = nullptr;  // nullptr for an editor without one
    std::vector<QLineEdit*> ParamEdits;           // in the order shown
    std::unique_ptr<TDataParentHIT> Copy;

    /// Rebuilds the unit curve of the copy and repaints the preview.
    void RefreshPreview();

protected:
    /// One parameter edit: its label, the copy's field, whether the user may change it and how
    /// a typed text is taken (by default a number with 5 decimals, the previous value kept on
    /// a text that is no number).
    struct TParam {
        TParam(const char* label, double* value, bool editable = true,
               std::function<double(QLineEdit*, double)> take = {})
            : Label(label), Value(value), Editable(editable), Take(std::move(take)) {}
        const char* Label;
        double* Value;
        bool Editable;
        std::function<double(QLineEdit*, double)> Take;
    };

    /// copy: the new object the editor works on, already assigned from the caller's curve.
    TFormHITCurve(std::unique_ptr<TDataParentHIT> copy, const char* caption, bool preview,
                  int axisKind, TColor color, QWidget* parent);
    /// Adds the group of parameter edits.
    void AddParameters(const char* group, std::vector<TParam> params, bool enabled = true);
    /// Adds the formula of the kind as text.
    void AddFormula(const QString& formula);
    /// The layout the subclasses add their own controls to, above the buttons.
    QVBoxLayout* Body() const { return body_; }
    /// Adds the buttons; the subclasses call it last.
    void AddButtons();

private:
    void edNameExit();
    void ParamExit(size_t index);

    QVBoxLayout* body_ = nullptr;
    std::vector<TParam> params_;
};

/// The general inverse curve and its IEC presets: A, B, P, Q, K1, K2 (disabled for presets).
class TFormHIEEE : public TFormHITCurve {
    Q_OBJECT
public:
    TFormHIEEE(const TDataParentHIT& curve, int axisKind, TColor color, bool editable,
               QWidget* parent = nullptr);
};

/// The I2t curve: A, P, Q.
class TFormHI2T : public TFormHITCurve {
    Q_OBJECT
public:
    TFormHI2T(const TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent = nullptr);
};

/// MRZS (I) (variant 1) or MRZS (II) (variant 2): A and n shown read-only.
class TFormHMRZS12 : public TFormHITCurve {
    Q_OBJECT
public:
    TFormHMRZS12(const TDataParentHIT& curve, int axisKind, TColor color, int variant,
                 QWidget* parent = nullptr);
};

/// MRZS (III): the slope a, not below 0.
class TFormHMRZS3 : public TFormHITCurve {
    Q_OBJECT
public:
    TFormHMRZS3(const TDataParentHIT& curve, int axisKind, TColor color, QWidget* parent = nullptr);
};

/// Definite time: the name only, no preview.
class TFormDEFT : public TFormHITCurve {
    Q_OBJECT
public:
    explicit TFormDEFT(const TDataParentHIT& curve, QWidget* parent = nullptr);
};

/// RT-80 (MRZS-05M): the name only; its constants are fixed.
class TFormHMRZS05M : public TFormHITCurve {
    Q_OBJECT
public:
    TFormHMRZS05M(const TDataParentHIT& curve, int axisKind, TColor color,
                  QWidget* parent = nullptr);
};

/// The chooser of a curve kind: eleven radio buttons, one per kind code.
class TFormTypHIT : public QDialog {
    Q_OBJECT
public:
    explicit TFormTypHIT(THITKind kind, QWidget* parent = nullptr);
    /// The code of the checked button.
    THITKind Kind() const;
    QRadioButton* Button(THITKind kind) const;

private:
    std::vector<std::pair<THITKind, QRadioButton*>> buttons_;
};

int ExecuteHITKindChooser(THITKind& kind, QWidget* parent = nullptr);
int ExecuteInverseHITDialog(TDataParentHIT& curve, int axisKind, TColor color, bool editable,
                            QWidget* parent = nullptr);
int ExecuteI2THITDialog(TDataParentHIT& curve, int axisKind, TColor color,
                        QWidget* parent = nullptr);
int ExecuteMRZS12HITDialog(TDataParentHIT& curve, int axisKind, TColor color, int variant,
                           QWidget* parent = nullptr);
int ExecuteMRZS3HITDialog(TDataParentHIT& curve, int axisKind, TColor color,
                          QWidget* parent = nullptr);
int ExecuteDefTimeHITDialog(TDataParentHIT& curve, QWidget* parent = nullptr);
int ExecuteMRZS05MHITDialog(TDataParentHIT& curve, int axisKind, TColor color,
                            QWidget* parent = nullptr);

/// Opens the editor of the curve's kind (the table editor for a table); the result of the
/// editor, or mrCancel for a curve of no known kind.
int ExecuteHITCurveEditor(TDataParentHIT& curve, int axisKind, TColor color,
                          QWidget* parent = nullptr);

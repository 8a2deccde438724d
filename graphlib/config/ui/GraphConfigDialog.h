#pragma once
// The graph configuration dialog: edits a copy of a TConfigGraph on seven pages (axes,
// harmonics, range, graphics, printing, general options); the caller's record changes only on
// "Ok". The test modules' graphics dialog (testsys/shell/config/ui/ConfigTestDialog.h)
// derives from it.

#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphlib/config/ConfigGraph.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAbstractButton;
class QPushButton;
class QToolButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;

/// A framed rectangle filled with a colour (the colour rows of the settings dialogs).
class ColorPanel : public QFrame {
    Q_OBJECT
public:
    explicit ColorPanel(QWidget* parent = nullptr);
    void SetColor(TColor color);
    TColor Color() const { return color_; }

private:
    TColor color_ = clBlack;
};

/// Pages of the dialog, in their order.
enum GraphConfigPage { pgAxisX, pgAxisY, pgHarmonics, pgRange, pgGraphics, pgPrint, pgGeneral };

/// The graph configuration dialog. Every control edits `Config` directly; edits are validated
/// and stored when they lose the focus or on Enter (which does not close the dialog).
class TFormConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFormConfig(QWidget* parent = nullptr);

    TConfigGraph Config;  // the form's copy
    int Kind = 0;         // 0 program-wide, 1 record display, 2 harmonic analysis, 3 hodograph

    /// The opening's preparation: the format labels, Kind, which pages and groups are shown and
    /// enabled, the caption.
    void Prepare(int sourceFormat, int kind, bool local);
    /// Puts every value of Config into the controls.
    void ShowConfig();

    /// The colour dialog, opened on a colour; nothing when cancelled. Tests replace it.
    std::function<std::optional<TColor>(TColor initial)> PickColor;
    /// The library file dialogs; an empty name when cancelled. Tests replace them.
    std::function<std::string()> AskSaveFileName;
    std::function<std::string()> AskOpenFileName;

    QTabWidget* Pages() const { return pages_; }

protected:
    /// The "..." buttons of the colour rows.
    virtual void ColorButtonClicked(QAbstractButton* button);
    /// The grid's "Отображение" box and "Тип:" list.
    virtual void GridVisibleClicked(bool on);
    virtual void GridTypeChanged(int index);
    void done(int result) override;

    /// The colour row for a button: its panel and its field; nullptr when none.
    ColorPanel* PanelOf(QAbstractButton* button) const;
    TColor* FieldOf(QAbstractButton* button);
    /// A row "caption, colour panel, "..."" added to a grid layout; the button calls
    /// ColorButtonClicked.
    QToolButton* AddColorRow(QGridLayout* grid, int row, int column, const QString& caption,
                             const QString& name, ColorPanel** panel);
    void FillGridTypes();
    /// The record-format labels and "Все форматы (*.*)".
    void FillFormats();
    /// Fixes the dialog's size: 473 by 483, or more when the controls need it.
    void FixSize();

    // Controls the derived dialog uses.
    QTabWidget* pages_ = nullptr;
    QVBoxLayout* graphicsPage_ = nullptr;  // the page "Графика", for added groups
    QGroupBox* gbPalette = nullptr;
    QGroupBox* gbUnits = nullptr;
    QGroupBox* gbHeightWindow = nullptr;
    QGroupBox* gbSpline = nullptr;
    QGroupBox* gbFilter = nullptr;
    QCheckBox* cbCorectNull = nullptr;
    QLabel* lbTolADC = nullptr;
    QLineEdit* edTolADC = nullptr;
    QLabel* lbPImax = nullptr;
    QLabel* lbFon = nullptr;
    ColorPanel* pnFon = nullptr;
    ColorPanel* pnAxes = nullptr;
    ColorPanel* pnText = nullptr;
    ColorPanel* pnColorGrid = nullptr;
    QToolButton* btFon = nullptr;
    QToolButton* btAxes = nullptr;
    QToolButton* btText = nullptr;
    QToolButton* btColorGrid = nullptr;
    QCheckBox* chboxVisibleGrid = nullptr;
    QComboBox* cboxTypGrid = nullptr;

private:
    struct EditBinding {
        QLineEdit* edit;
        std::function<void()> commit;
    };

    QWidget* BuildAxisXPage();
    QWidget* BuildAxisYPage();
    QWidget* BuildHarmonicsPage();
    QWidget* BuildRangePage();
    QWidget* BuildGraphicsPage();
    QWidget* BuildPrintPage();
    QWidget* BuildGeneralPage();
    QWidget* BuildButtons();
    QLineEdit* BoundEdit(const char* name, std::function<void(QLineEdit*)> commit);
    void CommitEdit(QLineEdit* edit);
    void CommitFocusedEdit();

    void ShowAxisX();
    void ShowAxisY();
    void ApplyKindRestrictions();
    void SetTickModeX(int mode);
    void SetTicksAtSamples(bool on);
    void SetTickModeY(int mode);
    void SetScaleMode(int mode);
    void SetHeightMode(int mode);
    void SetView(int view);
    void TimeUnitChanged(int index);
    void FormatChanged(int index);
    void SaveLibrary();
    void LoadLibrary();

    std::vector<EditBinding> edits_;
    bool committing_ = false;
    bool closing_ = false;

    // Abscissa page.
    QRadioButton* rbLogAxesX = nullptr;
    QRadioButton* rbPodilAxesX = nullptr;
    QRadioButton* rbStepAxesX = nullptr;
    QLineEdit* edPodilX = nullptr;
    QLineEdit* edStepX = nullptr;
    QCheckBox* cboxRealX = nullptr;
    QCheckBox* cbAutoPresisionX = nullptr;
    QLineEdit* edPresisionX = nullptr;
    QLineEdit* edNameX = nullptr;
    QGroupBox* gbTimeUnit = nullptr;
    QComboBox* cbUnitTime = nullptr;
    QRadioButton* rbViewCommon = nullptr;
    QRadioButton* rbViewIndividual = nullptr;
    // Ordinate page.
    QRadioButton* rbLogAxesY = nullptr;
    QRadioButton* rbPodilAxesY = nullptr;
    QRadioButton* rbStepAxesY = nullptr;
    QLineEdit* edPodilY = nullptr;
    QLineEdit* edStepY = nullptr;
    QRadioButton* rbAutoScaleY = nullptr;
    QRadioButton* rbScaleY = nullptr;
    QRadioButton* rbLimitY = nullptr;
    QRadioButton* rbScaleIndividual = nullptr;
    QLineEdit* edScaleY = nullptr;
    QLineEdit* edMinY = nullptr;
    QLineEdit* edMaxY = nullptr;
    QCheckBox* cbNullEnabled = nullptr;
    QCheckBox* cbAutoPresisionY = nullptr;
    QLineEdit* edPresisionY = nullptr;
    QLineEdit* edNameY = nullptr;
    QRadioButton* rbAutoHeight = nullptr;
    QRadioButton* rbHeight = nullptr;
    QRadioButton* rbHeightIndividual = nullptr;
    QLineEdit* edHeight = nullptr;
    QComboBox* cbUnitU = nullptr;
    QComboBox* cbUnitI = nullptr;
    // Harmonics and range pages.
    QLineEdit* edFrequency = nullptr;
    QLineEdit* edHarmonics = nullptr;
    QLineEdit* edTimeStart = nullptr;
    QLineEdit* edTimeEnd = nullptr;
    QLineEdit* edTimePoints = nullptr;
    QCheckBox* cbVisible3 = nullptr;
    // Graphics page.
    std::vector<ColorPanel*> pnColors_;
    std::vector<QToolButton*> btColors_;
    // Print and general pages.
    QCheckBox* cbMonoPrint = nullptr;
    QLineEdit* edLineWidth = nullptr;
    QComboBox* cboxFormat = nullptr;
    QRadioButton* rgDos = nullptr;
    QRadioButton* rgWin = nullptr;
    QCheckBox* cbSpline = nullptr;
    QLineEdit* edSpline = nullptr;
    QCheckBox* cbFiltr = nullptr;
    QLineEdit* edFilterOrder = nullptr;
    QLineEdit* edFilterLevel = nullptr;
    // Buttons.
    QPushButton* btSave = nullptr;
    QPushButton* btLoad = nullptr;
};

/// Runs the dialog on a copy of config; on "Ok" applies the contrast rule (and a text colour
/// equal to the background becomes the contrast colour) and writes the copy back. Returns the
/// modal result, 1 OK or 2 Cancel.
/// kind: 0 the program-wide configuration, 1 a record display, 2 a harmonic-analysis display,
/// 3 a hodograph display; sourceFormat: the display's record format (2 ZIRIZI shows the units);
/// local: a display's own copy.
int ExecuteGraphConfigDialog(TConfigGraph& config, int sourceFormat, int kind, bool local,
                             QWidget* parent = nullptr);

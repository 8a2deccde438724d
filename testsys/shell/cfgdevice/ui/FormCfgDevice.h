#pragma once
// The base of every module window: the General page with the binary-input and binary-output
// lamps and the input trip times, and the Configuration page on which the user edits the test
// object's test-set configuration. The logic lives in TCfgDeviceModel; this window shows it
// and hands the controls' events to it. A module window derives from it, adds its pages to
// pageMain and extends the virtual handlers by calling them first.

#include <QWidget>

#include <array>

#include "testsys/shell/cfgdevice/CfgDeviceModel.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QTabWidget;
class TContactStateBox;

class TFormCfgDevice : public QWidget, public TCfgDeviceModel {
    Q_OBJECT
public:
    /// Creates the pages with their Russian captions and installs ShowOutputStates as the
    /// link's binary-output hook.
    explicit TFormCfgDevice(QWidget* parent = nullptr);
    ~TFormCfgDevice() override;

    // ---- operations ----

    /// Fills the Configuration page from Config, then the combos and the General page.
    void ShowConfig();
    /// The eight time panels from the first trip of each input; nothing without Trips, empty
    /// panels when Show is false.
    void ShowInputTripTimes(const TTripContact* Trips, bool Show);
    void FillInputTimeCombos();
    void FillOutputModeCombos();
    /// Lamps, names and time panels of the enabled contacts; the others greyed.
    void UpdateGeneralPage();

    /// Whether the lamp of an input or output shows the closed (red) picture.
    bool InputLampOn(int i) const { return inLampOn_[i]; }
    bool OutputLampOn(int j) const { return outLampOn_[j]; }

    // ---- event handlers (Tag = index of the contact or edit) ----

    /// The Configuration page is shown: the test set is asked for its states.
    virtual void pageConfigShow();
    /// One of the four names (0 station, 1 connection, 2 device, 3 tester).
    void edNameExit(int field);
    /// A numeric edit (TCfgRangeEdit) was left.
    virtual void edCfgRangeExit(int tag);
    void cbInClick(int i);
    void cbOutClick(int j);
    void edNameInExit(int i);
    void cbFixTimeExit(int i);
    virtual void cbRegInChange(int i);
    void edNameOutExit(int j);
    void cbRegOutExit(int j);
    void edTimeOutExit(int j);
    /// Output j's start state: comboIndex from its start-state combo, -1 for a double click on
    /// its lamp (the start state inverts).
    void BinarOutChange(int j, int comboIndex = -1);

    // ---- controls ----
    QTabWidget* pageMain = nullptr;
    QWidget* pageGeneral = nullptr;
    QWidget* pageConfig = nullptr;
    QGroupBox* gbBinarIn = nullptr;
    QGroupBox* gbBinarOut = nullptr;
    std::array<QFrame*, 8> pnLampIn{};
    std::array<QLabel*, 8> imLampIn{};
    std::array<QLabel*, 8> pnNameIn{};
    std::array<QLabel*, 8> pnTimeIn{};
    std::array<QFrame*, 8> pnLampOut{};
    std::array<QLabel*, 8> imLampOut{};

    QLineEdit* edNameStation = nullptr;
    QLineEdit* edNameFider = nullptr;
    QLineEdit* edNameDevice = nullptr;
    QLineEdit* edNameControl = nullptr;
    QGroupBox* gbF = nullptr;
    /// The numeric edits by TCfgRangeEdit: edUnomL, edUnomF, edUnomLP, edUnomFP, edUmax,
    /// edINom, edINomP, edImax, edUmaxC, edUnomC, edImaxC, edInomC, edF, eddF.
    std::array<QLineEdit*, kCfgRangeEditCount> edRange{};
    QLineEdit* eddUFi = nullptr;  // hidden: the voltage-angle step

    std::array<QCheckBox*, 8> cbOut{};
    std::array<QLineEdit*, 8> edNameOut{};
    std::array<QComboBox*, 8> cbStanOut{};
    std::array<QComboBox*, 8> cbRegOut{};
    std::array<QLineEdit*, 8> edTimeOut{};
    std::array<QCheckBox*, 8> cbIn{};
    std::array<QLineEdit*, 8> edNameIn{};
    std::array<TContactStateBox*, 8> pbStanIn{};
    std::array<QComboBox*, 8> cbTime{};
    std::array<QComboBox*, 8> cbReg{};
    QLabel* imRed = nullptr;    // "замкнутый"
    QLabel* imBlack = nullptr;  // "разомкнутый"

protected:
    void InputLampChanged(int i, int state) override;
    void OutputLampChanged(int j, bool on) override;
    void InputContactChanged(int i) override;
    void OutputStartStateChanged(int j) override;
    bool ConfigPageActive() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildConfigPage();
    QGroupBox* BuildDeviceGroup();
    QGroupBox* BuildACGroup();
    QGroupBox* BuildDCGroup();
    QGroupBox* BuildOutputsGroup();
    QGroupBox* BuildInputsGroup();
    QGroupBox* BuildLegendGroup();
    QLineEdit* RangeEdit(int tag);
    void ShowRangeEdit(int tag);
    void SetInputLamp(int i, bool on);
    void SetOutputLamp(int j, bool on);

    std::array<bool, 8> inLampOn_{};
    std::array<bool, 8> outLampOn_{};
};

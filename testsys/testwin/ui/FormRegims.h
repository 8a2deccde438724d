#pragma once
// The composite-regime level of the module window chain: the page on which the user builds a
// sequence of library regimes (the window's composite regime): a grid of the steps with their
// durations and the contact that may end each step, the step commands, the AC/DC choice and a
// preview of the synthesised sequence. Editing sends nothing to the test set; after a run the
// page shows when each step's contact ended it.

#include <functional>
#include <string>
#include <vector>

#include "testsys/regimes/RegimKind.h"
#include "testsys/testwin/ui/FormGenDC.h"

class QComboBox;
class QRadioButton;
class QTableWidget;
class TListRegimsGeneral;
class TObjGlobal;
class TPoleCreate;
class TTripContact;

class TFormRegims : public TFormGenDC {
    Q_OBJECT
public:
    explicit TFormRegims(QWidget* parent = nullptr);

    /// The window's composite regime; none until the opener sets it. Not owned.
    TListRegimsGeneral* ListRegimsGeneral = nullptr;
    /// The window's test object (its folder holds the libraries' data files); not owned.
    TObjGlobal* TestObject = nullptr;
    /// The grid's top row when the contact combos were last built.
    int LastTopRow = 1;
    /// The regime chooser: modal result (1 OK) and the chosen library index.
    /// ExecuteRegimeChooser over the program's library unless replaced (tests).
    std::function<int(int& index, TRegimKind filter, int compositeKind, bool includeIndependent,
                      bool allowDelete, const std::string& folder)>
        RegimeChooser;

    /// The object folder (with its trailing separator); the program's "Temp" folder without an
    /// object.
    std::string WorkDir() const;

    /// Fills the page from the composite regime: the AC/DC choice, the preview synthesised
    /// again, one grid row per step (one empty row without steps) and the contact combos.
    virtual void ShowCompositeRegime(bool resetZoom);
    /// Rebuilds the contact combos of the step rows.
    virtual void BuildContactCombos();
    /// The composite regime's preview graph, when it has one.
    virtual TPoleCreate* CompositePreview() const;
    /// An input's action: the base's handling, then the contact combos, since only inputs that
    /// stop the regime may end a step.
    void cbRegInChange(int i) override;
    /// The range edits: the parent's handling, then the composite and the recorded-waveform
    /// preview synthesised again when ranges or ratios changed.
    void edCfgRangeExit(int tag) override;

    // ---- handlers ----
    /// The combo of step `step` chose item `index`.
    void cbContactChange(int step, int index);
    /// The grid's current cell moved: the T and dT cells of steps with a free length editable.
    void sgrRegimsSelectCell(int column, int row);
    /// The T and dT cells read back into the steps; the preview synthesised again when a T
    /// changed.
    void sgrRegimsExit();
    void btAddRegClick();
    void btChangeRegimClick();
    void btDeleteRegClick();
    void rbACClick();
    void rbDCClick();

    /// Per binary input, the time at which it ended its step in the last run, in red on its
    /// time panel; with `store` the trips' relative times become those times.
    void ShowStepTripTimes(TTripContact* trips, bool store);
    /// The trip time of binary input `input` (1..8) within the step in which it tripped.
    double GetContactTripTime(const TTripContact& trips, int input) const;

    virtual void btStartRegimsClick() {}
    virtual void btStopRegimsClick() {}

    // ---- controls of the composite page ----
    QWidget* pageRegims = nullptr;
    QGroupBox* gbRegims = nullptr;
    QTableWidget* sgrRegims = nullptr;
    std::vector<QComboBox*> ContactCombos;
    QPushButton* btAddReg = nullptr;
    QPushButton* btChangeRegim = nullptr;
    QPushButton* btDeleteReg = nullptr;
    QRadioButton* rbAC = nullptr;
    QRadioButton* rbDC = nullptr;
    QWidget* pnPreviewRegims = nullptr;
    QPushButton* btStartRegims = nullptr;
    QPushButton* btStopRegims = nullptr;
    QLabel* pnTimeRegims = nullptr;

protected:
    /// The grid's data row of step s (0-based) and back.
    int CurrentStep() const;
    void SetCurrentStep(int step);

private:
    void BuildPage();
    void FillGrid();
    void RefreshAfterChooser(bool added, int newRow);
    bool filling_ = false;
};

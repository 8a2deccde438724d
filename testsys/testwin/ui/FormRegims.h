#pragma once
// The composite-regime level of the module window chain: the page on which the user builds a
// sequence of library regimes. This level holds the window's composite regime and the page's
// frame (the step-editor group, the preview panel, the run buttons and the running-time panel);
// the step grid and its commands are added here by the composite page itself.

#include "testsys/testwin/ui/FormGenDC.h"

class TListRegimsGeneral;
class TPoleCreate;

class TFormRegims : public TFormGenDC {
    Q_OBJECT
public:
    explicit TFormRegims(QWidget* parent = nullptr);

    /// The window's composite regime; none until the opener sets it. Not owned.
    TListRegimsGeneral* ListRegimsGeneral = nullptr;
    /// The grid's top row when the contact combos were last built.
    int LastTopRow = 1;

    /// Fills the page from the composite regime (the composite page fills it in).
    virtual void ShowCompositeRegime(bool resetZoom) { (void)resetZoom; }
    /// Rebuilds the contact combos of the step grid (the composite page fills it in).
    virtual void BuildContactCombos() {}
    /// The composite regime's preview graph, when it has one.
    virtual TPoleCreate* CompositePreview() const { return nullptr; }
    /// An input's action: the base's handling, then the contact combos, since only inputs that
    /// stop the regime may end a step.
    void cbRegInChange(int i) override;

    virtual void btStartRegimsClick() {}
    virtual void btStopRegimsClick() {}

    // ---- controls of the composite page ----
    QWidget* pageRegims = nullptr;
    QGroupBox* gbRegims = nullptr;
    QWidget* pnPreviewRegims = nullptr;
    QPushButton* btStartRegims = nullptr;
    QPushButton* btStopRegims = nullptr;
    QLabel* pnTimeRegims = nullptr;

private:
    void BuildPage();
};

#pragma once
// The six-output AC vector diagram of the distance test. Its outputs are not edited freely:
// CalcVectors derives them from the linked fault model (a fault of the model's type at the
// test point Z behind the source, with the chosen quantity held fixed) and locks the vectors
// the model derives; an edit of one of the others is solved back into the model
// (ApplyCoupling), so that the six outputs again describe a fault of that type.
//
// Stream: the vector-diagram stream followed by the diagram's name (int32 length, then the
// characters in code page 1251). The fault model is stored by the owner after it.

#include <string>

#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/regimes/VectDiagram.h"

class TVectDiagramDyst : public TVectDiagram {
public:
    /// The vector diagram on `config`; the owner links the fault model afterwards.
    explicit TVectDiagramDyst(TConfigGeneral* config);

    /// The fault model (not owned): the test object's, or the copy a library entry owns.
    TParamDyst* Model = nullptr;

    /// Solves the model back after the user changed one phase vector (angleChanged: its angle
    /// was typed; value edits and drags pass false). At most two passes: when a vector is cut
    /// at its range maximum, the edited vector is put back to its previous value and angle
    /// and solved again from there. False when the last pass was cut as well. Needs a model
    /// (true without one, nothing coupled).
    bool ApplyCoupling(TVector* changed, bool angleChanged, TVectInputMode uInputMode,
                       TVectInputMode iInputMode) override;
    /// The vector diagram's Assign; the model is not copied (the caller copies it).
    void Assign(const TVectDiagram& source) override;
    void Write(ByteWriter& f) const override;
    /// The vector diagram, then the name. A short stream throws ReadError.
    void Read(ByteReader& f) override;

    /// The forward fault calculation: the six phase vectors of a fault of the model's type at
    /// its test point, the test current lowered where the source cannot drive it (RealCurrent),
    /// RealVoltage and ZSForCurrent written into the model, the edit locks applied, and the
    /// outputs sent live while a steady AC output runs. Nothing without a model.
    void CalcVectors();
    /// Value and angle of the six phase vectors editable.
    void UnlockAllVectors();
    /// Locks the values (or values and angles) of the vectors the model derives for its fault
    /// type and fixed quantity.
    void ApplyEditLocks();

    /// The diagram's protocol page, appended to `reports`.
    void AddReport(TReportComment comment, const TConfigGeneral& config, TReportPages& reports,
                   const std::string& title);
};

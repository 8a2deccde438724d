#pragma once
// The point dialog of the synchronizer test ("Значение координаты"): one test point, or the
// begin and end of a trajectory, typed as differences of system 2 from system 1.

#include <QDialog>

class QGroupBox;
class QLineEdit;

class TFormdUdf : public QDialog {
    Q_OBJECT
public:
    /// FormCreate: captions, the two groups and the buttons.
    explicit TFormdUdf(QWidget* parent = nullptr);

    // The dialog's values: a single point or a trajectory's begin, and its end.
    double df = 0, dU = 0, dPhi = 0;
    double df2 = 0, dU2 = 0, dPhi2 = 0;
    // System 1, for the limits.
    double U1 = 100, F1 = 50;

    /// Mode 1 shows the single-point group, any other the begin and end groups; writes the
    /// values with 2 decimals.
    void ShowValues(int mode);
    /// Validates and stores the edit that was left (or where Enter was pressed).
    void edParamExit(QLineEdit* edit);

    QGroupBox* gbPoint = nullptr;
    QGroupBox* gbBegin = nullptr;  // "Начало"
    QGroupBox* gbEnd = nullptr;    // "Конец"
    QLineEdit *eddf = nullptr, *eddU = nullptr, *eddPhi = nullptr;
    QLineEdit *eddf1 = nullptr, *eddU1 = nullptr, *eddPhi1 = nullptr;
    QLineEdit *eddf2 = nullptr, *eddU2 = nullptr, *eddPhi2 = nullptr;

private:
    QGroupBox* Group(const QString& title, QLineEdit*& f, QLineEdit*& u, QLineEdit*& phi);
    double* ValueOf(QLineEdit* edit);
};

/// Shows the dialog on the six values (in and out) with system 1's U1 and F1 for the limits
/// (Phi1 is not used). Mode 1: one point (df, dU, dPhi); otherwise begin and end. Returns the
/// modal result: 1 OK (all six written back), 2 Cancel (none).
int ExecuteSynchroPointDialog(int Mode, double& dU, double& dPhi, double& df, double& dU2,
                              double& dPhi2, double& df2, double U1, double Phi1, double F1,
                              QWidget* parent = nullptr);

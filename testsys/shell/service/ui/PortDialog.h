#pragma once
// The exchange-port dialog: port number and speed of the test-set port.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The speeds the test set runs at, in the order of the dialog's list.
inline constexpr int kPortSpeeds[3] = {115200, 460800, 921600};

class TFormCfgPort : public QDialog {
    Q_OBJECT
public:
    TFormCfgPort(int portNumber, int portSpeed, QWidget* parent = nullptr);

    int PortNumber() const { return number_; }
    int PortSpeed() const { return speed_; }

    QLineEdit* edPort = nullptr;    ///< the number; editable only after "..."
    QLabel* lbDevice = nullptr;     ///< the device the number opens ("/dev/ttyS0")
    QLabel* lbNumbers = nullptr;    ///< which numbers name which devices
    QComboBox* cbSpeed = nullptr;   ///< "115200", "460800", "921600"
    QPushButton* btPort = nullptr;  ///< "...": stops the link so that another port can be chosen
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

private:
    void SpeedChosen(int index);
    void PortButtonClick();
    void PortEdited();

    int number_;
    int speed_;
};

/// Runs the dialog. OK stores the number and speed and gives the speed to the test-set port at
/// once (another number drops the link until that port answers); Cancel gives the port the
/// stored ones back. The link's polling, stopped by "...",
/// runs again after either. Returns the modal result (1 OK, 2 Cancel).
int ExecutePortDialog(int& portNumber, int& portSpeed, QWidget* parent = nullptr);

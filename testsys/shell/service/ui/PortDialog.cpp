#include "testsys/shell/service/ui/PortDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/MessageService.h"
#include "platform/SerialPort.h"
#include "testsys/shell/link/DataModuleCom.h"
#include "testsys/shell/service/PortNumbers.h"
#include "testsys/shell/service/ui/DialogButtons.h"

namespace {

/// The device the link opens for a number (the run's own folder of devices, when it has one).
QString DeviceOf(int number) {
    const std::string path = DataModuleCom && DataModuleCom->PortDevice
                                 ? DataModuleCom->PortDevice(number)
                                 : SerialPortDevicePath(number);
    return QString::fromStdString(path);
}

/// The test-set port takes a number and speed; a port that refuses the speed is reopened by
/// the next poll tick anyway.
void ApplyToTestSetPort(int number, int speed) {
    if (!DataModuleCom) return;
    // What the test set on the old port answered says nothing of the new one: the link is down
    // until the new port answers a poll.
    if (number != DataModuleCom->PortNumber) DataModuleCom->Disconnect();
    DataModuleCom->PortNumber = number;
    DataModuleCom->PortSpeed = speed;
    try {
        DataModuleCom->dComPort.SetBaud(speed);
    } catch (const SerialPortError&) {
        DataModuleCom->PortUnusable = true;
    }
}

}  // namespace

TFormCfgPort::TFormCfgPort(int portNumber, int portSpeed, QWidget* parent)
    : QDialog(parent), number_(portNumber), speed_(portSpeed) {
    setWindowTitle("Порт обмена");
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Номер порта:", this), 0, 0);
    edPort = new QLineEdit(QString::number(portNumber), this);
    edPort->setEnabled(false);
    edPort->setMaximumWidth(60);
    grid->addWidget(edPort, 0, 1);
    btPort = new QPushButton("...", this);
    btPort->setAutoDefault(false);
    btPort->setMaximumWidth(30);
    grid->addWidget(btPort, 0, 2);
    lbDevice = new QLabel(DeviceOf(portNumber), this);
    lbDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(lbDevice, 0, 3);
    grid->addWidget(new QLabel("Скорость:", this), 1, 0);
    cbSpeed = new QComboBox(this);
    for (int s : kPortSpeeds) cbSpeed->addItem(QString::number(s));
    int index = 0;  // a speed not in the list shows the first item but is kept
    for (int i = 0; i < 3; ++i)
        if (kPortSpeeds[i] == portSpeed) index = i;
    cbSpeed->setCurrentIndex(index);
    grid->addWidget(cbSpeed, 1, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    main->addLayout(grid);
    // Which numbers open which devices: an adapter is chosen by its own number, without a link.
    lbNumbers = new QLabel(QString::fromUtf8(kPortNumbersText).replace(", ", ",\n"), this);
    lbNumbers->setEnabled(false);
    main->addWidget(lbNumbers);
    const TDialogButtons b = AddDialogButtons(this, main);
    btOk = b.Ok;
    btCancel = b.Cancel;

    connect(cbSpeed, &QComboBox::activated, this, &TFormCfgPort::SpeedChosen);
    connect(btPort, &QPushButton::clicked, this, &TFormCfgPort::PortButtonClick);
    connect(edPort, &QLineEdit::editingFinished, this, &TFormCfgPort::PortEdited);
}

void TFormCfgPort::SpeedChosen(int index) {
    if (index >= 0 && index < 3) speed_ = kPortSpeeds[index];
}

void TFormCfgPort::PortButtonClick() {
    if (DataModuleCom) {
        DataModuleCom->PortUnusable = true;
        DataModuleCom->ComTimer.SetEnabled(false);
    }
    edPort->setEnabled(true);
    edPort->setFocus();
    edPort->selectAll();
}

void TFormCfgPort::PortEdited() {
    const TIntEditResult r = ValidatePortNumber(edPort->text().toStdString(), number_);
    // The text goes back before the message: the box takes the focus, and the focus-out
    // validates again, which must then find the accepted text and stay quiet.
    edPort->setText(QString::fromStdString(r.Text));
    number_ = r.Value;
    lbDevice->setText(DeviceOf(number_));
    for (const std::string& m : r.Messages) ShowError(m);
}

int ExecutePortDialog(int& portNumber, int& portSpeed, QWidget* parent) {
    TFormCfgPort dlg(portNumber, portSpeed, parent);
    const int result = dlg.exec() == QDialog::Accepted ? mrOk : mrCancel;
    if (result == mrOk) {
        portNumber = dlg.PortNumber();
        portSpeed = dlg.PortSpeed();
    }
    ApplyToTestSetPort(portNumber, portSpeed);
    // "..." stops the poll; the link must not stay dead whichever way the dialog ends.
    if (DataModuleCom) DataModuleCom->ComTimer.SetEnabled(true);
    return result;
}

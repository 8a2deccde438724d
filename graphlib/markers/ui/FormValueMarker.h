#pragma once
// The two small marker dialogs: a marker's time, and a marker's name with the side of its
// label.

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QRadioButton;

/// "Время маркера: <name>": the time in seconds. OK takes it only when it is a number.
class TFormValueMarker : public QDialog {
    Q_OBJECT
public:
    TFormValueMarker(const std::string& markerName, double time, QWidget* parent = nullptr);

    double Time = 0;  // [s]
    QLineEdit* TimeEdit() const { return edTime; }

protected:
    void done(int result) override;

private:
    QLineEdit* edTime = nullptr;
};

/// "Название маркера": the name, and "Выравнивание текста" with "Справа" (0) and "Слева" (1).
class TFormNameMarker : public QDialog {
    Q_OBJECT
public:
    TFormNameMarker(const std::string& name, int32_t align, QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return edName; }
    QRadioButton* AlignButton(int index) const { return index == 0 ? rbRight : rbLeft; }
    std::string Name() const;
    int32_t Align() const;

private:
    QLineEdit* edName = nullptr;
    QRadioButton* rbRight = nullptr;
    QRadioButton* rbLeft = nullptr;
};

/// 1 with Time written back when confirmed, 2 otherwise.
int ExecuteMarkerTimeDialog(const std::string& MarkerName, double& Time, QWidget* parent = nullptr);
/// 1 with Name and Align (0 right, 1 left) written back when confirmed, 2 otherwise.
int ExecuteMarkerNameDialog(std::string& Name, int32_t& Align, QWidget* parent = nullptr);

#pragma once
// The validated numeric edits on Qt controls: read the control's text, validate it
// (graphlib/core/ValidatedEdit.h), write the accepted text back, show the messages in error boxes
// through the message service, and return the value. A missing control returns 0 and shows
// nothing.

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

double ValidateFloatEdit(QLineEdit* edit, int digits, double def);
double ValidateAngleEdit(QLineEdit* edit, int digits, double def);
double ValidateFloatEditRange(QLineEdit* edit, int digits, const std::string& maxLabel, double max,
                              double min, double def);
double ValidateFloatComboRange(QComboBox* combo, int digits, double max, double min, double def);
int32_t ValidateIntEditRange(QLineEdit* edit, int32_t min, int32_t max, int32_t def,
                             const std::string& maxLabel);

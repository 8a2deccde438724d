#pragma once
// The texts the two-ended and branched-line dialogs share (their design captions are
// Ukrainian), and how both show a result.

#include "faultloc/DataKZ.h"
#include "faultloc/ui/FormKZ.h"

/// The texts of a two-ended or branched-line dialog with its window caption and user files.
TKZFormTexts MultiEndedTexts(const char* window, const char* libFilter, const char* libExt);

/// Shows a result code of the two-ended or branched-line method as an information or error box.
void ShowMultiEndedResult(const TDataKZ& data, int code, bool branchFlag);

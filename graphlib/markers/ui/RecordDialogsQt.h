#pragma once
// The record displays' dialogs as windows: installs the Qt forms as the record-dialog service
// (graphlib/markers/RecordDialogs.h). The record display's view installs it when it is created and
// no other service is installed.

/// Installs the Qt record dialogs unless a service is installed already.
void InstallQtRecordDialogs();

#pragma once
// The recorder downloads of the File menu's "Флеш память ZIRIZI" submenu: the module's
// download entries run them on LPT1 (/dev/parport0) with their progress windows and save
// dialogs ("Файли осцилограм Tarvo-2 (*.fa2)", "Формат РПН (*.EPK)").

class TDataModuleOsc;

/// Sets the module's port, its two save dialogs and its three download entries.
void InstallFlashDownloads(TDataModuleOsc& module);

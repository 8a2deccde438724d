#pragma once
// The oscillograph's three recorder downloads as the File menu's "Флеш память ZIRIZI" entries
// run them, with their messages: "Tarvo" (the main recorder's new records and its event log),
// "Мини-Tarvo" (the mini recorder's whole card into 32 .fa2 files) and "РПН" (the tap-changer
// recorder into an .EPK). The windows supply the port, the progress windows and the file
// dialogs; one download runs at a time.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "oscillograph/flash/FlashProgress.h"
#include "platform/ParallelPort.h"

// Messages of the downloads.
inline constexpr const char* kReadAbortedText =
    "Считывание флеш памяти было прервано пользователем!";
inline constexpr const char* kReadErrorText = "Ошибка во время считывания флеш памяти!";
inline constexpr const char* kNoNewRecordsText = "Новых осцилограмм на флеш памяти нет!";
inline constexpr const char* kRecordsReadText = "Считано новых осцилограмм";
inline constexpr const char* kRecordsFolderText = "Файлы осцилограмм записаны в каталог";
inline constexpr const char* kWriteAbortedText =
    "Запись осцилограмм на диск была прервана пользователем!";
inline constexpr const char* kWriteErrorText = "Ошибка во время записи!";
inline constexpr const char* kOverwriteText = "Файл с таким именем уже существует. Переписать?";
inline constexpr const char* kCannotWriteText = "Не удается записать файл";

/// The line of a download's file that could not be written: "Не удается записать файл
/// <name>." and, when the system told one, the reason in the program's words on a line of its
/// own.
std::string CannotWriteText(const std::string& name, const std::exception& e);

/// What a download needs from the program.
struct TFlashCommandEnv {
    /// The parallel port (not yet opened).
    std::function<std::unique_ptr<ParallelPort>()> CreatePort;
    /// The progress window of the ZIRIZI downloads and the gauge of the tap-changer download
    /// (whose Close fills the bar and waits a second first).
    IFlashProgress* Progress = nullptr;
    IFlashProgress* Gauge = nullptr;
    /// The program folder with its trailing separator.
    std::string ProgramFolder;
    /// The save dialogs of the mini recorder's files and of the .EPK; empty when cancelled.
    std::function<std::string()> AskMiniFileName, AskTapChangerFileName;
};

void DownloadTarvo(TFlashCommandEnv& env);
void DownloadMiniTarvo(TFlashCommandEnv& env);
void DownloadTapChanger(TFlashCommandEnv& env);

/// A download is running (its entries wait for it).
bool FlashDownloadRunning();

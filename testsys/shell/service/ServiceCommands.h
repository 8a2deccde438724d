#pragma once
// The test-set service commands of the main window: sound, mains and GPS synchronisation, the
// GPS start time, the system-functions password, the device information, and the program-wide
// switches they keep. Only the link's sending side is used here; nothing waits for an answer.

#include <cstdint>
#include <string>
#include <string_view>

#include "graphlib/core/TextUtils.h"
#include "testsys/shell/link/LinkCut.h"

inline constexpr const char* kNoPasswordText = "Не задан пароль!";
inline constexpr const char* kBadTimeText = "Не правильно задано время!";
inline constexpr const char* kAnalogNotSentText =
    "Нет связи с устройством! Изменение режимов по аналоговым входам не было выполнено!";

/// The user's link switch ("Связь" / "Без связи"); false at every start. While it is off no
/// run puts an output on the test set: a run refuses to start, and one going ends.
extern bool LinkEnabled;
/// 1 after the sound was switched on from the menu, else 0.
extern int SoundOn;
/// 1 after synchronisation from the mains was switched on from the menu, else 0.
extern int NetworkSyncOn;
/// Synchronisation from GPS chosen in the menu.
extern bool GpsSyncOn;
/// The GPS start time last entered (only its time of day counts); 00:00:00 at start.
extern TDateTime GpsStartTime;
/// What the test set offers.
extern bool NetworkSyncAvailable, GpsAvailable, AuxSupplyAvailable;

/// The link module exists and the test set answers.
bool LinkConnected();

/// What the lines under "Нет связи с устройством!" say of the test set's port: the port the link
/// tried, what stands in its way, and where another one is chosen.
inline constexpr const char* kPortAnswerlessText = "открыт, но установка не отвечает";
inline constexpr const char* kPortMissingText = "такого устройства нет";
inline constexpr const char* kPortNoAccessText =
    "нет прав на чтение и запись (пользователь должен быть в группе dialout)";
inline constexpr const char* kPortBusyText = "занят другой программой";
inline constexpr const char* kPortNotTerminalText = "это не последовательный порт";
inline constexpr const char* kPortUnnamedText = "номер не называет устройства";
inline constexpr const char* kPortFailsText = "не открывается";
inline constexpr const char* kChoosePortText =
    "Другой порт выбирается командой «Конфигурация → Порт обмена...».";
/// The port the link tries and what of it is known, as a line of a box: "Порт COM1
/// (/dev/ttyS0): такого устройства нет."; empty without the link module.
std::string TestSetPortLine();
/// The box of a command that found the test set not answering: "Нет связи с устройством!" and,
/// on lines of their own, TestSetPortLine and kChoosePortText.
std::string NoLinkPortText();

/// The lines a box adds under "Нет связи с устройством!" when the link switch is off: a run ended
/// by the switch, and a run refused while the test set answers all the same (the poll keeps the
/// link up whatever the switch says).
inline constexpr const char* kLinkSwitchedOffLine = "Связь выключена.";
inline constexpr const char* kLinkSwitchedOffAnsweringText =
    "Связь выключена, хотя установка отвечает. Включите связь командой \"Без связи\" и "
    "повторите.";
/// The first lines of the box of a run the link switch ended.
std::string LinkSwitchedOffText();
/// Whether the link switch lets a run (or the calibration output) put outputs on the test set.
/// While it is off, one warning box says so, and whether the test set answers meanwhile.
bool LinkSwitchLetsRunStart();
/// The one box of a run that ended because the link switch went off: LinkSwitchedOffText and,
/// on a line of its own, what was cut (when given).
void ShowLinkSwitchedOff(const std::string& what);

/// What the configuration menu sets each time it opens: every capability offered, and six
/// analog inputs with their measuring functions when no count is known.
void RefreshCapabilities();

/// Whether the menu ticks the sound, and the mains synchronisation: as the test set's last
/// status shows it while the link is up (what it holds), else as the program last set it.
bool SoundShownOn();
bool NetworkSyncShownOn();
/// Switches the sound over from the state the menu shows while connected: sends 27 (on) or 26
/// (off) as a setting the link keeps (it goes again to a test set switched off and on), and
/// takes the new state only when the byte went out. False when nothing changed.
bool ToggleSound();
/// The same for mains synchronisation: 29 (on) or 2A (off).
bool ToggleNetworkSync();

/// Hours, minutes and seconds of a time of day.
struct TTimeOfDay {
    int Hours = 0, Minutes = 0, Seconds = 0;
    friend bool operator==(const TTimeOfDay&, const TTimeOfDay&) = default;
};
/// The time of day of t to the nearest second, wrapped into 00:00:00..23:59:59 (a time moved
/// before midnight or past it by a zone shift comes round).
TTimeOfDay TimeOfDay(TDateTime t);

/// While connected: the time of day of `localTime` in UTC as EA, seconds, minutes, hours, a
/// setting the link keeps; a port error is ignored. False when nothing was sent.
bool SendGpsStartTime(TDateTime localTime);

/// The system-functions password: an empty one shows "Не задан пароль!" and sends nothing;
/// otherwise E3, the length and the characters (code page 1251). A port error is shown.
/// True when it was sent.
bool SendSystemPassword(const std::string& password);

/// While connected sends E1 (a port error is ignored); otherwise shows "Нет связи с
/// устройством!". True when it was sent.
bool SendAboutDevice();

/// After the analog-input dialog: while connected sends the whole analog-input configuration
/// and empties the measuring windows; otherwise shows the message that nothing was changed.
void SendAnalogInputConfigOrReport();

/// Writes hours, minutes and seconds of t into characters 1-2, 4-5 and 7-8 of text (the
/// template "00:00:00"), two digits each.
void FormatTimeHMS(std::string& text, TDateTime t);
/// The time of day typed as "HH:MM:SS"; false for a text of another shape or an impossible
/// time (hours above 23, minutes or seconds above 59).
bool ParseTimeHMS(std::string_view text, TDateTime& t);

#pragma once
// The small program-wide state of the graph library and a few helpers around the system:
// display and printing settings, the tool mode and command code of the record displays, the
// labels of the record formats and fault types, local time to UTC, millimetres to printer
// pixels, and the version of the build for the about boxes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphlib/core/TextUtils.h"

class TCHRFont;

/// Display and printing settings read by every drawing routine.
struct TSystemValue {
    int32_t PrinterPixelsX = 0;  // [pixels per inch] 0 until a record display prints
    int32_t PrinterPixelsY = 0;  // [pixels per inch]
    std::string ProgramFolder;   // with a trailing '/'; set by the main window at creation
    std::string FontName = "Microsoft Sans Serif";  // axis labels, legends, zone diagrams
    int32_t FontSize = 8;                           // [pt] screen size of those texts
    int32_t SmallFontSize = 6;                      // [pt] zone diagram and characteristic preview
    int32_t PrintFontSize = 6;                      // [pt] printed record displays
    /// The stroke font "small.chr" of the program folder; created and freed by the main
    /// window, not owned here.
    TCHRFont* StrokeFont = nullptr;
};

/// The one instance of the program.
extern TSystemValue SystemValue;

using TGraphToolMode = int32_t;
using TOscCommand = int32_t;

/// The current tool of every record display (0 at start).
extern TGraphToolMode GraphToolMode;
/// The tool in force before a press switched the tool for one drag.
extern int32_t SavedGraphToolMode;
/// A pending command for the oscillograph's command timer (0: none).
extern TOscCommand OscCommand;

/// The index 0..4 of a record-format label ("Текстовый (*.TGR)" ... "РПН (*.RPN)"); any
/// other text gives 0.
int32_t GetRecordFormatIndex(std::string_view label);
/// The label of index 0..4; empty for any other index.
std::string GetRecordFormatLabel(int32_t index);
/// The name of fault type 0..6 ("Трехфазное КЗ" ...); empty for any other code.
std::string GetFaultTypeName(int32_t code);

/// Millimetres to printer pixels: Round(PrinterPixelsX * mm / 25.4), ties to even.
int32_t MmToPixelsX(double mm);
int32_t MmToPixelsY(double mm);

/// The bias in minutes (UTC = local time + bias) of the system's time zone at a moment given
/// in seconds since 1970; false when the zone cannot be queried.
bool TimeZoneBiasAt(int64_t unixSeconds, int32_t& biasMinutes);
/// Local time to UTC with the bias in force now (daylight time included when it is in
/// force); t unchanged when the zone cannot be queried.
TDateTime LocalTimeToUtc(TDateTime t);

/// The version of this build, in place of a file's version resource: every program built from
/// this tree carries the same version.
class TVerInfoRes {
public:
    /// fileName names the program file (for the name keys); the version is the build's.
    explicit TVerInfoRes(std::string fileName = {});

    /// "major.minor (release.build)".
    std::string GetFileVersionText() const;
    /// One of the ten standard keys, 0..9: company name, file description, file version,
    /// internal name, legal notice, trademarks, original file name, product name, product
    /// version, comments; empty when the build carries no such string.
    std::string GetStringValue(uint8_t keyIndex) const;
    /// The build flags: "Debug" when the build keeps its assertions (NDEBUG unset).
    const std::vector<std::string>& Flags() const { return flags_; }
    const std::string& FileName() const { return fileName_; }

    int Major() const;
    int Minor() const;
    int Release() const;
    int Build() const;

private:
    std::string fileName_;
    std::vector<std::string> flags_;
};

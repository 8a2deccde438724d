#pragma once
// The parameters of a COMTRADE export of a record display: station, device, frequencies, time
// stamps and the conversion coefficients of every channel, prefilled from the display, edited
// in the export dialog and then written by ExportComtrade (ComtradeExport.h).
//
// The texts of the export dialog are turned into parameters here too, so that the window only
// shows them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TPoleGraph;

/// One analog channel of the export. A data value is written as Round((X - B) / A).
struct TAnalog {
    std::string Name;
    std::string Phase;
    std::string Component;  // circuit component being monitored
    std::string Units;
    double Skew = 0;   // [us] time skew of the channel
    double A = 0.001;  // multiplier of the conversion; never 0 in an export
    double B = 0;      // offset of the conversion
    int32_t Min = 0;   // range of the data values, as written in the configuration file
    int32_t Max = 0;
};

/// One digital (status) channel of the export.
struct TDyscret {
    std::string Name;
    int32_t State = 0;  // normal state
};

using MasAnalog = std::vector<TAnalog>;
using MasDyscret = std::vector<TDyscret>;

/// The export parameters of one display.
class TDataComtrade {
public:
    int32_t AnalogCount = 0;
    int32_t DigitalCount = 0;
    std::string StationName;
    int32_t DeviceNumber = 0;
    double LineFrequency = 0;  // [Hz] nominal line frequency
    double SampleRate = 0;     // [Hz] rate of the common sample grid
    MasAnalog Analogs;         // one per analog curve, in display order
    MasDyscret Digitals;       // one per discrete curve (Kind 1), in display order
    std::string StartStamp;    // "mm/dd/yy,hh:mm:ss.ssssss" of the first sample
    std::string TriggerStamp;  // the same form, of the trigger

    /// Line frequency 50 Hz, empty stamps, the sample rate 1 / the smallest mean sample
    /// interval of the curves (kept when there is none), and one channel per curve with the
    /// curve's name and the default coefficients.
    void FillFromPole(const TPoleGraph& Display);
};

/// The stamp the dialog shows while a stamp is empty.
inline constexpr const char* kDefaultComtradeStamp = "01/01/00,00:00:00.000000";

inline constexpr const char* kComtradeZeroAText = "Коэффициент A не может быть равен нулю!";
inline constexpr const char* kComtradeRateText = "Частота дискретизации должна быть больше нуля!";

/// Columns of an analog row of the dialog after its number column.
enum TComtradeAnalogColumn {
    acName,
    acPhase,
    acUnits,
    acComponent,
    acSkew,
    acA,
    acB,
    acMin,
    acMax
};
/// Columns of a digital row after its number column.
enum TComtradeDigitalColumn { dcName, dcState };

/// The texts of the export dialog's fields.
struct TComtradeDialogTexts {
    std::string StationName, DeviceNumber, LineFrequency, SampleRate, StartStamp, TriggerStamp;
    std::vector<std::array<std::string, 9>> Analogs;   // by TComtradeAnalogColumn
    std::vector<std::array<std::string, 2>> Digitals;  // by TComtradeDigitalColumn
};

/// The texts the dialog opens with: frequencies and skews with 2 decimals, A and B with 8,
/// the default stamp in place of an empty one.
TComtradeDialogTexts ComtradeDialogTexts(const TDataComtrade& Data);

/// What stops the dialog from closing with OK.
struct TComtradeDialogCheck {
    enum Field { None, SampleRate, AnalogA };
    Field Fault = None;
    int Row = -1;  // the analog row of a zero A
    std::string Message;
    bool Ok() const { return Fault == None; }
};

/// Takes the dialog's texts back into Data: texts without their commas, the stamps as typed,
/// numbers that do not convert keep their previous values. A sample rate that is not positive
/// or an A of 0 changes nothing and is returned with its message.
TComtradeDialogCheck TakeComtradeDialogTexts(const TComtradeDialogTexts& Texts,
                                             TDataComtrade& Data);

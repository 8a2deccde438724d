#pragma once
// The parameters of a COMTRADE export of a record display: station, device, frequencies, time
// stamps and the conversion coefficients of every channel, prefilled from the display, edited
// in the export dialog and then written by ExportComtrade (ComtradeExport.h).
//
// The texts of the export dialog are turned into parameters here too, so that the window only
// shows them.

#include <array>
#include <cstdint>
#include <limits>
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
    /// The smallest and the largest value the channel exports (display scale applied), not
    /// written: no number while unknown or when the channel has no value.
    double Lowest = std::numeric_limits<double>::quiet_NaN();
    double Highest = std::numeric_limits<double>::quiet_NaN();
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
    std::string DeviceNumber = "0";  // recording device identification, as written
    double LineFrequency = 0;        // [Hz] nominal line frequency
    double SampleRate = 0;           // [Hz] rate of the common sample grid
    MasAnalog Analogs;               // one per analog curve, in display order
    MasDyscret Digitals;             // one per discrete curve (Kind 1), in display order
    std::string StartStamp;          // "mm/dd/yy,hh:mm:ss.ssssss" of the first sample
    std::string TriggerStamp;        // the same form, of the trigger
    bool MarksGaps = false;          // a curve misses samples: the file marks them (99999)

    /// The station, the device and the line frequency the record gives (without commas; a
    /// line frequency only when above 0 and plausible), else an empty station, device "0" and
    /// 50 Hz; the sample rate of the fastest curve, on whose grid every one of its samples
    /// has a line of its own (1 / GetSampleGridStep; kept when there is none); the stamps of the
    /// record's first sample (moved to the start of the export) and of its trigger where the record
    /// gives them, else empty; and one channel per curve: the record's identifier, phase, component
    /// and units where it gives them (else the curve's name and nothing), and for an analog one the
    /// coefficients that spread its values over the data field (FitComtradeChannel).
    void FillFromPole(const TPoleGraph& Display);
};

/// The stamp the dialog shows while a stamp is empty.
inline constexpr const char* kDefaultComtradeStamp = "01/01/00,00:00:00.000000";

inline constexpr const char* kComtradeZeroAText = "Коэффициент A не может быть равен нулю!";
inline constexpr const char* kComtradeRateText = "Частота дискретизации должна быть больше нуля!";
/// The message of a typed line frequency the program's own reader would not believe.
std::string ComtradeLineFrequencyText();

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

/// The texts the dialog opens with: frequencies and skews with 2 decimals, A and B with 8
/// (a smaller one, which 8 decimals would show as 0 or with few digits, with its significant
/// digits), the default stamp in place of an empty one.
TComtradeDialogTexts ComtradeDialogTexts(const TDataComtrade& Data);

/// What stops the dialog from closing with OK.
struct TComtradeDialogCheck {
    enum Field { None, LineFrequency, SampleRate, AnalogA, AnalogRange };
    Field Fault = None;
    int Row = -1;  // the analog row of a zero A or of values the coefficients do not fit
    std::string Message;
    bool Ok() const { return Fault == None; }
};

/// Takes the dialog's texts back into Data: texts (the device too) without their commas, the
/// stamps as typed, numbers as typed; a number whose text is still the one shown keeps its
/// exact value, one that does not convert its previous value. A channel whose A or B was
/// changed while its Min and Max were not gets the Min and Max of its values under the new
/// coefficients. A line frequency the reader would not believe (PlausibleLineFrequency), a
/// sample rate that is not positive, an A of 0, or coefficients under which a channel's values
/// do not fit the data field or its Min..Max (ComtradeChannelProblem) change nothing and are
/// returned with the message.
TComtradeDialogCheck TakeComtradeDialogTexts(const TComtradeDialogTexts& Texts,
                                             TDataComtrade& Data);

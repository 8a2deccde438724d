#pragma once
// The recorded-waveform regime: six waveforms cut from record signals and played on the six
// outputs Ua, Ub, Uc, Ia, Ib, Ic of the test set.
//
// The regime's page fills the six channels from record signals and shows them in a preview
// display; the cut (the preview's visible range, resampled to the test set's sample period,
// starting at 0) is kept in a data file named after the regime beside the test object: the
// saved file ".OGR" and the working copy ".OGT", both of this layout (little-endian):
//
//   0    131  file header: "OGR", "V2.0", "File of oscylograms"
//   131  var  regime name (Int32 length + cp1251 characters)
//   ...  var  six channel blocks Ua .. Ic: name (string), Int32 count n, n Doubles
//
// Values in the file are secondary (V, A); sample k of every channel lies at k times the test
// set's sample period from the start of the waveform.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "graphlib/core/Arrays.h"
#include "graphlib/core/DataFileHeader.h"
#include "platform/ByteStream.h"
#include "testsys/shell/config/DataObject.h"
#include "testsys/shell/report/ReportPage.h"

class TConfigGeneral;
class TDataResult;
class TFileHeadGraph;
class TPoleCreate;

/// Number of output channels of a recorded-waveform regime: 0 Ua, 1 Ub, 2 Uc, 3 Ia, 4 Ib, 5 Ic.
inline constexpr int kDigramChannelCount = 6;
/// Margin of the sample count and of the zero padding of the preview, s.
inline constexpr double kDigramEndTolerance = 1.1e-5;

/// The header of the recorded-waveform data files (.OGR and .OGT).
const TDataFileHeader& DigramFileHeader();

/// The contents of a data file as stored (secondary values).
struct TDigramFile {
    std::string Name;
    std::array<std::string, kDigramChannelCount> Names;
    std::array<MasReal, kDigramChannelCount> Values;
};
/// Parses the bytes of a data file. Nothing when the header is not the data files' (or the
/// file is shorter than a header); a damaged body throws ReadError with the message
/// "Ошибка чтения файла <name>!" for `path`. Values that are not finite numbers read as 0.
std::optional<TDigramFile> ParseDigramFile(const Bytes& data, const std::string& path);
/// The same for a file on disk; nothing also when it does not exist. A file that cannot be
/// opened throws ReadError with the same message.
std::optional<TDigramFile> ReadDigramFile(const std::string& path);

/// The peak limits of the outputs in the units the configuration shows: the AC voltage and
/// current maxima times sqrt 2, times the transformer ratios in primary mode (or always
/// secondary with `secondary`).
struct TOutputPeakLimits {
    double Voltage = 0;  ///< V or kV, instantaneous
    double Current = 0;  ///< A or kA, instantaneous
    double ForChannel(int channel) const { return channel < 3 ? Voltage : Current; }
};
TOutputPeakLimits OutputPeakLimits(const TConfigGeneral& config, bool secondary = false);
/// value limited to plus or minus `limit`, its sign kept.
double LimitToPeak(double value, double limit);

/// The waveforms of a recorded-waveform regime. Times and values of one channel have equal
/// lengths; a channel is empty when it has no values.
class TDataDigram {
public:
    std::array<std::string, kDigramChannelCount> Names;  ///< source signal of each channel
    double EndTime = 0;    ///< [s] latest channel end (with the display's time shift)
    double StartTime = 0;  ///< [s] earliest channel start (with the display's time shift)
    std::array<MasReal, kDigramChannelCount> Times;   ///< [s]
    std::array<MasReal, kDigramChannelCount> Values;  ///< V, A (kV, kA in primary mode)

    bool IsEmpty(int channel) const { return Values[static_cast<size_t>(channel)].empty(); }
    /// Empties the names and the arrays; both times 0.
    void Clear();
    /// The span of the non-empty channels with the time shifts of the display channels of
    /// `head` (no shift where the header has no such channel; no header: no shifts). Without
    /// data the end stays at the smallest positive Double and the start near the largest.
    void CalcTimeSpan(const TFileHeadGraph* head);
    /// Cuts every non-empty channel to the visible range start..end of the preview whose
    /// header is `head`: the display's scale and time shift are applied to the data and reset
    /// to 1 and 0, the channel is resampled with the test set's sample period and its times
    /// start at 0. Nothing unless end > 0.
    void Resample(TFileHeadGraph& head, double start, double end);
};

/// A recorded-waveform regime. Its name is the file-name text of the TGeneral part and the
/// base name of its data files.
class TDigram : public TGeneral {
public:
    TDigram() = default;

    TDataDigram Data;
    /// The preview display of the regime's page; attached by the page, not owned. Its header
    /// has one channel per output, in channel order.
    TPoleCreate* Preview = nullptr;

    const std::string& Name() const { return FileName; }

    /// Fills the preview's six channels from the data (padded with zeros to the common span,
    /// limited to the outputs' peaks) and redraws it. Nothing without a preview.
    void UpdateGraph(const TConfigGeneral& config, bool resetZoom);
    /// After the configuration's primary flag changed: voltages scaled by the voltage ratio,
    /// currents by the current ratio (multiplied when now primary, divided otherwise).
    void SwitchPrimarySecondary(const TConfigGeneral& config);

    /// The regime in an object file: name, six channels of (time, value) pairs, the preview's
    /// display settings.
    void Write(ByteWriter& f) const;
    /// Reads what Write wrote; the data change only when the whole stream was read (a short
    /// or damaged stream throws ReadError).
    void Read(ByteReader& f);

    /// Cuts the preview's visible range (see TDataDigram::Resample), writes the data file and
    /// redraws the preview. Nothing unless the preview's visible end is above 0. A failed
    /// write throws WriteError with the message to show; the previous file stays.
    void SaveDataFile(const std::string& path, const TConfigGeneral& config);
    /// The data file's bytes for the data as they are (values made secondary).
    Bytes DataFileBytes(const TConfigGeneral& config) const;
    /// Loads a data file: false, nothing changed, when it is missing or its header differs.
    /// A damaged file throws ReadError with the message to show, and nothing changes.
    bool LoadDataFile(const std::string& path, const TConfigGeneral& config);
    /// The same over the bytes of a data file; `path` names it in the message.
    bool LoadDataBytes(const Bytes& data, const std::string& path, const TConfigGeneral& config);

    /// Takes signal `index` of a record whose header is `head` into channel 0..5: its name
    /// and the times and values the header reads. Index -1 (or no header, or an index
    /// outside the channel table) leaves the channel empty. Then redraws the preview.
    void SetChannelFromRecord(int channel, TFileHeadGraph* head, int index,
                              const TConfigGeneral& config);

    /// What a run of the page plays: the range the preview shows (the data's span without a
    /// preview) resampled at the test set's sample period from 0, with the preview's scales
    /// and time shifts, in secondary values limited to the outputs' peaks, as output frames
    /// (12 bytes per sample, values negated). Empty when there is nothing to play.
    Bytes PlayFrames(const TConfigGeneral& config) const;

    /// Rebuilds the run result from the data and the regime's trips and shows it.
    void FillResult(const TConfigGeneral& config, TDataResult& result);
    /// Appends the regime's protocol page to `reports`.
    void AddReport(TReportComment comment, const std::string& moduleName, TReportPages& reports,
                   const TConfigGeneral& config);
};

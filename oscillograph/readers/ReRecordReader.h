#pragma once
// The RE record: a text description (.FG) beside a data file (.REC) of 4-byte IEEE floats.
//
// Description, read as numbers separated by blanks and line ends:
//   any first line
//   N<frame>                 the frame length: 32-bit words from one sample of a channel to
//                            its next
//   then groups until a line beginning with "E":
//   <c><integer>             group header: any first character but "E", an integer (not used)
//   type, -, n, t, count     type code (0 "I", 1 "U", 11 "Uф", 12 "F", any other keeps the
//                            label of the group before), n channels, the 1-based word of the
//                            group's time, its sample count
//   -, v, number             n times: the 1-based word of the channel's value and its number;
//                            the channel is named label + number ("U1")
// Sample k of a channel lies at word v + k * frame of the data file (byte 4 * (v - 1 + k *
// frame)), its time [s] at word t + k * frame. Each group has its own times and count, so every
// channel carries its own times (TRecord::ChannelTimes).
//
// A record is refused already when its header is read when its data file is missing or holds
// no sample of any channel.

#include <optional>
#include <string>
#include <string_view>

#include "oscillograph/readers/RecordReader.h"

class TReRecordReader : public IRecordReader {
public:
    std::string_view Name() const override { return "RE"; }
    int32_t RecordFormat() const override { return 3; }
    std::vector<std::string> Extensions() const override { return {".FG"}; }
    int Sniff(std::string_view head, std::string_view fileName) const override;
    TReadResult Read(const std::string& path, const TReadOptions& options) const override;
};

/// The same read from the description's text and the data file's bytes. Without a data file a
/// header is read and samples are not; with one, a header read refuses a record whose data file
/// holds no sample of any channel.
TReadResult ReadReRecordBytes(std::string_view description, std::optional<std::string_view> data,
                              const TReadOptions& options);

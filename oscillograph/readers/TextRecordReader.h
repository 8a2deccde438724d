#pragma once
// The text record (.TGR): a column table of numbers.
//
//   TGR                      the first line, any case, blanks around it allowed
//   t Ua Ub Uc               the names, separated by one or more blanks (a tab belongs to a
//                            name); the first names the time column, every further one a channel
//   0.0000 1.5 -2 3e-1       one sample a line: the time [s], then one value per channel,
//   ...                      separated by blanks or tabs, decimal point '.'
//
// Names are in code page 1251 (UTF-8 is taken as it is). A blank line is no sample. A line with
// fewer values than channels gives 0 for the missing ones (with a warning); values beyond the
// last channel are not read. Anything else that is not a number refuses the file with the line
// it stands in; so does a file without a sample line (already when the header is read).

#include <string>
#include <string_view>

#include "oscillograph/readers/RecordReader.h"

class TTextRecordReader : public IRecordReader {
public:
    std::string_view Name() const override { return "Текстовый формат"; }
    int32_t RecordFormat() const override { return 0; }
    std::vector<std::string> Extensions() const override { return {".TGR"}; }
    int Sniff(std::string_view head, std::string_view fileName) const override;
    TReadResult Read(const std::string& path, const TReadOptions& options) const override;
};

/// The same read from the file's text (tests, fuzzing, other readers of the format).
TReadResult ReadTextRecordBytes(std::string_view text, const TReadOptions& options);

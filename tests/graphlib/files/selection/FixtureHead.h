#pragma once
// A record format for the tests of the record dialogs: a text file whose lines are channel
// names (a line "#" ends the channel list). Channel i gets window i + 1, scale 1, no time
// shift, not selected, and colour i from a small table.

#include <string>

#include "graphlib/record/FileHeadGraph.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"

class FixtureHead : public TFileHeadGraph {
public:
    int Reads = 0;  // calls of ReadHead

    void ReadHead() override {
        ++Reads;
        const auto data = ReadWholeFile(Folder + FileName);
        if (!data) {
            ShowError("Файла с таким именем не существует!");
            return;
        }
        std::string text(data->begin(), data->end());
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string name = text.substr(start, end - start);
            start = end + 1;
            if (name == "#") break;
            if (name.empty()) continue;
            TData ch;
            ch.Name = name;
            ch.Window = ChannelCount + 1;
            ch.Colour = kColours[ChannelCount % 4];
            Channels.push_back(ch);
            ++ChannelCount;  // counts onto the header, as the recorders' readers do
            ++AnalogCount;
        }
    }
    void ReadChannel(int, MasReal&, MasReal&) override {}

    static constexpr TColor kColours[4] = {clRed, clGreen, clBlue, clWhite};
};

/// Writes a fixture record with the given channel names.
inline void WriteFixtureRecord(const std::string& path, const std::string& names) {
    WriteFileAtomic(path, names);
}

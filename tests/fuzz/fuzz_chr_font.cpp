// The stroke-font reader and the stroke text on hostile font files.

#include <cstddef>
#include <cstdint>

#include "graphlib/CHRFont.h"
#include "graphlib/CHRText.h"
#include "platform/RecordingCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCHRFont font;
    if (!font.LoadFromBytes(Bytes(data, data + size))) return 0;
    TCHRText text(&font);
    std::string all;
    for (int c = 0x20; c < 0x100; ++c) all += static_cast<char>(c);
    text.SetPosition({10, 10});
    text.SetAngleScale(30, 1.3, 0.7);
    RecordingCanvas canvas;
    for (const std::string& s : {all + "~Ab", std::string("Всё ~ ABC 123")}) {
        text.SetText(s);  // raw bytes among them: invalid UTF-8 becomes '?'
        text.Draw(canvas, MakeDrawTransform(0, 0, 1, 1));
        text.GetTextWidth();
        text.GetTextHeight();
    }
    for (int c = 0; c < 256; ++c) font.CharStrokes(static_cast<uint8_t>(c));
    return 0;
}

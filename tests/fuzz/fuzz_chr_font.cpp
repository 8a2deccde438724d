// The stroke-font reader and the stroke text on hostile font files.

#include <cstddef>
#include <cstdint>

#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/CHRText.h"
#include "platform/CodePage.h"
#include "tests/fuzz/CountingCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCHRFont font;
    if (!font.LoadFromBytes(Bytes(data, data + size))) return 0;
    TCHRText text(&font);
    std::string all;
    for (int c = 0x20; c < 0x100; ++c) all += static_cast<char>(c);
    text.SetPosition({10, 10});
    text.SetAngleScale(30, 1.3, 0.7);
    CountingCanvas canvas;
    // Every code once, raw bytes (invalid UTF-8, drawn as '?'), and Cyrillic over two lines.
    for (const std::string& s : {FromCp866(all), all, std::string("Всё~ABC 123")}) {
        text.SetText(s);
        text.Draw(canvas, MakeDrawTransform(0, 0, 1, 1));
        text.GetTextWidth();
        text.GetTextHeight();
    }
    return 0;
}

#include "platform/Color.h"
#include "platform/ColorContrast.h"

#include <algorithm>
#include <cmath>

TColor ResolveColor(TColor c) {
    if ((static_cast<uint32_t>(c) & 0xFF000000u) != 0x80000000u) return c & 0xFFFFFF;
    switch (c & 0xFF) {
        case 0x00:
            return RGB(200, 200, 200);  // scroll bar
        case 0x05:
            return clWhite;  // window
        case 0x08:
            return clBlack;  // window text
        case 0x0D:
            return RGB(0, 120, 215);  // highlight
        case 0x0E:
            return clWhite;  // highlight text
        case 0x0F:
            return RGB(240, 240, 240);  // button face
        case 0x10:
            return RGB(160, 160, 160);  // button shadow
        case 0x11:
            return RGB(109, 109, 109);  // gray text
        case 0x12:
            return clBlack;  // button text
        case 0x14:
            return clWhite;  // button highlight
        case 0x15:
            return RGB(105, 105, 105);  // 3D dark shadow
        case 0x16:
            return RGB(227, 227, 227);  // 3D light
        case 0x18:
            return RGB(255, 255, 225);  // info background
        default:
            return RGB(240, 240, 240);
    }
}

namespace {

double Linear(int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(TColor c) {
    return 0.2126 * Linear(GetRValue(c)) + 0.7152 * Linear(GetGValue(c)) +
           0.0722 * Linear(GetBValue(c));
}

}  // namespace

double ContrastRatio(TColor a, TColor b) {
    const double la = Luminance(ResolveColor(a)), lb = Luminance(ResolveColor(b));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor LegibleOn(TColor c, TColor background, double contrast) {
    if (c == clNone || c == clDefault) return c;
    const TColor colour = ResolveColor(c), paper = ResolveColor(background);
    if (ContrastRatio(colour, paper) >= contrast) return c;
    const bool light = ContrastRatio(clBlack, paper) >= ContrastRatio(clWhite, paper);
    // The colour at share t of the way to black (light paper) or white (dark paper).
    const auto towards = [&](double t) {
        const auto channel = [&](int v) {
            const double target = light ? 0 : 255;
            return static_cast<int>(std::lround(v + (target - v) * t));
        };
        return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)),
                   channel(GetBValue(colour)));
    };
    double lo = 0, hi = 1;  // the least share that gives the contrast
    for (int k = 0; k < 20; ++k) {
        const double mid = (lo + hi) / 2;
        (ContrastRatio(towards(mid), paper) >= contrast ? hi : lo) = mid;
    }
    return towards(hi);
}

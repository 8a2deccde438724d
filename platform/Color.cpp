#include "platform/Color.h"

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

/*
 * Measures and draws text in a stroke font, with '~' as the line break. Widths and glyphs are
 * looked up in code page 866, the font's own numbering, and font units become drawing units
 * through ScaleX and ScaleY. Draw lays out each point unrotated, turns it about the first point if
 * there is an angle, and only then maps it to screen pixels. Without a loaded font the sizes are 0
 * and nothing is drawn.
 */
#include "graphlib/drawing/CHRText.h"

#include <algorithm>

#include "platform/CodePage.h"

TCHRText::TCHRText(const TCHRFont* font) : ChrFont(font) {}

void TCHRText::SetAngleScale(int angle, double scaleX, double scaleY) {
    Angle = angle;
    ScaleX = scaleX;
    ScaleY = scaleY;
}

double TCHRText::GetTextHeight() const {
    if (!FontLoaded()) return 0;
    const double lines = 1 + std::count(Text.begin(), Text.end(), '~');
    // Three lines have three letter heights but two gaps: with Top 20, Descender -5 and ScaleY 2
    // the result is 150 plus 4 times LineGap.
    return (lines * (ChrFont->Top - ChrFont->Descender) + (lines - 1) * LineGap) * ScaleY;
}

double TCHRText::GetTextWidth() const {
    if (!FontLoaded()) return 0;
    const std::string oem = ToCp866(Text);
    int widest = 0, line = 0;
    for (unsigned char c : oem) {
        if (c == '~') {
            line = 0;
            continue;
        }
        line += ChrFont->CharWidth(c);
        // Taken after each character, so the last line counts without a closing '~'.
        widest = std::max(widest, line);
    }
    return widest * ScaleX;
}

void TCHRText::Draw(Canvas& canvas, const TDrawTransform& transform) {
    if (!FontLoaded() || Points.empty() || Text.empty() || !Visible) return;
    ApplyPen(canvas, Pen);
    const std::string oem = ToCp866(Text);
    const TDrawPoint p0 = Points[0];
    const double pitch = (ChrFont->Top - ChrFont->Descender + LineGap) * ScaleY;
    const double lines = 1 + std::count(oem.begin(), oem.end(), '~');
    // The first point lies on the baseline of the last line: of three lines, the first starts two
    // pitches above it.
    const double baseX = p0.X, baseY = p0.Y - pitch * (lines - 1);
    double xAcc = 0, yAcc = 0;
    for (unsigned char c : oem) {
        if (c == '~') {
            xAcc = 0;
            yAcc += pitch;
            continue;
        }
        // A character the font lacks takes no room, in step with the zero width it has in
        // GetTextWidth.
        if (!ChrFont->HasChar(c)) continue;
        bool firstMove = true;
        TPoint previous = canvas.PenPos();
        for (const TCHRStroke& s : ChrFont->CharStrokes(c)) {
            double x = baseX + xAcc + s.X * ScaleX;
            // Subtracted because font y grows upwards and drawing y downwards.
            double y = baseY + yAcc - s.Y * ScaleY;
            if (Angle != 0) RotatePoint(x, y, p0.X, p0.Y, Angle);
            const TPoint px = WorldToScreen({x, y}, transform);
            if (s.Draw) {
                canvas.LineTo(px.x, px.y);
            } else {
                // A drawn line leaves out its last pixel: set it before moving away.
                if (!firstMove) canvas.SetPixel(previous.x, previous.y, Pen.Colour);
                firstMove = false;
                canvas.MoveTo(px.x, px.y);
            }
            previous = px;
        }
        xAcc += ChrFont->CharWidth(c) * ScaleX;
    }
}

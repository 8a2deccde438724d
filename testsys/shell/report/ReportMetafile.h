#pragma once
// Pictures of protocol pages: the drawing operations that made a picture, kept in the
// picture's own pixels, replayed scaled into any box of any canvas (preview, paper, PDF) and
// stored in the protocol archive. A record display drawn for a protocol goes through a
// TMetafileCanvas into one of these.

#include <functional>
#include <string>
#include <vector>

#include "platform/ByteStream.h"
#include "platform/Canvas.h"

/// One recorded drawing operation with the pen, brush and font it was drawn with.
struct TMetaOp {
    enum Kind : uint8_t {
        Line,       // points[0] -> points[1]
        Polyline,   // points
        Polygon,    // points
        Rectangle,  // rect
        FillRect,   // rect
        Ellipse,    // rect
        Arc,        // rect, points[0] start ray, points[1] end ray
        Text,       // points[0] top-left, text
        Pixel,      // points[0], color
        Clip,       // rect
        NoClip,
        KindCount
    };
    Kind kind = Line;
    std::vector<TPoint> points;
    TRect rect;
    std::string text;  // UTF-8
    Pen pen;
    Brush brush;
    Font font;
    TColor color = clNone;
    friend bool operator==(const TMetaOp& a, const TMetaOp& b);
};

/// A recorded picture of Width x Height pixels.
class TReportMetafile {
public:
    int Width = 0;
    int Height = 0;
    std::vector<TMetaOp> Ops;

    /// Archive encoding: width, height, op count, ops (see docs/protocol-archive.md).
    void Write(ByteWriter& w) const;
    /// Reads what Write wrote; anything out of its ranges is a ReadError.
    static TReportMetafile Read(ByteReader& r);
    friend bool operator==(const TReportMetafile&, const TReportMetafile&) = default;
};

/// Text metrics for drawings made before they are shown: pictures recorded for the protocol
/// and labels placed after the end of another text. The windows install the toolkit's
/// metrics; until then every character is 6/10 of the font's pixel height wide.
extern std::function<TSize(const Font& font, const std::string& utf8)> ReportTextExtent;
/// The fixed estimate used until the windows install their metrics.
TSize EstimateTextExtent(const Font& font, const std::string& utf8);

/// A canvas that records into a metafile (cleared and sized at construction).
class TMetafileCanvas : public Canvas {
public:
    TMetafileCanvas(TReportMetafile& target, int width, int height);

    void DrawLine(TPoint from, TPoint to) override;
    void Polyline(const std::vector<TPoint>& points) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Rectangle(const TRect& r) override;
    void FillRect(const TRect& r) override;
    void Ellipse(const TRect& r) override;
    void Arc(const TRect& r, TPoint start, TPoint end) override;
    void TextOut(int x, int y, const std::string& utf8) override;
    TSize TextExtent(const std::string& utf8) override;
    void SetPixel(int x, int y, TColor c) override;
    TColor GetPixel(int x, int y) override;
    void SetClip(const std::optional<TRect>& r) override;
    TRect ClipRect() override;

private:
    TMetaOp& Add(TMetaOp::Kind kind);

    TReportMetafile& meta_;
    std::optional<TRect> clip_;
};

/// Replays a picture scaled into `box` of the target canvas; nothing is drawn outside the
/// box. The target's clip is removed afterwards.
void PlayMetafile(const TReportMetafile& meta, Canvas& target, const TRect& box);

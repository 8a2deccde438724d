#pragma once
// A canvas that only counts what is drawn: keeps the many inputs of a fuzz replay fast.

#include "platform/Canvas.h"

class CountingCanvas : public Canvas {
public:
    void DrawLine(TPoint, TPoint) override { ++ops; }
    void Polyline(const std::vector<TPoint>&) override { ++ops; }
    void Polygon(const std::vector<TPoint>&) override { ++ops; }
    void Rectangle(const TRect&) override { ++ops; }
    void FillRect(const TRect&) override { ++ops; }
    void Ellipse(const TRect&) override { ++ops; }
    void Arc(const TRect&, TPoint, TPoint) override { ++ops; }
    void TextOut(int, int, const std::string&) override { ++ops; }
    TSize TextExtent(const std::string& s) override { return {static_cast<int>(s.size()) * 7, 11}; }
    void SetPixel(int, int, TColor) override { ++ops; }
    TColor GetPixel(int, int) override { return clWhite; }
    void SetClip(const std::optional<TRect>&) override {}
    size_t ops = 0;
};

#pragma once
// Page controls of a DC diagram for tests: edits that keep their text and colours, paint boxes
// that count repaint requests, and a slider.

#include <array>
#include <memory>
#include <string>

#include "graphlib/drawing/ScrollTime.h"
#include "testsys/regimes/DiagramDirectControls.h"

struct FakeEdit : TDirectEdit {
    std::string text;
    TColor colour = clWindow;
    TColor fontColour = clBlack;
    bool enabled = true;
    int writes = 0;
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override {
        text = t;
        ++writes;
    }
    void SetColor(TColor c) override { colour = c; }
    void SetFontColor(TColor c) override { fontColour = c; }
    void SetEnabled(bool e) override { enabled = e; }
    /// Types a text and leaves the edit.
    void Type(const std::string& t) {
        text = t;
        if (OnExit) OnExit();
    }
};

struct FakeBox : TDirectPaintBox {
    FakeBox(int w = 440, int h = 300) : w_(w), h_(h) {}
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    void Invalidate() override { ++invalidations; }
    void SetCursor(TDirectCursor c) override { cursor = c; }
    int invalidations = 0;
    TDirectCursor cursor = TDirectCursor::Cross;

private:
    int w_, h_;
};

/// One DC page: six value edits and sign boxes, and the shared controls.
struct FakeDirectPage {
    FakeBox box;
    std::array<FakeBox, 6> signs;
    std::array<FakeEdit, 6> values;
    FakeEdit max, step, value, name;
    std::array<FakeEdit, 6> pairs;
    TScrollTime bar;
    TDirectSlider slider{&bar, nullptr};

    explicit FakeDirectPage(EventLoop* loop = nullptr) : bar(loop) {
        bar.SetProportional(false);
        bar.SetBounds(0, 0, 430);
    }

    TDiagramDirectControls Controls() {
        TDiagramDirectControls c;
        c.PaintBox = &box;
        c.Slider = &slider;
        c.MaxEdit = &max;
        c.StepEdit = &step;
        c.ValueEdit = &value;
        c.NameLabel = &name;
        for (size_t i = 0; i < 6; ++i) {
            c.SignBoxes[i] = &signs[i];
            c.ValueEdits[i] = &values[i];
            c.Pairs[i] = &pairs[i];
        }
        return c;
    }
};

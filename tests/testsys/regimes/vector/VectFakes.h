#pragma once
// Plain controls for the vector diagram's bound-control seams, and a diagram fixture with a
// configuration, the test set's limits and a stroke font.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/SystemValue.h"
#include "graphlib/drawing/CHRFont.h"
#include "graphlib/drawing/ScrollTime.h"
#include "platform/MessageService.h"
#include "platform/ProgramFolder.h"
#include "testsys/regimes/VectControls.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/settings/Settings.h"

struct FakeEdit : TVectEdit {
    std::string text;
    TColor color = clWindow;
    bool enabled = true;
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    void SetColor(TColor c) override { color = c; }
    void SetEnabled(bool e) override { enabled = e; }
    /// The user types a text and leaves the edit.
    void Type(const std::string& t) {
        text = t;
        if (OnExit) OnExit();
    }
};

struct FakeLabel : TVectLabel {
    std::string text;
    TColor color = clBlack;
    bool visible = true;
    void SetText(const std::string& t) override { text = t; }
    void SetColor(TColor c) override { color = c; }
    void SetVisible(bool v) override { visible = v; }
};

struct FakePaintBox : TVectPaintBox {
    int width = 300, height = 300;
    int invalidations = 0;
    TVectCursor cursor = TVectCursor::Cross;
    int Width() const override { return width; }
    int Height() const override { return height; }
    void Invalidate() override { ++invalidations; }
    void SetCursor(TVectCursor c) override { cursor = c; }
};

/// A page: paint box, slider, the twelve edits with their labels, the position controls.
struct FakePage {
    FakePaintBox box;
    TScrollTime bar;
    TVectSlider slider{&bar, nullptr};
    FakeEdit value[6], angle[6], position, step, max;
    FakeLabel unit[6], angleUnit[6], positionLabel, positionAngleLabel;

    FakePage() {
        bar.SetProportional(false);
        bar.SetBounds(0, 0, 400);
    }

    TVectDiagramControls Controls(bool popup = true) {
        TVectDiagramControls c;
        c.PaintBox = &box;
        c.Slider = &slider;
        c.PopupEnabled = popup;
        for (size_t k = 0; k < 6; ++k) {
            c.ValueEdits[k] = &value[k];
            c.AngleEdits[k] = &angle[k];
            c.UnitLabels[k] = &unit[k];
            c.AngleUnitLabels[k] = &angleUnit[k];
        }
        c.PositionEdit = &position;
        c.StepEdit = &step;
        c.MaxEdit = &max;
        c.PositionLabel = &positionLabel;
        c.PositionAngleLabel = &positionAngleLabel;
        return c;
    }
};

/// The program's stroke font, loaded once.
inline TCHRFont* TestStrokeFont() {
    static TCHRFont font(ExecutableFolder() + "small.chr");
    return &font;
}

/// A configuration at its defaults (secondary), the default settings and range table, and a
/// diagram on them with the configured ranges.
class DiagramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = DefaultSettings();
        DeviceRangeTable = MakeDeviceRangeTable();
        SystemValue.StrokeFont = TestStrokeFont();
        RangeLimitHit = false;
        diagram = std::make_unique<TVectDiagramGeneral>(&config);
        diagram->SetRangeFromConfig(true);
    }
    void TearDown() override { SystemValue.StrokeFont = nullptr; }

    /// Switches the configuration to primary values with the given ratios.
    void MakePrimary(double ku, double ki) {
        config.Primary = true;
        config.KU = ku;
        config.KI = ki;
        config.KZ = ku / ki;
        config.KS = ku * ki;
    }

    ScriptedMessages messages;
    TConfigGeneral config;
    std::unique_ptr<TVectDiagramGeneral> diagram;
};

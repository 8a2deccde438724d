#pragma once
// The impedance hodograph window: the locus of Z = U / I on the R-X plane with the protection
// zones of the record on top, both axes at the same ohms per pixel.

#include "graphlib/hodograph/WindowGodograph.h"
#include "graphlib/zones/ZonaData.h"

class TWindowGodographZ : public TWindowGodograph {
public:
    /// A hodograph window with equal scales.
    TWindowGodographZ(TPoleGraph* pole, int index);

    /// One byte per locus point of the first curve: 1 valid, 0 the current was too small.
    MasByte ValidFlags;

    /// Turns the first curve's voltage (X array) and current (Y array) samples into the
    /// impedance locus: the fundamental of U and I over a one-period window of the display's
    /// MainFrequency, slid one sample at a time to the record's end; R + jX = U / I, valid
    /// where the current is at least CurrentTolerance % of the record's largest current sample
    /// (R = X = 0 elsewhere). Point times are the windows' last sample times. Leaves the
    /// display's visible range at the first period. Without a positive finite frequency the
    /// locus is empty.
    void CalcImpedanceLocus();

    /// The ranges of the visible points, widened to every active zone of the record.
    void CalcRanges() override;
    /// The window block, then the flag count (Int32) and the flags.
    void Write(ByteWriter& w) const override;
    /// Reads the window block and the flags (their count checked against the bytes left).
    void Read(ByteReader& r) override;
    /// Locus point k has a flag of 1 (a point without a flag is not valid).
    bool PointValid(int k) const {
        return k >= 0 && static_cast<size_t>(k) < ValidFlags.size() && ValidFlags[k] == 1;
    }
    /// Only segments between two valid points.
    bool SegmentPickable(const TGodograph& curve, int j) const override;

protected:
    /// The active zones of the record's zone set.
    void PaintOverCurves(Canvas& canvas, PaintTarget target) override;

private:
    TZonaData* Zones() const;
};

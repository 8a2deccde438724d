#pragma once
// The characteristic graph of the differential test on its preview: the operate curve, its
// tolerance band, the levels of the two stages, the test points coloured by their verdicts, a
// cross at the current point and a circle at the selected point; and the sample graph of one
// characteristic on a library's preview. X is the bias current in per unit (the harmonic share
// in % in the harmonic test), Y the differential current in per unit.

#include "testsys/modules/relays/DifferentialCurves.h"
#include "testsys/testwin/GraphPreview.h"

/// The six series of the characteristic preview, in drawing order.
enum TDiffSeries : int {
    dsCurve = 0,     // the operate curve
    dsTolLow = 1,    // lower tolerance curve (dotted)
    dsTolHigh = 2,   // upper tolerance curve (dotted)
    dsIdiffMin = 3,  // "Iдиф >" across the box (dotted)
    dsIdiffMax = 4,  // "Iдиф >>" across the box (dotted)
    dsPoints = 5,    // the points of the active list
    kDiffSeriesCount = 6,
};

/// Replaces the preview's series by the six series.
void CreateDifferentialSeries(TGraphPreview& preview);
/// The preview's own settings: zoom captions and units, read-out decimals, point choice, the
/// current point's cross.
void SetupDifferentialPreview(TGraphPreview& preview, TDiffTestKind kind);
/// The colours of the preview, its curves and stage lines (the screen or the protocol set) and,
/// on the screen, of the cross and the circle.
void ApplyDifferentialColors(TGraphPreview& preview, const TDiffColors& colors, bool forReport);
/// The range the preview's autoscale starts from while there is no operate curve: the bias
/// axis from 0 to twice Iдиф >> (p.u.), or the harmonic share from 0 to 100 %.
TDrawBounds DefaultDifferentialRange(const TObjDifferential& o);
/// The curves, the stage levels and the cross at the current point from the curves, then the
/// point series in the screen or protocol colours; without a curve the autoscale starts from
/// DefaultDifferentialRange. Nothing is repainted.
void FillDifferentialGraphs(TGraphPreview& preview, const TObjDifferential& o,
                            const TDiffCurves& curves, bool forReport);
/// The point series anew from the active list: a filled square for a point that tripped (or
/// was not tested), a bold cross for one that did not, in the colour of its verdict.
void FillPointsSeries(TGraphPreview& preview, const TObjDifferential& o, bool forReport);
/// The circle at point `index` of the active list; hidden for an index that names none.
void PlaceSelectedCircle(TGraphPreview& preview, const TObjDifferential& o, int index);
/// A library preview: its one series becomes the characteristic (empty for none).
void FillCharacteristicPreview(TGraphPreview& preview, const TLibDiffHaracter* c, TColor color);

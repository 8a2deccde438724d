#pragma once
// The characteristic graphs of the overcurrent test on its two previews: on the test page the
// nominal curve of the active characteristic with its tolerance band, the nominal times of the
// test points, the measured results coloured by verdict, the test-current cross and the
// selected point (a circle and a vertical line); on the characteristics page the sample curve
// of the group shown. X is the current (amperes when Units is 1, multiples of the first active
// stage's setting otherwise), Y the time in seconds.

#include "testsys/modules/relays/ObjOvercurrent.h"
#include "testsys/testwin/GraphPreview.h"

/// The six series of the characteristic preview, in drawing order.
enum TOcSeries : int {
    ocsNominal = 0,       // nominal curve of ActiveHIT
    ocsLowerBand = 1,     // lower tolerance band (dotted)
    ocsUpperBand = 2,     // upper tolerance band (dotted)
    ocsPointTimes = 3,    // nominal times of the test points
    ocsResults = 4,       // measured times, each in the colour of its verdict
    ocsSelectedLine = 5,  // vertical line through the selected point (hidden at first)
    kOcSeriesCount = 6,
};

/// Replaces the preview's series by the six series in the screen colours.
void CreateOvercurrentSeries(TGraphPreview& preview, const TColorsOC& colors);
/// The preview's own settings: zoom captions and units, axis kind, marker colours and kinds.
void SetupOvercurrentPreview(TGraphPreview& preview, const TObjOvercurrent& o);
/// The colours of the curves, bands and point series (screen or report set) and of the markers.
void ApplyOvercurrentSeriesColors(TGraphPreview& preview, const TColorsOC& colors, bool forReport);

/// Series 1-4 anew from ActiveHIT (the bands when ShowBand is set, the point times when their
/// display is on), the title, then the result series. Nothing is repainted.
void BuildCharacteristicGraphs(TGraphPreview& preview, const TObjOvercurrent& o, bool forReport);
/// Series 5: every point with a positive measured time, coloured by its verdict.
void BuildResultGraph(TGraphPreview& preview, const TObjOvercurrent& o, bool forReport);
/// The cross at the test current on the nominal curve; hidden without a characteristic, a
/// test current or an operate time there.
void UpdateTestCurrentMarker(TGraphPreview& preview, const TObjOvercurrent& o);
/// Series 6 becomes the vertical line at point `index`'s current, from the bottom to the top of
/// the preview's time range, and is shown; hidden for an index that names no point.
void UpdateSelectedPointMarker(TGraphPreview& preview, const TObjOvercurrent& o, int index);
/// The circle at point `index` (its nominal time against its current); hidden when either is
/// negative, without a characteristic or for an index that names no point.
void PlaceSelectedPointCircle(TGraphPreview& preview, const TObjOvercurrent& o, int index);
/// The sample preview: one series, the nominal curve of ShownHIT, and its name as title.
void BuildSampleGraph(TGraphPreview& preview, const TObjOvercurrent& o);

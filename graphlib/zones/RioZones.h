#pragma once
// Import of distance zones from RIO text files (settings exports of relays and test tools).
//
// A RIO file is nested blocks, each opened by "BEGIN <name>" and closed by "END <name>", one
// keyword and its values per line, code page 1251. Two dialects are understood: files whose
// first known block is PROTECTIONDEVICE (zones with characteristic blocks of START, LINE,
// ARC, CIRCLE and CIRCLEP lines) and files whose first known block is TESTOBJECT (zone blocks
// with SHAPE, MHOSHAPE and LENSTOMATOSHAPE shapes). Numbers use '.' as the decimal separator;
// ohms, degrees and seconds.
//
// This is the parse core: it works on the text and never shows a message.
// TZonaData::ImportRio reads the file and swaps the result in.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "graphlib/zones/RioReplacements.h"
#include "graphlib/zones/ZonaData.h"

/// The dialects (TZonaData::GetRioZoneKind).
enum : int32_t { kRioProtectionDevice = 0, kRioTestObject = 1 };

/// The lines of a RIO text (ended by CR LF, LF or CR), decoded from code page 1251.
std::vector<std::string> SplitRioLines(std::string_view bytes);

/// The dialect of a RIO text: the first line whose first word is "BEGIN" and whose block is
/// PROTECTIONDEVICE (Kind 0) or TESTOBJECT (Kind 1); false when there is none.
bool GetRioZoneKindOfText(std::string_view bytes, int32_t& Kind);

/// Reads the zones of a RIO text of dialect Kind into `set` (appended), changing the set's
/// default tolerances and LineAngle where the text gives them. A malformed number throws
/// ReadError; what was read until then stays in `set`. The fallbacks taken (a time or
/// tolerance below 0, a percentage outside 0..100, a line angle outside -360..360, a word a key
/// does not know) and the zones left out (a shape value beyond a megohm or no finite number
/// such as NaN, inf or 1e999, a shape whose elements do not meet, a lens without width, a
/// characteristic or shape the text never ends) are noted in `replaced` when given.
void ReadRioZones(std::string_view bytes, int32_t Kind, TZonaData& set,
                  TRioReplacements* replaced = nullptr);

/// A line of dialect Kind as its readers see it: TESTOBJECT lines with their tabs as blanks
/// (what TRioReplacements::At is given).
std::string RioLineAsRead(std::string line, int32_t Kind);

/// A TESTOBJECT Boolean: the value without blanks, in upper case, "YES" or "TRUE"; another
/// word than those and "NO" and "FALSE" is noted.
bool RioTestObjectYes(const std::string& value, const std::string& key, TRioReplacements& replaced);

/// The zone reader of ReadRioZones, one decoded line at a time, for importers that read the
/// other keywords of the same lines themselves (and name the line that failed).
class TRioZoneReader {
public:
    /// A reader of dialect Kind (another kind reads nothing) into `set`; its replacements go
    /// to `replaced` (not owned; the caller gives it each line first, TRioReplacements::At).
    TRioZoneReader(int32_t Kind, TZonaData& set, TRioReplacements* replaced = nullptr);
    ~TRioZoneReader();
    TRioZoneReader(const TRioZoneReader&) = delete;
    TRioZoneReader& operator=(const TRioZoneReader&) = delete;
    /// One line; a malformed number throws ReadError.
    void Line(const std::string& line);
    /// The end of the text: what is still under construction is left out (and noted).
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- shapes of the TESTOBJECT dialect ----

/// A straight line of a shape: a point on it and its direction.
struct TLineC {
    double X = 0;      // [ohm]
    double Y = 0;      // [ohm]
    double Angle = 0;  // [degrees]
};

/// An arc of a shape.
struct TArcC {
    double X = 0;  // [ohm] centre
    double Y = 0;
    double Radius = 0;
    double StartAngle = 0;         // [degrees] 0..360
    double EndAngle = 0;           // [degrees] 0..360
    int32_t CounterClockwise = 1;  // 1 or 0
};

/// A vertex of a shape: where two consecutive elements meet.
struct TPointC {
    double X = 0;
    double Y = 0;
};

using TShapeElementC = std::variant<TLineC, TArcC>;

/// Where element a meets element b, which follows it: two lines at their crossing; a line
/// and an arc at the crossing with the arc's circle nearer (around the circle) to the arc's
/// end when the arc comes first, to its start when the line comes first; two arcs at the
/// crossing of their circles nearer to the first arc's end. On equal distance the crossing
/// with the smaller R wins. False for parallel lines and for figures that do not meet.
bool CalcShapeJunction(const TShapeElementC& a, const TShapeElementC& b, TPointC& junction);

/// The vertices of a closed shape: vertex i is where element i-1 meets element i (vertex 0
/// where the last element meets the first). False when a junction cannot be computed.
bool CalcShapeVertices(const std::vector<TShapeElementC>& shape, std::vector<TPointC>& vertices);

/// The polyline elements of a closed shape with its vertices: a start point at vertex 0, then
/// per line a straight element to the next vertex (the closing line adds nothing) and per arc
/// an arc element to the next vertex through the middle of the arc in its direction.
void ShapeToElements(const std::vector<TShapeElementC>& shape, const std::vector<TPointC>& vertices,
                     std::vector<TZoneElement>& elements);

/// The lens characteristic along Angle [degrees] from the reverse reach Offset (behind the
/// origin) to Reach, Width wide (or Reach x Ratio when Width is not positive): a start point
/// and two arcs.
void BuildLensElements(double Angle, double Reach, double Offset, double Width, double Ratio,
                       std::vector<TZoneElement>& elements);

/// The angle [degrees] halfway along the arc from a1 to a2 in its direction: a1 + span/2
/// counter-clockwise, a1 - span/2 clockwise, the span being the directed one modulo 360 (an
/// arc from 350 to 10 counter-clockwise is 20 degrees long and passes 0).
double ArcMiddleAngle(double a1, double a2, bool counterClockwise);

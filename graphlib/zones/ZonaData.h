#pragma once
// A set of protection zones on the impedance (R-X) plane together with what the R-X diagram
// shows beside them: test points, an impedance trajectory, the visible window and its scale,
// and the set's default tolerances. Both programs use it: the distance-protection test
// searches it, the zone editor and the impedance hodograph edit and show it, and every record
// header owns one.
//
// Ohms, degrees (counter-clockwise from +R) and seconds throughout. Pixel mapping of the
// diagram (a 20-pixel margin on every side, X upwards):
//   column = (R - Rmin) * ScaleR + 20,   row = Height - 20 - (X - Xmin) * ScaleX.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/drawing/DrawTransform.h"
#include "graphlib/zones/ZonaEllipse.h"
#include "graphlib/zones/ZonaPolyLine.h"
#include "platform/ByteStream.h"
#include "platform/Canvas.h"
#include "platform/Color.h"

/// One test point shown on the diagram.
struct TZonaPointKZ {
    double R = 0;             // [ohm]
    double X = 0;             // [ohm]
    TColor Colour = clBlack;  // by the point's test result
    bool Cross = false;       // drawn as an X mark instead of a square
};

/// One point of an impedance trajectory; invalid points break the drawn line.
struct TPointGodZ {
    double R = 0;     // [ohm]
    double X = 0;     // [ohm]
    double Time = 0;  // [s]
    bool Valid = false;
};
using MasPointGodZ = std::vector<TPointGodZ>;

/// The answer of a zone search.
struct TNZona {
    std::string Name;
    int32_t Kind = -1;     // 0 the ellipse list, 1 the polyline list, -1 none
    int32_t Index = -1;    // position in that list, -1 none
    double TripTime = -1;  // [s], -1 none
    bool InBand = false;   // the point lies in the zone's tolerance band
};

/// Where TZonaData::Paint draws: the screen (with the current-point cross) or a picture for
/// the test report (with the test-point numbers).
enum class TZonaPaintTarget { Screen, Metafile };

/// The colours and styles of an R-X diagram.
struct TZonaPaintStyle {
    TColor BackgroundColour = clWhite;  // fill and label background
    TColor AxisColour = clBlack;
    TColor TextColour = clBlack;  // scale labels and test-point numbers
    TColor GridColour = clSilver;
    PenStyle GridStyle = PenStyle::Dot;
    bool ShowGrid = false;
    TColor TrajectoryColour = clBlue;
    TColor PointColour = clBlack;   // the current-point cross
    TColor SelectedColour = clRed;  // the selected test point
};

/// One zone set: owns its zones, test points and trajectory. Not copyable; Assign copies the
/// zones deeply.
class TZonaData {
public:
    TZonaData() = default;
    TZonaData(const TZonaData&) = delete;
    TZonaData& operator=(const TZonaData&) = delete;

    TDrawBounds Bounds;      // the visible window: MinX/MaxX = R range, MinY/MaxY = X range
    TDrawBounds PrevBounds;  // the window before the last SetBounds (zoom back)
    double ScaleR = 0;       // [pixels per ohm], 0 when not computed
    double ScaleX = 0;       // [pixels per ohm]
    std::vector<std::unique_ptr<TZonaEllipse>> Ellipses;
    std::vector<std::unique_ptr<TZonaPolyLine>> PolyLines;
    int32_t SelectedPoint = -1;  // index in Points of the highlighted test point, -1 none
    std::vector<TZonaPointKZ> Points;
    bool ShowPoints = false;      // test points and the current point are shown
    bool ShowTrajectory = false;  // the trajectory is shown
    double TimeFrom = 0;          // [s] trajectory points outside TimeFrom..TimeTo are
    double TimeTo = 0;            //     neither drawn, counted in bounds nor hit
    MasPointGodZ Trajectory;
    // The set's default tolerances, same units as the zone fields.
    double ZTolRel = 5.0;        // [%]
    double ZTolAbs = 0.05;       // [ohm]
    double TTolPlus = 0.1;       // [s]
    double TTolMinus = 0.1;      // [s]
    double TTolRel = 5.0;        // [%]
    bool ShowTolerance = false;  // tolerance outlines drawn and used for containment
    bool AutoScale = true;       // the diagram fits its window to the content on every paint
    /// [degrees] the protected line's angle as a RIO zone file gives it; copied by Assign, not
    /// stored in the zone files.
    double LineAngle = 0;

    // ---- zones ----

    /// Frees all zones.
    void ClearZones();
    /// Frees all test points.
    void ClearPoints() { Points.clear(); }
    /// Replaces the zones by copies of the source's, in order, and copies AutoScale, the
    /// default tolerances, ShowTolerance and LineAngle. Bounds, scale, points, trajectory,
    /// time window and the show flags stay.
    void Assign(const TZonaData& Source);
    /// Every zone's ShowTolerance := the set's.
    void ApplyShowTolerance();
    /// Every zone's five tolerances := the set's defaults.
    void ApplyDefaultTolerances();
    /// The set's five default tolerances into one zone.
    void CopyDefaultTolerancesTo(TZonaGeneral& zone) const;

    // ---- search ----

    /// The zone a point falls into: among the active zones of the fault type (-1: any) that
    /// contain (R, X) (coordinates of the zones multiplied by Scale), Zone1 is the fastest
    /// (ties keep the earlier, ellipses first). Zone2 is the fastest other containing zone
    /// when the set shows its tolerances and the point lies in Zone1's tolerance band.
    void FindZoneForPoint(int32_t FaultType, double Scale, double LineAngle, double R, double X,
                          TNZona& Zone1, TNZona& Zone2);
    /// The outlines of the zones a search of the fault type looks at, built once for a list of
    /// points; FindZoneOnOutlines then searches each point as FindZoneForPoint does.
    void BuildSearchOutlines(int32_t FaultType, double Scale, double LineAngle);
    void FindZoneOnOutlines(int32_t FaultType, double R, double X, TNZona& Zone1,
                            TNZona& Zone2) const;
    /// The fastest active zone of the fault type whose upper time limit, the larger of
    /// TripTime + TTolPlus and TripTime x (1 + TTolRel/100), is not below MeasuredTime. Fills
    /// only Name, Kind and Index (Kind and Index -1 when none).
    void FindZoneForTripTime(int32_t FaultType, double MeasuredTime, TNZona& Zone) const;
    /// Hit test of the drawn trajectory at a pixel of a diagram Height pixels high: true with
    /// the time of the first point of the first segment the pixel lies exactly on.
    bool FindTrajectoryTime(int PixelX, int PixelY, int Height, double& Time) const;

    // ---- mapping between ohms and pixels ----

    /// The R-X window that shows the origin, the current and test points (when shown), the
    /// active zones of the fault type and the trajectory in its time window (when shown).
    TDrawBounds CalcBounds(int32_t FaultType, TDrawPoint Point, double Scale, double LineAngle);
    /// Keeps the current window in PrevBounds and takes NewBounds, the narrower range widened
    /// about its middle so that both spans are equal.
    void SetBounds(const TDrawBounds& NewBounds);
    /// Pixels per ohm for a Width x Height drawing, equal on both axes; an all-zero window
    /// becomes -100..100 ohm first. A drawing too small for its margins gets scale 0.
    void CalcScale(int Width, int Height);
    int RToScreen(double R) const;
    int XToScreen(int Height, double X) const;
    /// The ohms under a pixel of a diagram Height pixels high; 0 on an axis without scale.
    void ScreenToRX(int PixelX, int PixelY, int Height, double& R, double& X) const;
    /// A pixel distance in ohms; 0 without scale.
    double PixelsToR(double Pixels) const;
    double PixelsToX(double Pixels) const;

    // ---- drawing ----

    /// The R-X diagram of a Width x Height drawing: background, axes with scale marks and the
    /// optional grid, the active zones of the fault type with their names, the trajectory,
    /// and (for a fault type other than -1) the current point (screen only), the line-angle
    /// ray and the test points (numbered in a metafile). With AutoScale the window fits the
    /// content first.
    void Paint(Canvas& canvas, TZonaPaintTarget Target, int Width, int Height,
               const TZonaPaintStyle& Style, int32_t FaultType, double LineAngle, TDrawPoint Point,
               double Scale);

    // ---- files ----

    /// Writes the zone library file (.LZN): header, ellipses, polylines. False (after the
    /// error box) when the file could not be written; the old file then stays intact.
    bool SaveLibrary(const std::string& FileName) const;
    /// Reads a zone library file. Its zones replace the own ones only when the whole file
    /// reads (Read); a missing file, another header (Mismatch) or a damaged or unreadable
    /// file (Failed) leave the set as it was. Shows no message.
    OwnFileRead LoadLibrary(const std::string& FileName);
    /// The same over the bytes of a library file already read.
    OwnFileRead LoadLibraryData(const Bytes& Data);
    /// The zone-set block: ellipses, polylines, default tolerances, ShowTolerance, AutoScale,
    /// Bounds.
    void Write(ByteWriter& w) const;
    /// Reads a block written by Write: the zones are appended, every zone takes the read
    /// ShowTolerance, and PrevBounds := Bounds. A ReadError leaves the set as it was.
    void Read(ByteReader& r);

    /// Imports the distance zones of a RIO text file (PROTECTIONDEVICE or TESTOBJECT
    /// dialect). Its zones replace the own ones only when the whole file reads (Read); a
    /// missing file, an unknown dialect (Mismatch) or a malformed number or unreadable file
    /// (Failed) leave the set as it was. The defaults and LineAngle change where the file
    /// gives them. What the import replaced or left out goes to `replaced` when given
    /// (TRioReplacement::Text lines).
    OwnFileRead ImportRio(const std::string& FileName,
                          std::vector<std::string>* replaced = nullptr);
    /// The dialect of a RIO file: Kind 0 when the first BEGIN line of a known block names
    /// PROTECTIONDEVICE, 1 for TESTOBJECT; false for other files and a missing file.
    static bool GetRioZoneKind(const std::string& FileName, int32_t& Kind);

    /// Moves the zones of `from` behind the own ones (from is left without zones).
    void TakeZones(TZonaData& from);

private:
    void DrawScaleMarks(Canvas& canvas, int Width, int Height, const TZonaPaintStyle& Style, int x0,
                        int y0);
    void DrawZones(Canvas& canvas, int Height, const TZonaPaintStyle& Style, int32_t FaultType,
                   double LineAngle, double Scale);
    void DrawTrajectory(Canvas& canvas, int Height, TColor Colour);
    void DrawLineAngleRay(Canvas& canvas, int Width, int Height, int x0, int y0, double LineAngle);
    void DrawTestPoints(Canvas& canvas, TZonaPaintTarget Target, int Height,
                        const TZonaPaintStyle& Style);
};

/// The distance between the scale marks of an R-X diagram [ohm] for its R span: a tenth of
/// the power of ten of the span (the exponent truncated towards zero), doubled while more
/// than five marks would fit. 0 for an empty or infinite span.
double ZoneScaleStep(double span);

/// The header of the zone library file: "LZN", "V1.0", "Library of zones".
const TDataFileHeader& ZoneLibraryHeader();
/// The body of a zone library file (after the header) into `into`, appended; ReadError on a
/// count or a field that runs past the end.
void ReadZoneLibraryBody(ByteReader& r, TZonaData& into);

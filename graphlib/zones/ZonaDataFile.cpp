// The zone library file (.LZN) and the zone-set block.
//
// Little-endian, no padding. Ellipse record: name (int32 length + cp1251 bytes), Active (1),
// Colour (int32), pen style (1), Reach, Angle, Offset, WidthRatio, TripTime (double each),
// FaultLoop, ZoneType (int32 each), ZTolRel, ZTolAbs, TTolPlus, TTolMinus, TTolRel (double
// each): 94 bytes after the name. Polyline record: name, Active, Colour, pen style, element
// count n, n elements (int32 kind: 0 straight X, Y; anything else an arc X1, Y1, X2, Y2), then
// TripTime, FaultLoop, ZoneType and the five tolerances.

#include <memory>
#include <optional>

#include "graphlib/zones/ZonaData.h"
#include "platform/FileIO.h"

namespace {

constexpr const char* kWriteErrorMessage = "Ошибка записи данных в файл";

// The smallest record of each kind, for checking counts against the bytes left.
constexpr size_t kMinEllipseRecord = 4 + 94;
constexpr size_t kMinPolyLineRecord = 4 + 1 + 4 + 1 + 4 + 8 + 4 + 4 + 40;
constexpr size_t kMinElement = 4 + 16;

void WriteTolerances(ByteWriter& w, const TZonaGeneral& z) {
    w.F64(z.ZTolRel);
    w.F64(z.ZTolAbs);
    w.F64(z.TTolPlus);
    w.F64(z.TTolMinus);
    w.F64(z.TTolRel);
}

void ReadTolerances(ByteReader& r, TZonaGeneral& z) {
    z.ZTolRel = r.F64();
    z.ZTolAbs = r.F64();
    z.TTolPlus = r.F64();
    z.TTolMinus = r.F64();
    z.TTolRel = r.F64();
}

void WriteHead(ByteWriter& w, const TZonaGeneral& z) {
    WriteFileString(w, z.Name);
    w.Bool(z.Active);
    w.I32(z.Colour);
    w.U8(static_cast<uint8_t>(z.PenStyle));
}

void ReadHead(ByteReader& r, TZonaGeneral& z) {
    z.Name = ReadFileString(r);
    z.Active = r.Bool();
    z.Colour = r.I32();
    const uint8_t style = r.U8();
    z.PenStyle = style <= static_cast<uint8_t>(PenStyle::InsideFrame) ? static_cast<PenStyle>(style)
                                                                      : PenStyle::Solid;
}

void WriteEllipse(ByteWriter& w, const TZonaEllipse& z) {
    WriteHead(w, z);
    w.F64(z.Reach);
    w.F64(z.Angle);
    w.F64(z.Offset);
    w.F64(z.WidthRatio);
    w.F64(z.TripTime);
    w.I32(z.FaultLoop);
    w.I32(z.ZoneType);
    WriteTolerances(w, z);
}

std::unique_ptr<TZonaEllipse> ReadEllipse(ByteReader& r) {
    auto z = std::make_unique<TZonaEllipse>();
    ReadHead(r, *z);
    z->Reach = r.F64();
    z->Angle = r.F64();
    z->Offset = r.F64();
    z->WidthRatio = r.F64();
    z->TripTime = r.F64();
    z->FaultLoop = r.I32();
    z->ZoneType = r.I32();
    ReadTolerances(r, *z);
    return z;
}

void WritePolyLine(ByteWriter& w, const TZonaPolyLine& z) {
    WriteHead(w, z);
    w.I32(static_cast<int32_t>(z.Elements.size()));
    for (const TZoneElement& e : z.Elements) {
        if (const auto* line = std::get_if<TLinePoint>(&e)) {
            w.I32(0);
            w.F64(line->X);
            w.F64(line->Y);
        } else {
            const auto& arc = std::get<TArcPoint>(e);
            w.I32(1);
            w.F64(arc.X1);
            w.F64(arc.Y1);
            w.F64(arc.X2);
            w.F64(arc.Y2);
        }
    }
    w.F64(z.TripTime);
    w.I32(z.FaultLoop);
    w.I32(z.ZoneType);
    WriteTolerances(w, z);
}

std::unique_ptr<TZonaPolyLine> ReadPolyLine(ByteReader& r) {
    auto z = std::make_unique<TZonaPolyLine>();
    ReadHead(r, *z);
    const int32_t n = r.Count(kMinElement);
    z->Elements.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        if (r.I32() == 0) {
            TLinePoint p;
            p.X = r.F64();
            p.Y = r.F64();
            z->Elements.emplace_back(p);
        } else {
            TArcPoint a;
            a.X1 = r.F64();
            a.Y1 = r.F64();
            a.X2 = r.F64();
            a.Y2 = r.F64();
            z->Elements.emplace_back(a);
        }
    }
    z->TripTime = r.F64();
    z->FaultLoop = r.I32();
    z->ZoneType = r.I32();
    ReadTolerances(r, *z);
    return z;
}

void WriteZones(ByteWriter& w, const TZonaData& set) {
    w.I32(static_cast<int32_t>(set.Ellipses.size()));
    for (const auto& e : set.Ellipses) WriteEllipse(w, *e);
    w.I32(static_cast<int32_t>(set.PolyLines.size()));
    for (const auto& p : set.PolyLines) WritePolyLine(w, *p);
}

// The ellipse and polyline lists, appended to `into`.
void ReadZones(ByteReader& r, TZonaData& into) {
    const int32_t ellipses = r.Count(kMinEllipseRecord);
    for (int32_t i = 0; i < ellipses; ++i) into.Ellipses.push_back(ReadEllipse(r));
    const int32_t polylines = r.Count(kMinPolyLineRecord);
    for (int32_t i = 0; i < polylines; ++i) into.PolyLines.push_back(ReadPolyLine(r));
}

}  // namespace

const TDataFileHeader& ZoneLibraryHeader() {
    static const TDataFileHeader header = TDataFileHeader::Make("LZN", "V1.0", "Library of zones");
    return header;
}

void ReadZoneLibraryBody(ByteReader& r, TZonaData& into) {
    ReadZones(r, into);
}

bool TZonaData::SaveLibrary(const std::string& FileName) const {
    return WriteOwnFile(
        FileName, ZoneLibraryHeader(), [&](ByteWriter& w) { WriteZones(w, *this); },
        kWriteErrorMessage);
}

OwnFileRead TZonaData::LoadLibrary(const std::string& FileName) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(FileName);
    } catch (const FileOpenError&) {
        return OwnFileRead::Failed;
    }
    if (!data) return OwnFileRead::Missing;
    return LoadLibraryData(*data);
}

OwnFileRead TZonaData::LoadLibraryData(const Bytes& Data) {
    // The file is read into a set of its own; this one changes only when all of it was read.
    TZonaData loaded;
    const OwnFileRead result = ReadOwnData(
        Data, {},
        [](const TDataFileHeader& h) { return HeaderMatchesExact(h, ZoneLibraryHeader()); },
        [&](ByteReader& r, const TDataFileHeader&) { ReadZones(r, loaded); }, {});
    if (result != OwnFileRead::Read) return result;
    ClearZones();
    TakeZones(loaded);
    return result;
}

void TZonaData::Write(ByteWriter& w) const {
    WriteZones(w, *this);
    w.F64(ZTolRel);
    w.F64(ZTolAbs);
    w.F64(TTolPlus);
    w.F64(TTolMinus);
    w.F64(TTolRel);
    w.Bool(ShowTolerance);
    w.Bool(AutoScale);
    w.F64(Bounds.MinX);
    w.F64(Bounds.MinY);
    w.F64(Bounds.MaxX);
    w.F64(Bounds.MaxY);
}

void TZonaData::Read(ByteReader& r) {
    TZonaData block;
    ReadZones(r, block);
    double tolerances[5];
    for (double& t : tolerances) t = r.F64();
    const bool showTolerance = r.Bool();
    const bool autoScale = r.Bool();
    TDrawBounds bounds;
    bounds.MinX = r.F64();
    bounds.MinY = r.F64();
    bounds.MaxX = r.F64();
    bounds.MaxY = r.F64();

    // Everything read: only now does the set change.
    TakeZones(block);
    ZTolRel = tolerances[0];
    ZTolAbs = tolerances[1];
    TTolPlus = tolerances[2];
    TTolMinus = tolerances[3];
    TTolRel = tolerances[4];
    ShowTolerance = showTolerance;
    ApplyShowTolerance();
    AutoScale = autoScale;
    Bounds = bounds;
    PrevBounds = Bounds;
}

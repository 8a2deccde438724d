/*
 * Stores laid-out sheets in a binary file and reads them back without running the layout again.
 * Writing goes from sheet to operation to field, and reading mirrors it in exactly the same order,
 * since the body holds no field names or offsets. Each number, kind and flag is checked as it is
 * read, and a bad one throws ReadError. The load functions hand over a report only after the whole
 * body has been accepted.
 */
#include "testsys/shell/report/ReportArchive.h"

#include <cmath>

#include "platform/FileIO.h"
#include "platform/MessageService.h"

namespace {

constexpr double kMaxMm = 100000;  // any coordinate or size on a sheet, either sign

double ReadMm(ByteReader& r, double min = -kMaxMm, double max = kMaxMm) {
    const double v = r.F64();
    // NaN compares false with both limits and would pass the range test, so finiteness is checked
    // separately.
    if (!std::isfinite(v) || v < min || v > max) throw ReadError("value out of range");
    return v;
}

void WriteString(ByteWriter& w, const std::string& s) {
    // The length is counted in bytes, not characters, so Cyrillic UTF-8 text has a count larger
    // than its number of letters.
    w.I32(static_cast<int32_t>(s.size()));
    w.Raw(s);
}

std::string ReadString(ByteReader& r) {
    const int32_t n = r.Count(1);
    return r.RawString(static_cast<size_t>(n));
}

void WriteOp(ByteWriter& w, const TPreparedOp& op) {
    // The kind byte and four 8-byte coordinates make 1 + 4 * 8 = 33 bytes, the smallest operation.
    // ReadArchiveBody uses that number as its minimum, so a change here must be made there too.
    w.U8(op.kind);
    for (double v : {op.X, op.Y, op.W, op.H}) w.F64(v);
    switch (op.kind) {
        case TPreparedOp::OpText:
            WriteString(w, op.Font.Name);
            w.F64(op.Font.Size);
            // Bold is bit 0 and italic bit 1: bold italic is stored as 3, the largest style that
            // ReadOp accepts.
            w.U8(static_cast<uint8_t>((op.Font.Bold ? 1 : 0) | (op.Font.Italic ? 2 : 0)));
            w.U8(static_cast<uint8_t>(op.Align));
            WriteString(w, op.Text);
            break;
        case TPreparedOp::OpRect:
        case TPreparedOp::OpLine:
            w.F64(op.PenWidth);
            break;
        case TPreparedOp::OpPicture: {
            // A picture operation without a picture still writes an empty metafile, because ReadOp
            // expects one after every OpPicture. Such an operation comes back holding an empty
            // picture, not a null pointer.
            static const TReportMetafile kEmpty;
            (op.Picture ? *op.Picture : kEmpty).Write(w);
            break;
        }
        default:
            break;
    }
}

TPreparedOp ReadOp(ByteReader& r) {
    TPreparedOp op;
    const uint8_t kind = r.U8();
    // The range is tested on the raw byte, before the cast, so the switch below works on a
    // declared kind.
    if (kind >= TPreparedOp::KindCount) throw ReadError("unknown operation");
    op.kind = static_cast<TPreparedOp::Kind>(kind);
    op.X = ReadMm(r);
    op.Y = ReadMm(r);
    op.W = ReadMm(r);
    op.H = ReadMm(r);
    switch (op.kind) {
        case TPreparedOp::OpText: {
            op.Font.Name = ReadString(r);
            op.Font.Size = ReadMm(r, 0.1, 1000);
            const uint8_t style = r.U8();
            if (style > 3) throw ReadError("unknown font style");
            op.Font.Bold = style & 1;
            op.Font.Italic = style & 2;
            const uint8_t align = r.U8();
            if (align > 2) throw ReadError("unknown alignment");
            op.Align = static_cast<TReportAlign>(align);
            op.Text = ReadString(r);
            break;
        }
        case TPreparedOp::OpRect:
        case TPreparedOp::OpLine:
            op.PenWidth = ReadMm(r, 0, 100);
            break;
        case TPreparedOp::OpPicture:
            op.Picture = std::make_shared<TReportMetafile>(TReportMetafile::Read(r));
            break;
        default:
            break;
    }
    return op;
}

}  // namespace

const TDataFileHeader& ProtocolArchiveHeader() {
    static const TDataFileHeader h = TDataFileHeader::Make("QRP", "V1.0", "Protocol of tests DUZU");
    return h;
}

void WriteArchiveBody(ByteWriter& w, const TPreparedReport& report) {
    w.F64(report.PageWidth);
    w.F64(report.PageHeight);
    w.I32(static_cast<int32_t>(report.Pages.size()));
    for (const TPreparedPage& page : report.Pages) {
        w.I32(static_cast<int32_t>(page.Ops.size()));
        for (const TPreparedOp& op : page.Ops) WriteOp(w, op);
    }
}

TPreparedReport ReadArchiveBody(ByteReader& r) {
    TPreparedReport report;
    report.PageWidth = ReadMm(r, 10, 5000);
    report.PageHeight = ReadMm(r, 10, 5000);
    // A sheet takes at least 4 bytes, its operation count, even when nothing is drawn on it.
    const int32_t pages = r.Count(4);
    report.Pages.resize(static_cast<size_t>(pages));
    for (TPreparedPage& page : report.Pages) {
        const int32_t ops = r.Count(33);  // kind and four coordinates at least
        page.Ops.reserve(static_cast<size_t>(ops));
        for (int32_t i = 0; i < ops; ++i) page.Ops.push_back(ReadOp(r));
    }
    // Leftover bytes mean that the counts and the data disagree, so the whole report is refused
    // even though every sheet was readable.
    if (!r.AtEnd()) throw ReadError("bytes after the last sheet");
    return report;
}

bool SaveProtocolArchive(const std::string& path, const TPreparedReport& report) {
    return WriteOwnFile(
        path, ProtocolArchiveHeader(), [&](ByteWriter& w) { WriteArchiveBody(w, report); },
        kArchiveWriteError);
}

OwnFileRead LoadProtocolArchiveData(const Bytes& data, const std::string& path,
                                    TPreparedReport& report) {
    // Reading goes into a local report, so the caller's one keeps its content unless the result is
    // Read.
    TPreparedReport read;
    const OwnFileRead result = ReadOwnData(
        data, path,
        [](const TDataFileHeader& h) { return HeaderMatchesExact(h, ProtocolArchiveHeader()); },
        [&](ByteReader& r, const TDataFileHeader&) { read = ReadArchiveBody(r); },
        kArchiveReadError);
    // The message is shown here and the result becomes Failed, so callers of this function do not
    // have to handle Mismatch.
    if (result == OwnFileRead::Mismatch) {
        // The user chose this file to see it: a foreign file is said to be unreadable.
        ShowError(FileErrorText(kArchiveReadError, path));
        return OwnFileRead::Failed;
    }
    if (result == OwnFileRead::Read) report = std::move(read);
    return result;
}

OwnFileRead LoadProtocolArchive(const std::string& path, TPreparedReport& report) {
    std::optional<Bytes> data;
    try {
        data = ReadWholeFile(path);
    } catch (const FileOpenError&) {
        ShowError(FileErrorText(kArchiveReadError, path));
        return OwnFileRead::Failed;
    }
    // An absent file is told apart from one that cannot be opened: the first returns Missing
    // silently, the second has already shown a message and returned Failed.
    if (!data) return OwnFileRead::Missing;
    return LoadProtocolArchiveData(*data, path, report);
}

/*
 * Builds a test object from a configuration, a vector diagram working on it and a result, and
 * moves the first two to and from files. LoadFromFile fetches the bytes and passes them to
 * LoadFromData, where ReadObjectFileData supplies the version that picks the configuration layout.
 * Saving and FileBytes share WriteBody, which must keep the same order as ReadBody: configuration,
 * then diagram. A failed load leaves FileName empty.
 */
#include "testsys/testwin/ObjAnyFreq.h"

#include <optional>

#include "graphlib/core/TextUtils.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/DataResult.h"
#include "testsys/testwin/ObjGeneral.h"

namespace {

constexpr size_t kMaxObjectFileSize = size_t(16) << 20;

/// The body of a file of `version` into `o`: only V1.0 predates the primary values.
void ReadFileBody(TObjAnyFreq& o, ByteReader& r, TFileVersion version) {
    // V1.1 selects configuration layout 2.0, V1.0 layout 1.0.
    o.ReadBody(r, {version >= TFileVersion{1, 1} ? 2 : 1, 0});
}

}  // namespace

const TDataFileHeader& AnyFreqObjectHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("ANF", "V1.1", "Data of Any Freq", "DUZU independent frequency");
    return h;
}

TObjAnyFreq::TObjAnyFreq()
    : Config(std::make_unique<TConfigGeneral>()),
      Diagram(std::make_unique<TVectDiagramGeneral>(Config.get())),
      Result(std::make_unique<TDataResult>()) {
    Diagram->PerPhaseFrequency = true;
    Diagram->SetRangeFromConfig(true);
}

// Defined here because the unique_ptr members need their complete types to delete them.
TObjAnyFreq::~TObjAnyFreq() = default;

void TObjAnyFreq::SetDefaultVectors() {
    TVectDiagramGeneral& d = *Diagram;
    const double u = 57.735026918962575;
    const double angles[6] = {0, -120, 120, 30, -90, 150};
    for (int k = 0; k < 6; ++k) {
        TVector& v = d.Phase(k);
        v.SetValue(k < 3 ? u : 1.0);
        v.SetAngle(angles[k]);
        v.Frequency = 50;
    }
}

void TObjAnyFreq::ReadBody(ByteReader& f, const TFileVersion& layout) {
    Config->Read(f, layout);
    Diagram->Read(f);
}

void TObjAnyFreq::WriteBody(ByteWriter& f) const {
    Config->Write(f);
    Diagram->Write(f);
}

TObjectFileKind TObjAnyFreq::FileKind() {
    return {&AnyFreqObjectHeader(), {1, 0}, kGeneralReadError};
}

std::string TObjAnyFreq::OpenRefusal(const std::string& path) {
    return ObjectFileRefusal(path, FileKind(), [](ByteReader& r, TFileVersion v) {
        TObjAnyFreq read;
        ReadFileBody(read, r, v);
    });
}

bool TObjAnyFreq::LoadFromData(const Bytes& data) {
    const OwnFileRead result =
        ReadObjectFileData(data, FileName, FileKind(),
                           [this](ByteReader& r, TFileVersion v) { ReadFileBody(*this, r, v); });
    if (result == OwnFileRead::Read) return true;
    FileName.clear();
    return false;
}

bool TObjAnyFreq::LoadFromFile() {
    std::optional<Bytes> data;
    if (!FileName.empty()) {
        try {
            // The limit is 16 MiB. Only FileOpenError is caught; any other exception reaches the
            // caller.
            data = ReadWholeFile(FileName, kMaxObjectFileSize);
        } catch (const FileOpenError&) {
            ShowError(FileErrorText(kGeneralReadError, FileName));
        }
    }
    // An empty file name also ends here, but without a message.
    if (!data) {
        FileName.clear();
        return false;
    }
    return LoadFromData(*data);
}

// Builds the file image in memory; FileName stays unchanged.
Bytes TObjAnyFreq::FileBytes() const {
    ByteWriter w;
    w.Raw(AnyFreqObjectHeader().Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

bool TObjAnyFreq::SaveToFile() {
    // The new extension stays in FileName even when writing fails.
    FileName = ChangeFileExt(FileName, kAnyFreqExt);
    return WriteOwnFile(
        FileName, AnyFreqObjectHeader(), [this](ByteWriter& w) { WriteBody(w); },
        kGeneralWriteError);
}

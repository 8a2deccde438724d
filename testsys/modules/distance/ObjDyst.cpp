/*
 * Assembles the distance test object from its parts and moves it to and from .dys files.
 * LoadFromFile fetches the bytes and LoadFromData has ReadObjectFileData run ReadBody over them.
 * SaveToFile and FileBytes both go through WriteBody, which must keep the part order of ReadBody
 * because the body is read strictly in sequence. Some parts hold plain pointers into others, so
 * LinkParts has to run whenever a part is replaced.
 */
#include "testsys/modules/distance/ObjDyst.h"

#include <optional>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/modules/distance/DataAutoZones.h"
#include "testsys/modules/distance/ImpendansZona.h"
#include "testsys/modules/distance/ParamDyst.h"
#include "testsys/modules/distance/VectDiagramDyst.h"
#include "testsys/regimes/DataBeat.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/DataResult.h"

namespace {

// An object file with its recorded waveforms is some megabytes; far beyond that it is none.
constexpr size_t kMaxObjectFileSize = size_t(512) << 20;

/// The body's layout in a file of `version`: V5.1 is the current one (2).
int32_t BodyMode(TFileVersion version) {
    // {5, 0} gives 1, while {5, 1} and later give 2. In ReadBody only the configuration and the
    // impedance data depend on this value.
    return version >= TFileVersion{5, 1} ? 2 : 1;
}

}  // namespace

// Built once, on the first call, so the returned reference stays valid. The title identifies the
// file on reading, so its spelling must stay as it is.
const TDataFileHeader& DystObjectHeader() {
    static const TDataFileHeader h = TDataFileHeader::Make(
        "DST", "V5.1", "List of distation protects", "DUZU distance protection");
    return h;
}

// Diagram receives Config.get(), so Config must stay declared before Diagram in the class: members
// are initialised in declaration order.
TObjDyst::TObjDyst()
    : Config(std::make_unique<TConfigGeneral>()),
      Model(std::make_unique<TParamDyst>()),
      Diagram(std::make_unique<TVectDiagramDyst>(Config.get())),
      Harmonic(std::make_unique<TVectHarmonic>()),
      Regimes(std::make_unique<TListRegimsGeneral>()),
      Digram(std::make_unique<TDigram>()),
      Result(std::make_unique<TDataResult>()),
      Impedance(std::make_unique<TImpendansZona>()),
      Swing(std::make_unique<TDataBeat>()),
      AutoZones(std::make_unique<TDataAutoZones>()) {
    LinkParts();
    ApplyRangesFromConfig();
}

TObjDyst::~TObjDyst() = default;

void TObjDyst::LinkParts() {
    Diagram->Model = Model.get();
    AutoZones->Diagram = Diagram.get();
    Swing->Zones = &Impedance->Zones;
}

void TObjDyst::ApplyRangesFromConfig() {
    Diagram->SetRangeFromConfig(true);
    // Steps within the maxima, as reading the object's file leaves them.
    Diagram->SetRangeFromConfig(false);
}

void TObjDyst::SetDefaults() {
    ApplyRangesFromConfig();
    Diagram->SetNominal();
}

void TObjDyst::ResetParts() {
    *Config = TConfigGeneral();
    // Config was reset in place, so the pointer given to Diagram at construction stays valid, and
    // this fresh diagram starts from the default configuration.
    const TVectDiagramDyst freshDiagram(Config.get());
    Diagram->Assign(freshDiagram);
    Diagram->FileName.clear();
    Harmonic->Assign(TVectHarmonic());
    Regimes->StepsAC.clear();
    Regimes->StepsDC.clear();
    Regimes->Kind = 0;
    Regimes->FileName.clear();
    Digram->Data.Clear();
    Digram->FileName.clear();
    // Constructing the temporary also sets DataModuleCom->CTDirection to 0 when that object
    // exists.
    Model->Assign(TParamDyst());
    Impedance = std::make_unique<TImpendansZona>();
    AutoZones = std::make_unique<TDataAutoZones>();
    Swing->Assign(TDataBeat());
    Swing->FileName.clear();
    // Impedance and AutoZones are new objects here: without this call Swing->Zones would still
    // point into the destroyed Impedance.
    LinkParts();
}

void TObjDyst::ReadBody(ByteReader& f, int32_t mode) {
    // The configuration comes first because the ranges and the graph update below are taken from
    // it.
    Config->Read(f, {mode, 0});
    ApplyRangesFromConfig();
    Diagram->Read(f);
    // The diagram's read gives it the test set's limits; the configuration's hold on the page.
    Diagram->SetRangeFromConfig(false);
    Harmonic->Read(f);
    Regimes->Read(f);
    Digram->Read(f);
    Digram->UpdateGraph(*Config, false);
    Model->Read(f);
    Impedance->Read(f, mode);
    AutoZones->Read(f);
    Swing->Read(f);
    LinkParts();
}

// Takes no mode: an object loaded from a V5.0 file is saved under the V5.1 header.
void TObjDyst::WriteBody(ByteWriter& f) const {
    Config->Write(f);
    Diagram->Write(f);
    Harmonic->Write(f);
    Regimes->Write(f);
    Digram->Write(f);
    Model->Write(f);
    Impedance->Write(f);
    AutoZones->Write(f);
    Swing->Write(f);
}

TObjectFileKind TObjDyst::FileKind() {
    return {&DystObjectHeader(), {5, 0}, kDystReadError};
}

std::string TObjDyst::OpenRefusal(const std::string& path) {
    return ObjectFileRefusal(path, FileKind(), [](ByteReader& r, TFileVersion v) {
        TObjDyst read;
        read.ReadBody(r, BodyMode(v));
    });
}

bool TObjDyst::LoadFromData(const Bytes& data) {
    const OwnFileRead result =
        ReadObjectFileData(data, FileName, FileKind(),
                           [this](ByteReader& r, TFileVersion v) { ReadBody(r, BodyMode(v)); });
    if (result == OwnFileRead::Read) return true;
    // What was read before the damage goes: a new object, not half of an old one.
    if (result == OwnFileRead::Failed) ResetParts();
    // The name is cleared only now because ReadObjectFileData needed it for its message.
    FileName.clear();
    SetDefaults();
    return false;
}

bool TObjDyst::LoadFromFile() {
    std::optional<Bytes> data;
    if (!FileName.empty()) {
        try {
            data = ReadWholeFile(FileName, kMaxObjectFileSize);
        } catch (const FileOpenError&) {
            ShowError(FileErrorText(kDystReadError, FileName));
        }
    }
    // Reached without data when there is no name or the file could not be opened. The parts were
    // not touched, so no ResetParts is needed.
    if (!data) {
        FileName.clear();
        SetDefaults();
        return false;
    }
    return LoadFromData(*data);
}

Bytes TObjDyst::FileBytes() const {
    ByteWriter w;
    w.Raw(DystObjectHeader().Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

std::string DystFileName(const std::string& fileName) {
    std::string ext = ExtractFileExt(fileName);
    // Only ASCII letters are folded, independent of locale: "a.DyS" is kept as it is, "a.txt"
    // becomes "a.dys".
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext == ".DYS" ? fileName : ChangeFileExt(fileName, ".dys");
}

bool TObjDyst::SaveToFile() {
    // The changed name stays in FileName even when the write below fails.
    FileName = DystFileName(FileName);
    return WriteOwnFile(
        FileName, DystObjectHeader(), [this](ByteWriter& w) { WriteBody(w); }, kDystWriteError);
}

/*
 * Assembles the test object from its parts and moves it to and from the bytes of its file. Loading
 * goes through ReadBody and saving through WriteBody, which must keep the same block order. The
 * configuration comes first in both, because the diagrams take their ranges from it before they
 * are read. A load that returns false leaves default diagrams and an empty FileName.
 */
#include "testsys/testwin/ObjGeneral.h"

#include <optional>

#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "testsys/regimes/DiagramDirect.h"
#include "testsys/regimes/Digram.h"
#include "testsys/regimes/ListRegimsGeneral.h"
#include "testsys/regimes/RegimGeneratorAC.h"
#include "testsys/regimes/RegimGeneratorDC.h"
#include "testsys/regimes/VectDiagramGeneral.h"
#include "testsys/regimes/VectHarmonic.h"
#include "testsys/shell/config/ConfigGeneral.h"
#include "testsys/shell/results/DataResult.h"

namespace {

// An object file with its recorded waveforms is some megabytes; far beyond that it is none.
constexpr size_t kMaxObjectFileSize = size_t(512) << 20;

}  // namespace

const TDataFileHeader& GeneralObjectHeader() {
    static const TDataFileHeader h =
        TDataFileHeader::Make("GNR", "V4.2", "General object", "DUZU independent source");
    return h;
}

// Members are initialised in the order the header declares them, so Config must stay declared
// before VectDiagram and RampAC, which receive its address.
TObjGeneral::TObjGeneral()
    : Config(std::make_unique<TConfigGeneral>()),
      VectDiagram(std::make_unique<TVectDiagramGeneral>(Config.get())),
      Harmonic(std::make_unique<TVectHarmonic>()),
      Composite(std::make_unique<TListRegimsGeneral>()),
      RampAC(std::make_unique<TRegimGeneratorAC>(Config.get())),
      RampDC(std::make_unique<TRegimGeneratorDC>()),
      Digram(std::make_unique<TDigram>()),
      DiagramDirect(std::make_unique<TDiagramDirect>()),
      Result(std::make_unique<TDataResult>()) {}

// Defined here because the header only forward-declares the parts, and unique_ptr needs the
// complete types to delete them.
TObjGeneral::~TObjGeneral() = default;

// Has to run again after Config changes, as ReadBody and SetDefaults do before they fill the
// diagrams.
void TObjGeneral::ApplyRanges() {
    VectDiagram->SetRangeFromConfig(true);
    RampAC->StartDiagram->SetRangeFromConfig(true);
    RampAC->EndDiagram->SetRangeFromConfig(true);
    RampAC->CurrentDiagram->SetMaxRange();
    DiagramDirect->SetRangeFromConfig(Config->RangeDC, true);
    RampDC->StartDiagram->SetRangeFromConfig(Config->RangeDC, true);
    RampDC->EndDiagram->SetRangeFromConfig(Config->RangeDC, true);
    RampDC->CurrentDiagram->SetMaxRange();
}

void TObjGeneral::SetDefaults() {
    ApplyRanges();
    VectDiagram->SetNominal();
    RampAC->StartDiagram->ResetVectors(RampAC->StartDiagram->RampMode == rmIndependent);
    RampAC->EndDiagram->SetNominal();
    RampAC->CurrentDiagram->ResetVectors(true);
    DiagramDirect->SetNominal();
    RampDC->StartDiagram->ResetVectors();
    RampDC->CurrentDiagram->ResetVectors();
    RampDC->EndDiagram->SetNominal();
}

void TObjGeneral::ReadBody(ByteReader& f, const TFileVersion& version) {
    // A V4.2 file is read with configuration block version 2.0, a V4.1 file with 1.0.
    Config->Read(f, {version >= TFileVersion{4, 2} ? 2 : 1, 0});
    ApplyRanges();
    VectDiagram->Read(f);
    Harmonic->Read(f);
    Composite->Read(f);
    RampAC->Read(f);
    RampDC->Read(f);
    Digram->Read(f);
    if (Config) Digram->UpdateGraph(*Config, false);
    DiagramDirect->Read(f);
}

// Nothing is written between the blocks here, so a block added or moved must change at the same
// place in ReadBody.
void TObjGeneral::WriteBody(ByteWriter& f) const {
    Config->Write(f);
    VectDiagram->Write(f);
    Harmonic->Write(f);
    Composite->Write(f);
    RampAC->Write(f);
    RampDC->Write(f);
    Digram->Write(f);
    DiagramDirect->Write(f);
}

TObjectFileKind TObjGeneral::FileKind() {
    return {&GeneralObjectHeader(), {4, 1}, kGeneralReadError};
}

std::string TObjGeneral::OpenRefusal(const std::string& path) {
    // The lambda fills a temporary object that is dropped at once, so a file that breaks off
    // half-way changes no open object.
    return ObjectFileRefusal(path, FileKind(),
                             [](ByteReader& r, TFileVersion v) { TObjGeneral().ReadBody(r, v); });
}

bool TObjGeneral::LoadFromData(const Bytes& data) {
    const OwnFileRead result = ReadObjectFileData(
        data, FileName, FileKind(), [this](ByteReader& r, TFileVersion v) { ReadBody(r, v); });
    if (result == OwnFileRead::Read) return true;
    if (result == OwnFileRead::Failed) {
        // What was read before the damage goes: a new object, not half of an old one.
        *Config = TConfigGeneral();
        // Config was overwritten in place, not replaced, so the address given to VectDiagram and
        // RampAC at construction stays valid. The fresh AC parts are built after that reset and so
        // start from the default configuration.
        const TVectDiagramGeneral freshAC(Config.get());
        VectDiagram->Assign(freshAC);
        // SetDefaults below does not touch the harmonic, composite and recorded-waveform parts, so
        // they are emptied here.
        Harmonic->Assign(TVectHarmonic());
        Composite->StepsAC.clear();
        Composite->StepsDC.clear();
        Composite->Kind = 0;
        Composite->FileName.clear();
        const TRegimGeneratorAC freshRamp(Config.get());
        RampAC->Assign(freshRamp);
        const TRegimGeneratorDC freshRampDC;
        RampDC->Assign(freshRampDC);
        Digram->Data.Clear();
        Digram->FileName.clear();
        DiagramDirect->Assign(TDiagramDirect());
    }
    // Cleared only now, since the reading above is given the name.
    FileName.clear();
    SetDefaults();
    return false;
}

bool TObjGeneral::LoadFromFile() {
    // Empty means that nothing was read; any value, even one of zero bytes, goes on to
    // LoadFromData.
    std::optional<Bytes> data;
    if (!FileName.empty()) {
        try {
            data = ReadWholeFile(FileName, kMaxObjectFileSize);
        } catch (const FileOpenError&) {
            ShowError(FileErrorText(kGeneralReadError, FileName));
        }
    }
    if (!data) {
        FileName.clear();
        SetDefaults();
        return false;
    }
    return LoadFromData(*data);
}

Bytes TObjGeneral::FileBytes() const {
    ByteWriter w;
    w.Raw(GeneralObjectHeader().Bytes.data(), kDataFileHeaderSize);
    WriteBody(w);
    return w.Take();
}

bool TObjGeneral::SaveToFile() const {
    return WriteOwnFile(
        FileName, GeneralObjectHeader(), [this](ByteWriter& w) { WriteBody(w); },
        kGeneralWriteError);
}

#pragma once
// The test object of the independent-source module: the test-set configuration and one regime
// of every kind the module's pages edit (AC diagram, harmonic regime, composite regime, AC and
// DC ramps, recorded waveforms, DC diagram), plus the result of the last run.
//
// File .gnr (little-endian): the 131-byte header "GNR" / "V4.2" / "General object", then the
// configuration block, the AC diagram, the harmonic regime, the composite regime, the AC ramp,
// the DC ramp, the recorded waveforms and the DC diagram, each as its own class writes it. The
// result is not stored. The harmonic and composite regimes refer to the harmonic and
// single-regime libraries by index, so those libraries are loaded before the object.

#include <memory>
#include <string>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "testsys/testwin/ObjGlobal.h"

class TConfigGeneral;
class TDataResult;
class TDiagramDirect;
class TDigram;
class TListRegimsGeneral;
class TRegimGeneratorAC;
class TRegimGeneratorDC;
class TVectDiagramGeneral;
class TVectHarmonic;

/// The header of .gnr files.
const TDataFileHeader& GeneralObjectHeader();
/// Texts of the error boxes of the object file.
inline constexpr const char* kGeneralReadError = "Ошибка чтения данных с файла";
inline constexpr const char* kGeneralWriteError = "Ошибка записи данных в файл";

class TObjGeneral : public TObjGlobal {
public:
    /// The parts in file order, the AC diagram and the AC ramp on the new configuration.
    TObjGeneral();
    ~TObjGeneral();
    TObjGeneral(const TObjGeneral&) = delete;
    TObjGeneral& operator=(const TObjGeneral&) = delete;

    std::unique_ptr<TConfigGeneral> Config;
    std::unique_ptr<TVectDiagramGeneral> VectDiagram;
    std::unique_ptr<TVectHarmonic> Harmonic;
    std::unique_ptr<TListRegimsGeneral> Composite;
    std::unique_ptr<TRegimGeneratorAC> RampAC;
    std::unique_ptr<TRegimGeneratorDC> RampDC;
    std::unique_ptr<TDigram> Digram;
    std::unique_ptr<TDiagramDirect> DiagramDirect;
    std::unique_ptr<TDataResult> Result;

    /// The configuration's ranges on every diagram: the AC diagram and the AC ramp's start and
    /// end replace theirs, its current diagram takes the test set's limits; the same for the
    /// DC diagram and the DC ramp with the DC range.
    void ApplyRanges();
    /// The ranges and the regimes of a new object: nominal AC and DC diagrams, the AC ramp from
    /// zero (angles by its mode) to nominal, the DC ramp from zero to nominal, empty harmonic,
    /// composite and recorded-waveform regimes.
    void SetDefaults();

    /// The .gnr files read: V4.1 and V4.2.
    static TObjectFileKind FileKind();
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can: the
    /// whole file is read into an object of its own, so that a file of another kind or version
    /// and a damaged one (the reason said) are refused before anything open changes.
    static std::string OpenRefusal(const std::string& path);
    /// Reads FileName. Accepted are files with the own tag and title of V4.1 (the
    /// configuration without the primary values) and V4.2. A missing file gives a new object
    /// without a file name and no message; a foreign one, one of another version and a
    /// damaged one say what is wrong, naming the file, and give the same. True when the object
    /// was read.
    bool LoadFromFile();
    /// The same over a file's bytes (FileName names it in the message).
    bool LoadFromData(const Bytes& data);
    /// Writes FileName whole or not at all: a failure shows the write error naming the file
    /// and leaves the file that was there. True when written.
    bool SaveToFile() const;
    /// The file's bytes as SaveToFile writes them.
    Bytes FileBytes() const;

private:
    void ReadBody(ByteReader& f, const TFileVersion& version);
    void WriteBody(ByteWriter& f) const;
};
